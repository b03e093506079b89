// Building the height field by drawing a generated mesh: heights against the analytic surface,
// the cache on the second build, a damaged cache, and the copy method's smaller byte target.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "GroundTestSupport.h"
#include "engine/render/TextureRenderTarget.h"
#include "core/FileServices.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr float kSigma = 15.0f;
// A hill from -10 m at its foot to +20 m on top.
float Hill(float x, float y) { return -10.0f + 30.0f * std::exp(-(x * x + y * y) / (2 * kSigma * kSigma)); }
float HillSlope(float x, float y) {
  const float r = std::sqrt(x * x + y * y);
  return 30.0f * r / (kSigma * kSigma) * std::exp(-r * r / (2 * kSigma * kSigma));
}

class GroundBuildGL : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    savedCaps_ = GLCaps();
    ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    if (!GLCaps().ARB_shader_objects) GTEST_SKIP() << "no GLSL";
    SetGroundShaderFolder(SourceShaderFolder());
  }
  void TearDown() override {
    SetGroundShaderFolder("");
    if (savedCaps_) GLCaps() = *savedCaps_;
    SetRenderTargetClientSizeSource(nullptr);
    GLTest::TearDown();
  }
  // Writes the field as a grey picture (low black, high white) for people to look at.
  void WriteHeightPicture(const TGroundCollision& ground, const std::string& name) {
    std::vector<float> grey(ground.Heights.size());
    const float range = ground.Max.z - ground.Min.z;
    for (size_t k = 0; k < grey.size(); ++k) grey[k] = (ground.Heights[k] - ground.Min.z) / range;
    glViewport(0, 0, window_.Width(), window_.Height());
    glClearColor(0.2f, 0.0f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glWindowPos2i(0, 0);
    glDrawPixels(ground.Size, ground.Size, GL_LUMINANCE, GL_FLOAT, grey.data());
    TSnapshot::Read(ground.Size, ground.Size).WritePng(name);
  }

  std::optional<TGLCaps> savedCaps_;
};

// A model description whose level 0 is the whole mesh of indexCount indices.
std::string GroundDescription(int indexCount) {
  return R"(<?xml version="1.0"?>
<NerevistaModel Version="1">
  <TopNode LodFactor="1"><BoundingObjects SphereRadius="80"><Mins X="-50" Y="-50" Z="0"/><Maxs X="50" Y="50" Z="20"/></BoundingObjects></TopNode>
  <Details><Lod>
    <SubMesh Name="ground" NodeName="" CastShadow="true">
      <Mins X="-50" Y="-50" Z="0"/><Maxs X="50" Y="50" Z="20"/>
      <IndexBufferInterval Start="0" Stop=")" +
         std::to_string(indexCount) + R"("/>
      <Material ClassName="Default" ObjTypeName="Diffuse"><RenderCase Name="abovewater" Visible="true"/></Material>
    </SubMesh>
  </Lod></Details>
</NerevistaModel>
)";
}

