// The game's own picture on the shipped data, in a free ride on the morning sea at the window
// sizes the game is played at. Skipped without a GL display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/environment/Environment.h"
#include "game/GameSession.h"
#include "tests/support/GameProgramTest.h"
#include "tests/support/Snapshot.h"

namespace {

struct TSize {
  int width, height;
};

class GamePicture : public GameProgramTest, public testing::WithParamInterface<TSize> {
protected:
  void WindowSize(int& width, int& height) override { width = GetParam().width, height = GetParam().height; }
  // A morning ride from the start, the craft settled under the chase camera.
  TRideSession* MorningRide() {
    auto* home = dynamic_cast<THomeSession*>(manager_->Session());
    if (!home) return nullptr;
    home->chosenDayTime = 1;
    home->StartRide();
    for (int i = 0; i < 100 && !dynamic_cast<TRideSession*>(manager_->Session()); ++i) Steps(1);
    Steps(40);
    return dynamic_cast<TRideSession*>(manager_->Session());
  }
  std::string Name(const std::string& what) const {
    return what + "_" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
  }
};

// Pixels of a row that nothing was drawn at: they keep the clear colour, magenta.
int Undrawn(const TSnapshot& shot, int y) {
  int count = 0;
  for (int x = 0; x < shot.Width(); ++x) {
    const TSnapshotPixel p = shot.At(x, y);
    count += p.r == 255 && p.g == 0 && p.b == 255 ? 1 : 0;
  }
  return count;
}

// Where the sky meets the sea the frame's background never shows (it did, as a black dotted
// line): the sea's far edge ripples with the waves and steps along its grid, and the sky
// reaches below it. Several frames, the waves at different phases.
TEST_P(GamePicture, NothingShowsThroughAlongTheHorizon) {
  if (!Start()) GTEST_SKIP() << "no GL display: " << error_;
  ASSERT_NE(MorningRide(), nullptr);
  // The frame is cleared with the clear colour the last frame left: make it one that nothing in
  // the picture has.
  auto flare = Engine()->SceneDraw.DrawLensFlare;
  Engine()->SceneDraw.DrawLensFlare = [flare] {
    if (flare) flare();
    glClearColor(1, 0, 1, 1);
  };
  Frames(1);
  for (int frame = 0; frame < 6; ++frame) {
    Frames(1);
    const TSnapshot shot = TSnapshot::Read(width_, height_);
    if (frame == 0) shot.WritePng(Name("game_morning_ride_horizon"));
    for (int y = 0; y < height_; ++y)
      ASSERT_EQ(Undrawn(shot, y), 0) << "frame " << frame << ", row " << y << " from the bottom";
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, GamePicture, testing::Values(TSize{640, 480}, TSize{1280, 720}),
                         [](const testing::TestParamInfo<TSize>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
