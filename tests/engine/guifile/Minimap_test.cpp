// The minimap: icon placement with the edge pin and its hysteresis, the skip rule, the Gui keys,
// and on GL the map masked by the stencil, the same on consecutive frames.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "GuiFileTestSupport.h"
#include "engine/gui/GuiGL.h"
#include "platform/Exception.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

// A minimap 100 wide and high, margin 10, map placed so its centre is (50, 50) in map space.
struct TMapScene {
  TMapScene() {
    RegisterGuiToolkitClasses();
    map = NewGuiComponent<TMinimap>("map", gui.ActiveFrame());
    map->SetSize({100, 100});
    map->SetMarginDist(10);
  }
  TMinimapIcon& AddIcon(TVec2 position, bool clamp, float size = 10) {
    TMinimapIcon icon;
    icon.Position = position;
    icon.ClampToEdge = clamp;
    icon.Size = size;
    map->AddIcon(icon);
    return map->Icon(map->IconCount() - 1);
  }
  TGuiFramework gui{800, 600};
  TMinimap* map = nullptr;
};

TEST(Minimap, EdgePinHasHysteresis) {
  TMapScene s;
  TMinimapIcon& icon = s.AddIcon({90, 50}, true);
  // Distance from the centre, then the Clamped state and the x the icon is drawn at.
  struct {
    float dist;
    bool clamped;
    float drawnX;
  } steps[] = {
      {40, false, 90},  // at the limit (100 - 10 - 10) / 2: not pinned
      {41, false, 90},  // pinned at 40, but within 5 %: the flag keeps its value
      {43, true, 90},   // past 42: flagged
      {41, true, 90},   // back inside 42: still flagged
      {39, false, 89},  // within the limit: released, drawn where it is
  };
  for (const auto& step : steps) {
    icon.Position = {50 + step.dist, 50};
    s.map->LayoutIcons();
    EXPECT_EQ(icon.Clamped, step.clamped) << step.dist;
    EXPECT_NEAR(s.map->IconSprite()->Left(), step.drawnX, 1e-4) << step.dist;
  }
  // The pin follows the direction of the icon.
  icon.Position = {50, 50 - 80};
  s.map->LayoutIcons();
  EXPECT_NEAR(s.map->IconSprite()->Top(), 10, 1e-4);
  EXPECT_NEAR(s.map->IconSprite()->Left(), 50, 1e-4);
}

TEST(Minimap, IconsFarOutsideAreSkippedNearTheEdgeDrawn) {
  TMapScene s;
  s.map->SetPosition({200, 100});
  s.AddIcon({50, 50}, false);     // centre
  s.AddIcon({104, 50}, false);    // centre 4 outside the right edge: less than half its size
  s.AddIcon({106, 50}, false);    // 6 outside: skipped
  s.AddIcon({500, 500}, false);   // far away
  s.AddIcon({500, 500}, true);    // far away but pinned inside
  TMinimapIcon& hidden = s.AddIcon({500, 500}, true);
  hidden.Visible = false;
  hidden.Clamped = false;
  EXPECT_EQ(s.map->LayoutIcons(), (std::vector<bool>{true, true, false, false, true, false}));
  EXPECT_TRUE(s.map->Icon(4).Clamped);
  EXPECT_FALSE(hidden.Clamped);  // invisible icons are not placed at all
}

TEST(Minimap, EdgesOfATurnedMinimap) {
  TMapScene s;
  s.map->SetPivot({50, 50});
  s.map->SetPosition({300, 300});
  s.map->SetRotation(45);
  TVec2 corners[4];
  s.map->GetCorners(corners[0], corners[1], corners[2], corners[3]);
  TMinimapEdge edges[4];
  MinimapEdges(corners, edges);
  // The centre is 50 inside every edge, a corner's direction reaches out further.
  for (const TMinimapEdge& e : edges) EXPECT_NEAR(e.At({300, 300}), -50, 1e-3);
  EXPECT_FALSE(MinimapSkipsIcon(edges, {300, 300 - 70}, 10));   // inside the turned square
  EXPECT_TRUE(MinimapSkipsIcon(edges, {300 + 76, 300 - 76}, 10));  // beyond an edge
}

TEST(Minimap, AccessorsAssignAndErrors) {
  TGuiFileScene scene;
  auto* map = NewGuiComponent<TMinimap>("m", scene.framework.ActiveFrame());
  EXPECT_EQ(map->IconTexSize(2), -1);
  map->SetIconTexSize(2, 99);
  EXPECT_EQ(map->IconTexSize(0), 0);
  map->SetMaskFile("mask.tga");
  EXPECT_TRUE(map->MaskTexture());
  map->SetMaskFile("");
  EXPECT_FALSE(map->MaskTexture());
  EXPECT_THROW(map->SetMaskFile("nothing.tga"), Exception);
  map->SetMapImage("map.tga");
  map->SetMapPivotX(7);
  TMinimapIcon icon;
  icon.Name = "boat";
  map->AddIcon(icon);
  auto* copy = NewGuiComponent<TMinimap>("c", scene.framework.ActiveFrame());
  copy->Assign(*map);
  EXPECT_EQ(copy->MapImage(), "map.tga");
  EXPECT_EQ(copy->MapPivotX(), 7);
  ASSERT_EQ(copy->IconCount(), 1);
  EXPECT_EQ(copy->Icon(0).Name, "boat");
  auto* other = NewGuiComponent<TSprite>("s", scene.framework.ActiveFrame());
  try {
    copy->Assign(*other);
    ADD_FAILURE();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TMinimap.Assign: Source must be TMinimap");
  }
  // The inner sprites are not hit and never written.
  EXPECT_EQ(map->MapSprite()->RedirectTarget(), map);
  EXPECT_FALSE(map->MapSprite()->Visible());
}