TEST_F(GroundBuildGL, GaussianHillMatchesTheSurfaceAndIsCached) {
  TTempFolder dir;
  const std::string mesh = dir.File("hill.kvb");
  WriteGridMesh(mesh, -50, 50, -50, 50, 100, Hill);
  const std::string cache = dir.File("hill.bin");
  const int n = 128;

  TGroundCollision ground;
  ground.BuildHeightField(cache, mesh, n, Mat4Identity);
  ASSERT_FALSE(ground.LastBuildFromCache());
  ASSERT_EQ(ground.Size, n);
  EXPECT_NEAR(ground.Min.z, Hill(50, 50), 1e-3f);
  EXPECT_NEAR(ground.Max.z, 20.0f, 1e-4f);
  EXPECT_EQ(ground.Min.x, -50.0f);
  EXPECT_EQ(ground.SizeY, 100.0f);
  WriteHeightPicture(ground, "ground_gaussian_hill");

  const float texel = 100.0f / float(n);
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  for (int k = 0; k < 20; ++k) {
    const float x = -48.0f + 96.0f * next(), y = -48.0f + 96.0f * next();
    // One texel of the steepest slope nearby, and a little for the mesh's flat triangles.
    float slope = 0;
    for (float dx : {-texel, 0.0f, texel})
      for (float dy : {-texel, 0.0f, texel}) slope = std::max(slope, HillSlope(x + dx, y + dy));
    SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
    EXPECT_NEAR(ground.GetGroundHeight(x, y), Hill(x, y), texel * slope + 0.05f);
  }
  // The top, where the slope vanishes, and the foot.
  EXPECT_NEAR(ground.GetGroundHeight(0, 0), 20.0f, 0.1f);
  EXPECT_NEAR(ground.GetGroundHeight(-49, 49), Hill(-49, 49), 0.05f);
  // The normal on the hill's east flank leans east, away from the top.
  TVec3 normal;
  ground.GetGroundNormal(normal, 0.2f, 15, 0);
  EXPECT_GT(normal.x, 0.3f);
  EXPECT_NEAR(normal.y, 0.0f, 0.05f);

  // The second build reads the cache: the same field, without drawing.
  const std::vector<float> rendered = ground.Heights;
  ASSERT_EQ(ReadBytes(cache).size(), 9 + 64 + 4 + 8 + 24 + size_t(n) * n * 4);
  ground.BuildHeightField(cache, mesh, n, Mat4Identity);
  EXPECT_TRUE(ground.LastBuildFromCache());
  EXPECT_EQ(ground.Heights, rendered);
  EXPECT_NEAR(ground.Max.z, 20.0f, 1e-4f);

  // A damaged cache is drawn again and replaced by a good one.
  WriteFileAtomically(cache, ReadBytes(cache).substr(0, 5000));
  ground.BuildHeightField(cache, mesh, n, Mat4Identity);
  EXPECT_FALSE(ground.LastBuildFromCache());
  EXPECT_EQ(ground.Heights, rendered);
  ground.BuildHeightField(cache, mesh, n, Mat4Identity);
  EXPECT_TRUE(ground.LastBuildFromCache());

  // A mesh changed after its cache was made (a new build of the data) makes the cache stale,
  // though its name, placement and size still match.
  WriteGridMesh(mesh, -50, 50, -50, 50, 100, [](float x, float y) { return Hill(x, y) - 2.0f; });
  ground.BuildHeightField(cache, mesh, n, Mat4Identity);
  EXPECT_FALSE(ground.LastBuildFromCache());
  EXPECT_NEAR(ground.GetGroundHeight(0, 0), 18.0f, 0.1f);

  // So does a description beside the mesh written after the cache (it says which of the mesh's
  // parts are the ground), the mesh itself unchanged.
  ground.BuildHeightField(cache, mesh, n, Mat4Identity);
  ASSERT_TRUE(ground.LastBuildFromCache());
  WriteFileAtomically(dir.File("hill.sob"), GroundDescription(100 * 100 * 6));
  // The cache made a second before, beyond the file system's clock tick.
  std::filesystem::last_write_time(cache, std::filesystem::last_write_time(dir.File("hill.sob")) - std::chrono::seconds(1));
  ground.BuildHeightField(cache, mesh, n, Mat4Identity);
  EXPECT_FALSE(ground.LastBuildFromCache());
  ground.BuildHeightField(cache, mesh, n, Mat4Identity);
  EXPECT_TRUE(ground.LastBuildFromCache());
}

TEST_F(GroundBuildGL, CopyMethodTargetIsClearedSmallerAndNotCached) {
  // Without framebuffer objects the target is a corner of the window: 128 x 128 for this one,
  // in bytes, over whatever the window held.
  GLCaps().EXT_framebuffer_object = false;
  TTempFolder dir;
  const std::string mesh = dir.File("ramp.kvb");
  // One triangle over the lower-left half of its box, rising towards +y.
  TKvbData data;
  data.VertexType = vtV3;
  data.VertexCount = 3;
  const float v[9] = {0, 0, 0, 40, 0, 0, 0, 40, 8};
  data.Vertices.assign(reinterpret_cast<const uint8_t*>(v), reinterpret_cast<const uint8_t*>(v) + sizeof v);
  WriteKvb(mesh, data);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  TGroundCollision ground;
  const std::string cache = dir.File("ramp.bin");
  ground.BuildHeightField(cache, mesh, 256, Mat4Identity);
  EXPECT_EQ(ground.Size, 128);
  ASSERT_EQ(ground.Heights.size(), 128u * 128u);
  const float byteStep = 8.0f / 255.0f;
  EXPECT_NEAR(ground.GetGroundHeight(5, 20), 4.0f, 0.3f + byteStep);
  EXPECT_NEAR(ground.GetGroundHeight(20, 5), 1.0f, 0.3f + byteStep);
  // The uncovered half reads the lowest height, not the white left in the window.
  EXPECT_EQ(ground.GetGroundHeight(35, 35), 0.0f);
  EXPECT_FALSE(std::filesystem::exists(cache)) << "a field of another size than asked is not cached";
  WriteHeightPicture(ground, "ground_copy_method_ramp");
}

