/*
 * Builds a fresh program folder for each water test and provides the picture checks the water
 * tests share. SetUp creates a folder named by process id and test name, holding FS.ini, the
 * copied shaders and the generated fresnel, foam and beach assets. It then creates file services,
 * the ini, and the texture and mesh managers on top of that folder. TearDown clears the render
 * camera, releases all of these and deletes the folder. PlaceCamera makes camera_ the render
 * camera, so it has to run before anything is drawn.
 */
#include "tests/engine/waterrender/WaterGL_support.h"

#include <unistd.h>

#include <fstream>

#include "engine/render/RenderCamera.h"
#include "engine/water/WaterSurroundings.h"
#include "platform/GLCaps.h"
#include "tests/support/Snapshot.h"
#include "tools/assetgen/WaterAssets.h"

namespace fs = std::filesystem;

namespace {
void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}
}  // namespace

void WaterGLTest::SetUp() {
  GLTest::SetUp();
  // With no display the test returns here, so folder_ stays empty and TearDown deletes nothing.
  if (IsSkipped()) return;
  // As the engine reads them: the version adds what it promises.
  ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), epoxy_gl_version() / 10);
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  folder_ = fs::temp_directory_path() /
            ("water-gl-" + std::to_string(getpid()) + "-" + info->name());
  // Clears anything left by an earlier run with the same process id and test name.
  fs::remove_all(folder_);
  WriteBytes(folder_ / "FS.ini", "[Path]\ndata\\\n");
  fs::create_directories(folder_ / "data");
  fs::copy(std::string(TEST_SOURCE_DIR) + "/../../../data/data/shaders", folder_ / "data" / "shaders",
           fs::copy_options::recursive);
  WriteBytes(folder_ / "data" / kFresnelFile, MakeFresnelTga());
  WriteBytes(folder_ / "data" / kTrailFoamFile, MakeTrailFoamTga());
  WriteBytes(folder_ / "data" / kBeachMeshFile, MakeBeachKvb());
  files_ = std::make_unique<TFileServices>("FS.ini", folder_.string());
  files_->SetDefaultPaths();
  ini_ = std::make_unique<TTestEngineIni>();
  // engineIni_ comes from ini_, so TearDown resets engineIni_ before ini_.
  engineIni_ = ini_->Open();
  textures_ = std::make_unique<TTextureManager>();
  textures_->Initialize(*engineIni_);
  meshes_ = std::make_unique<TMeshManager>();
  // Keeps water surroundings from an earlier test from carrying over.
  ResetWaterSurroundings();
}

void WaterGLTest::TearDown() {
  // camera_ is a member about to be destroyed, so the render camera must not keep pointing at it.
  SetRenderCamera(nullptr);
  ResetWaterSurroundings();
  meshes_.reset();
  textures_.reset();
  files_.reset();
  engineIni_.reset();
  ini_.reset();
  if (!folder_.empty()) fs::remove_all(folder_);
  GLTest::TearDown();
}

void WaterGLTest::PlaceCamera(const TVec3& pos, float pitchDeg, float far) {
  const float p = DegToRadSingle(pitchDeg);
  camera_.SetOrientation({0, std::cos(p), -std::sin(p)}, {0, std::sin(p), std::cos(p)});
  camera_.SetPosition(pos);
  camera_.UpdateWorld(true);
  camera_.SetAspect(static_cast<float>(window_.Width()) / static_cast<float>(window_.Height()));
  camera_.SetFovY(60.0f);
  camera_.SetNearPlane(0.5f);
  camera_.SetFarPlane(far);
  glViewport(0, 0, window_.Width(), window_.Height());
  camera_.Apply();
  SetRenderCamera(&camera_);
}

void WaterGLTest::ClearToSky() {
  glClearColor(150 / 255.0f, 170 / 255.0f, 200 / 255.0f, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TMeanColour MeanColour(const TSnapshot& shot, int x0, int y0, int x1, int y1) {
  TMeanColour m;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      const TSnapshotPixel p = shot.At(x, y);
      m.r += p.r;
      m.g += p.g;
      m.b += p.b;
    }
  if (n > 0) {
    m.r /= n;
    m.g /= n;
    m.b /= n;
  }
  return m;
}

void ExpectHalvesAlike(const TSnapshot& shot, int seaTop) {
  const int w = shot.Width();
  const TMeanColour left = MeanColour(shot, 0, 0, w / 2, seaTop);
  const TMeanColour right = MeanColour(shot, w / 2, 0, w, seaTop);
  EXPECT_NEAR(left.r, right.r, 12.0);
  EXPECT_NEAR(left.g, right.g, 12.0);
  EXPECT_NEAR(left.b, right.b, 12.0);
}

int IslandReflectionRows(const TSnapshot& shot, const TCamera& camera) {
  // The shore point nearest the camera: the cone's radius at the level, towards -Y.
  TMat4 viewProjection;
  camera.GetViewProjectionMatrix(viewProjection);
  TVec4 clip;
  Vec4Transform({0.0f, -45.0f * 18.0f / 23.0f, 0.0f, 1.0f}, viewProjection, clip);
  // Maps clip y to a pixel row: y/w = -0.5 on 200 rows gives (−0.25+0.5)·200 = 50.
  const int waterline = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(shot.Height()));
  const int x = shot.Width() / 2;
  int rows = 0;
  // Checks at most eight rows, at indices 2 to 9 below the waterline row, and never goes to row 0
  // or below.
  for (int dy = 2; dy <= 9 && waterline - dy > 0; ++dy) {
    const TSnapshotPixel p = shot.At(x, waterline - dy);
    if (p.g > p.b + 4) ++rows;
  }
  return rows;
}

bool IsSea(const TSnapshotPixel& p) {
  // A pixel within 2 of each channel of the ClearToSky colour counts as sky.
  const bool sky = std::abs(p.r - 150) <= 2 && std::abs(p.g - 170) <= 2 && std::abs(p.b - 200) <= 2;
  return !sky && p.b > p.r + 10 && p.g > p.r;
}