// A GL texture of a generated picture.
class TPictureTexture : public ITexture {
public:
  TPictureTexture(int size, const std::function<uint32_t(int x, int y)>& rgba) : size_(size) {
    std::vector<uint32_t> pixels(size_t(size * size));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) pixels[size_t(y * size + x)] = rgba(x, y);
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  ~TPictureTexture() { glDeleteTextures(1, &name_); }
  int32_t _AddRef() override { return ++count_; }
  int32_t _Release() override {
    const int32_t left = --count_;
    if (left == 0) delete this;
    return left;
  }
  void Bind() override { glBindTexture(GL_TEXTURE_2D, name_); }
  int GetWidth() override { return size_; }
  int GetHeight() override { return size_; }

private:
  int32_t count_ = 0;
  int size_;
  GLuint name_ = 0;
};

constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

class TPictureLoader : public IGuiTextureLoader {
public:
  TPictureLoader() {
    // Map: red left half, green right half (texture rows bottom first).
    textures_["map"] = TRefPtr<ITexture>(
        new TPictureTexture(64, [](int x, int) { return x < 32 ? Rgba(255, 0, 0) : Rgba(0, 255, 0); }));
    // Mask: a disc of radius 28 texels.
    textures_["mask"] = TRefPtr<ITexture>(new TPictureTexture(64, [](int x, int y) {
      const float dx = float(x) + 0.5f - 32, dy = float(y) + 0.5f - 32;
      return dx * dx + dy * dy < 28 * 28 ? Rgba(255, 255, 255, 255) : Rgba(255, 255, 255, 0);
    }));
    // Icons: one white frame.
    textures_["icons"] = TRefPtr<ITexture>(new TPictureTexture(16, [](int, int) { return Rgba(255, 255, 255); }));
    SetGuiTextureLoader(this);
  }
  ~TPictureLoader() override { SetGuiTextureLoader(nullptr); }
  TRefPtr<ITexture> LoadTextureWithOptions(const std::string& n, const TGuiTextureOptions&) override {
    return GetTexture(n);
  }
  TRefPtr<ITexture> GetTexture(const std::string& n) override { return textures_.at(n); }
  TRefPtr<ITexture> LoadTexture(const std::string& n) override { return GetTexture(n); }

private:
  std::map<std::string, TRefPtr<ITexture>> textures_;
};

class MinimapGLTest : public GLTest {};

TEST_F(MinimapGLTest, MapShowsOnlyInsideTheMaskFrameAfterFrame) {
  glViewport(0, 0, 256, 256);
  glClearStencil(0);
  TPictureLoader loader;
  TGuiFramework gui(256, 256);
  auto* map = NewGuiComponent<TMinimap>("map", gui.ActiveFrame());
  map->SetSize({128, 128});
  map->SetPosition({64, 64});
  map->SetColor({0, 0, 1, 0.25f});  // a blue tint over the map
  map->SetMaskFile("mask");
  map->SetMapImage("map");
  map->SetMapWidth(128);
  map->SetMapHeight(128);
  map->SetIcons("icons");
  map->SetIconTexSize(0, 16);
  map->SetIconTexSize(1, 16);
  TMinimapIcon icon;
  icon.Position = {64, 64};
  icon.Size = 12;
  icon.Color = {1, 1, 0, 1};
  map->AddIcon(icon);
  icon.Position = {400, 64};  // pinned to the right edge of the circle
  icon.ClampToEdge = true;
  map->AddIcon(icon);
  // A plain sprite under the minimap's corner: what lies outside the mask must stay visible.
  auto* under = NewGuiComponent<TSprite>("under", gui.ActiveFrame());
  under->SetZOrder(0);
  under->SetSize({40, 40});
  under->SetPosition({40, 40});
  under->SetColor({1, 1, 1, 1});

  std::vector<TSnapshot> frames;
  for (int frame = 0; frame < 2; ++frame) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // the stencil is not cleared per frame
    gui.Render();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    frames.push_back(TSnapshot::Read(256, 256));
  }
  frames[1].WritePng("minimap_masked");
  EXPECT_EQ(frames[0].Rgba(), frames[1].Rgba());
  // Nothing is left in the stencil buffer.
  std::vector<uint8_t> stencil(256 * 256, 1);
  glReadPixels(0, 0, 256, 256, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
  EXPECT_EQ(std::count(stencil.begin(), stencil.end(), 0), 256 * 256);

  const TSnapshot& shot = frames[1];
  auto at = [&](int x, int y) { return shot.At(x, 255 - y); };  // y counted from the top
  // Inside the disc: map colours under the tint (red left, green right), the icon in yellow.
  EXPECT_GT(at(100, 128).r, 150);
  EXPECT_LT(at(100, 128).g, 40);
  EXPECT_GT(at(100, 128).b, 40);
  EXPECT_GT(at(160, 128).g, 150);
  EXPECT_LT(at(160, 128).r, 40);
  const TSnapshotPixel centre = at(128, 128);
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(centre.g, 200);
  EXPECT_LT(centre.b, 60);
  // The pinned icon sits at the limit (128 - 12) / 2 = 58 right of the centre, cut by the disc
  // (radius 56).
  EXPECT_GT(at(128 + 54, 128).r, 200);
  EXPECT_LT(at(128 + 54, 128).b, 60);
  EXPECT_EQ(at(128 + 60, 128).r, 0);
  // Outside the disc but inside the rectangle: the white sprite below, or black.
  EXPECT_EQ(at(68, 68).r, 255);
  EXPECT_EQ(at(188, 188).r, 0);
  EXPECT_EQ(at(188, 68).g, 0);
  // Outside the rectangle nothing of the map.
  EXPECT_EQ(at(220, 128).r, 0);
}

}  // namespace