// A ground model as the content tools make it: level 0 is the ground, a flat plane at 0 with a
// raised block (a quay, 3 m) on part of it, drawn before the plane; level 1 is a cruder copy
// for the shadow pass, 5 m up, drawn last. The field must hold level 0's highest surface.
TEST_F(GroundBuildGL, OnlyLevelZeroIsTheGroundAndItsHighestSurfaceWins) {
  TTempFolder dir;
  TKvbData data;
  data.VertexType = vtV3;
  data.PrimitiveType = ptTriangles;
  std::vector<float> v;
  auto quad = [&](float x0, float y0, float x1, float y1, float z) {
    const uint32_t first = uint32_t(v.size() / 3);
    for (float p : {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z}) v.push_back(p);
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) data.Indices.push_back(first + k);
  };
  quad(10, 10, 30, 20, 3);  // the block: indices 0 .. 5
  quad(0, 0, 40, 40, 0);    // the plane: 6 .. 11
  quad(0, 0, 40, 40, 5);    // the shadow copy: 12 .. 17
  data.VertexCount = int(v.size() / 3);
  data.Vertices.assign(reinterpret_cast<const uint8_t*>(v.data()), reinterpret_cast<const uint8_t*>(v.data() + v.size()));
  data.BoundsMax = {40, 40, 5};
  WriteKvb(dir.File("Quay.kvb"), data);
  auto subMesh = [](const char* name, int start, int stop) {
    return std::string("<SubMesh Name=\"") + name + "\" NodeName=\"\"><Mins X=\"0\" Y=\"0\" Z=\"0\"/>" +
           "<Maxs X=\"40\" Y=\"40\" Z=\"5\"/><IndexBufferInterval Start=\"" + std::to_string(start) +
           "\" Stop=\"" + std::to_string(stop) + "\"/></SubMesh>";
  };
  // Written in another letter case than the mesh, as content tools on other systems do.
  WriteFileAtomically(dir.File("quay.SOB"),
                      "<NerevistaModel Version=\"1\"><TopNode LodFactor=\"1\"><BoundingObjects SphereRadius=\"30\">"
                      "<Mins X=\"0\" Y=\"0\" Z=\"0\"/><Maxs X=\"40\" Y=\"40\" Z=\"5\"/></BoundingObjects></TopNode>"
                      "<Details><Lod>" + subMesh("block", 0, 6) + subMesh("plane", 6, 12) + "</Lod><Lod>" +
                      subMesh("shadowcaster", 12, 18) + "</Lod></Details></NerevistaModel>");
  TFileServices files("FS.ini", dir.Folder());

  TGroundCollision ground;
  ground.BuildHeightField("", dir.File("Quay.kvb"), 64, Mat4Identity);
  EXPECT_NEAR(ground.Max.z, 3.0f, 1e-5f) << "the shadow copy is not part of the ground";
  EXPECT_NEAR(ground.GetGroundHeight(5, 35), 0.0f, 1e-3f);
  EXPECT_NEAR(ground.GetGroundHeight(20, 15), 3.0f, 1e-3f) << "the block stands on the plane drawn after it";
  EXPECT_NEAR(ground.GetGroundHeight(35, 5), 0.0f, 1e-3f);
  WriteHeightPicture(ground, "ground_quay_level_zero");

  // Without its description the whole mesh is the ground: the copy on top of everything.
  std::filesystem::remove(dir.File("quay.SOB"));
  files.Refresh();
  ground.BuildHeightField("", dir.File("Quay.kvb"), 64, Mat4Identity);
  EXPECT_NEAR(ground.GetGroundHeight(20, 15), 5.0f, 1e-3f);
}

TEST_F(GroundBuildGL, MissingProgramFilesRaiseTheLoadersError) {
  TTempFolder dir, noShaders;
  const std::string mesh = dir.File("hill.kvb");
  WriteGridMesh(mesh, -50, 50, -50, 50, 10, Hill);
  SetGroundShaderFolder(noShaders.Folder());
  TGroundCollision ground;
  try {
    ground.BuildHeightField(dir.File("hill.bin"), mesh, 32, Mat4Identity);
    FAIL() << "built without its programs";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("File not found"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("GroundHeightData.vs"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(ground.Heights.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("hill.bin")));
}

}  // namespace
