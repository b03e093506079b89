// The environment without GL: the water choice, the build from a "Nature" file with stand-ins
// for what it loads, and the second build of a day-time change.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/water/WaterSurroundings.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"
#include "tests/engine/nature/NatureTestSupport.h"

namespace {

// Projected-grid water needs shader objects and at least one of render texture or framebuffer
// objects, with UseSimpleWater unset. For example, the row with shaders but neither render target
// falls back to simple water.
TEST(NatureWaterChoice, SimpleWaterWhenAskedOrWithoutShadersOrRenderTargets) {
  struct TCase {
    bool useSimple, shaderObjects, renderTexture, framebuffer;
    TWaterKind expected;
  };
  const TCase cases[] = {
      {false, true, false, true, TWaterKind::ProjectedGrid},
      {false, true, true, false, TWaterKind::ProjectedGrid},
      {false, true, true, true, TWaterKind::ProjectedGrid},
      {true, true, true, true, TWaterKind::Simple},
      {false, false, true, true, TWaterKind::Simple},
      {false, true, false, false, TWaterKind::Simple},
  };
  // One folder serves every row; each row overwrites Engine.ini before reading it.
  TTempFolder dir;
  for (const TCase& c : cases) {
    const TIniFile ini(dir.Write("Engine.ini", c.useSimple ? "[Water]\nUseSimpleWater=1\n" : "[Water]\n"));
    TGLCaps caps;
    caps.ARB_shader_objects = c.shaderObjects;
    caps.ARB_render_texture = c.renderTexture;
    caps.EXT_framebuffer_object = c.framebuffer;
    // Streaming the four flags names the failing row in the message.
    EXPECT_EQ(ChooseWaterKind(ini, caps), c.expected)
        << c.useSimple << c.shaderObjects << c.renderTexture << c.framebuffer;
  }
}

// Members are built in the order they are declared, so services_ exists before nature_ takes a
// reference to it and is destroyed after nature_.
class NatureBuild : public testing::Test {
protected:
  void SetUp() override {
    // Empty files are enough: the sample text only needs the waves and mesh paths to exist.
    waves_ = dir_.Write("waves.cache", "");
    mesh_ = dir_.Write("ground.kvb", "");
    file_ = dir_.Write("nature.xml", SampleNatureText(waves_, mesh_));
  }
  // The calls of the build after the first one of the given prefix.
  std::vector<std::string> WaterCalls() const {
    std::vector<std::string> calls;
    // rfind(prefix, 0) == 0 is a starts-with test. Dropping cube map, flare, sky and ground lines
    // leaves only the water setup and tuning calls, in the order they were logged.
    for (const std::string& c : services_.log)
      if (c.rfind("CubeMap", 0) != 0 && c.rfind("Flare(", 0) != 0 && c.rfind("Sky(", 0) != 0 &&
          c.rfind("Ground(", 0) != 0)
        calls.push_back(c);
    return calls;
  }
  std::string Variant(const std::string& from, const std::string& to) const {
    std::string text = SampleNatureText(waves_, mesh_);
    // Only the first match is replaced. A from that is not found fails the test, but the unchanged
    // text is still written.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    // Each call overwrites the same variant.xml, so a test can hold only one variant at a time.
    return dir_.Write("variant.xml", text);
  }

  TTempFolder dir_;
  std::string waves_, mesh_, file_;
  TFakeNatureServices services_;
  TNature nature_{services_};
};

TEST_F(NatureBuild, FillsTheEnvironmentFromTheFile) {
  nature_.CreateWater(TWaterKind::ProjectedGrid);
  TVec4 toShadows{};
  nature_.OnSunDirection = [&](const TVec4& sun) { toShadows = sun; };
  // The water is created first so that the build has a setup to tune.
  BuildNature(file_, true);
  EXPECT_EQ(toShadows, nature_.SunDirection);
  // 0.8 is the z of the normalised (0, 3, 4).
  EXPECT_FLOAT_EQ(WaterSurroundings().SunDirection.z, 0.8f);
  EXPECT_EQ(WaterSurroundings().FogColor, nature_.FogColor);
  EXPECT_EQ(NatureFileName, file_);
  // Faces in the cube map's order +X, -X, +Y, -Y, -Z, +Z.
  EXPECT_EQ(services_.log.front(), "CubeMap(l.tga,r.tga,t.tga,d.tga,f.tga,b.tga)");
  EXPECT_TRUE(nature_.SkyCubeMap);
  EXPECT_FLOAT_EQ(nature_.SunDirection.y, 0.6f);
  EXPECT_FLOAT_EQ(nature_.SunDirection.z, 0.8f);
  EXPECT_EQ(nature_.SunDirection.w, 0.0f);
  EXPECT_EQ(nature_.SunAmbient, (TColorRGBA{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(nature_.SunDiffuse, (TColorRGBA{1, 0.8f, 0, 1}));
  EXPECT_EQ(nature_.FogColor, (TColorRGBA{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}));
  const TLensFlare& flare = nature_.LensFlare();
  EXPECT_FALSE(flare.Empty);
  // FrameSizeX 64 into the fake's 256-wide texture gives 4 frames per row; FrameSizeY 32 out of
  // 256 gives a frame height of 0.125 in texture space.
  EXPECT_EQ(flare.FramesPerRow, 4);
  EXPECT_FLOAT_EQ(flare.FrameV, 0.125f);
  ASSERT_EQ(flare.Elements.size(), 3u);
  EXPECT_EQ(flare.Elements[1].LengthScale, -1.0f);
  // 800000 is the normalised z of 0.8 times 1000000.
  EXPECT_NEAR(flare.SunPosition.z, 800000.0f, 0.5f);
  ASSERT_NE(nature_.Sky().Model(), nullptr);
  EXPECT_TRUE(nature_.Sky().KeepHorizon);
  // Waves1AnimSpeed 20 becomes PhaseSpeed[1] and WavesBaseAnimSpeed 0.01 becomes DriftSpeed.
  EXPECT_EQ(nature_.Water()->PhaseSpeed[1], 20.0f);
  EXPECT_EQ(nature_.Water()->DriftSpeed, 0.01f);
  // The ground cache name is resolved in the folder of the nature file, while the mesh path is
  // passed through as written.
  EXPECT_EQ(services_.log.back(), "Ground(" + dir_.File("ground.cache") + "," + mesh_ + ",256)");
}

TEST_F(NatureBuild, SecondBuildWithTheSameWaterOnlyAppliesTheTuningInOrder) {
  nature_.CreateWater(TWaterKind::ProjectedGrid);
  BuildNature(file_, true);
  const std::vector<std::string> tuning = {
      "DeepVisibility(6)",     "DeepColor(20,40,60,1)",    "WavesInvSize1(0.05)",   "WavesInvSize2(0.125)",
      "WavesBlend(0.35)",      "DisortionX(0.02)",         "DisortionY(0.03)",      "BeachWavesInvSize(0.0016)",
      "BeachSurgeHeight(3)",   "BeachHeightWeight(0.6)",   "HeightMult(2)"};
  // WavesImageSize 128 arrives as the grid size, followed by WaveRange 0.75 and WaveBase 1.5.
  std::vector<std::string> first = {"Setup(waves.cache,40,beach.kvb,16,128,0.75,1.5)"};
  first.insert(first.end(), tuning.begin(), tuning.end());
  EXPECT_EQ(WaterCalls(), first);

  // Another day time: new colours, the same level, range, waves file and beach mesh.
  services_.log.clear();
  // Replacing a text with itself rewrites the same values under another file name, so only the
  // tuning calls should follow.
  BuildNature(Variant("<DeepVisibility>6<", "<DeepVisibility>6<"), false);
  EXPECT_EQ(WaterCalls(), tuning);

  // Any of the four changed sets the water up again.
  for (auto [from, to] : {std::pair{"<WaveBase>1.5<", "<WaveBase>2<"}, {"<WaveRange>0.75<", "<WaveRange>1<"},
                          {"<BeachMeshFile>beach.kvb<", "<BeachMeshFile>other.kvb<"}}) {
    services_.log.clear();
    BuildNature(Variant(from, to), false);
    ASSERT_FALSE(WaterCalls().empty());
    EXPECT_EQ(WaterCalls().front().rfind("Setup(", 0), 0u) << to;
    // Rebuilding from the first file between cases means each variant differs from the water's
    // current state in one value only.
    BuildNature(file_, false);  // back to the first values
  }
}

TEST_F(NatureBuild, SimpleWaterTakesOnlyItsOwnValues) {
  nature_.CreateWater(TWaterKind::Simple);
  // The projected-grid values may be missing for the simple water.
  BuildNature(Variant("<DisortionX>0.02</DisortionX>", ""), true);
  EXPECT_EQ(WaterCalls(), (std::vector<std::string>{"SimpleSetup(waves.cache,128,16,40,12,0.05,0.2,0.75,1.5)"}));
}

TEST_F(NatureBuild, MissingWavesFileIsLeftToTheWaterToMake) {
  // The wave frames are a cache: the water makes a missing file, the build does not stop.
  nature_.CreateWater(TWaterKind::ProjectedGrid);
  // none.cache does not exist; the build still passes its name to Setup instead of refusing.
  ASSERT_NO_THROW(BuildNature(Variant(waves_, dir_.File("none.cache")), true));
  ASSERT_FALSE(WaterCalls().empty());
  EXPECT_EQ(WaterCalls().front().rfind("Setup(none.cache,", 0), 0u) << WaterCalls().front();
}

// Every element and attribute the build reads is required: deleting one names it.
TEST_F(NatureBuild, EachRequiredValueMissingIsNamed) {
  nature_.CreateWater(TWaterKind::ProjectedGrid);
  const char* elements[] = {"EnvCubeMap", "Front", "Back", "Left", "Right", "Top", "Bottom", "FogColor",
                            "Sun", "Direction", "Ambient", "Diffuse", "Specular", "Sky", "MeshFilename",
                            "KeepHorizont", "LensEffect", "Water", "WaveBase", "WaveRange", "DeepVisibility",
                            "DeepColor", "Waves0AnimSpeed", "Waves1AnimSpeed", "WavesBaseAnimSpeed",
                            "WavesInvSize1", "WavesInvSize2", "WavesBlend", "WavesImageSize", "WavesPointCount",
                            "WavesFrameCount", "DisortionX", "DisortionY", "WavesFile", "BeachMeshFile",
                            "BeachWavesInvSize", "BeachSurgeHeight", "BeachHeightWeight", "HeightMult",
                            "GroundCollisionMeshFile", "GroundCollisionStorageFile", "GroundCollisionSize"};
  for (const char* name : elements) {
    // The file is reloaded on each pass, so the saved document lacks exactly one element.
    // find_node returns the first element of that name in document order.
    auto doc = LoadNatureDocument(file_);
    pugi::xml_node node = doc->Document().Pugi().find_node(
        [name](pugi::xml_node n) { return std::string(n.name()) == name; });
    ASSERT_TRUE(node) << name;
    node.parent().remove_child(node);
    doc->SaveAs(dir_.File("missing.xml"));
    try {
      BuildNature(dir_.File("missing.xml"), true);
      ADD_FAILURE() << name << ": no error";
    } catch (const EEngineError& e) {
      // The error must quote the missing element's name in double quotes.
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + name + "\""), std::string::npos) << e.what();
    }
  }
  const std::pair<const char*, const char*> attributes[] = {
      {"FogColor", "G"}, {"Direction", "X"}, {"Specular", "B"}, {"LensEffect", "TextureFile"},
      {"LensEffect", "FrameSizeY"}, {"Flare", "SizeScale"}, {"DeepColor", "R"}};
  for (auto [element, attribute] : attributes) {
    auto doc = LoadNatureDocument(file_);
    pugi::xml_node node = doc->Document().Pugi().find_node(
        [element](pugi::xml_node n) { return std::string(n.name()) == element; });
    // For Flare, the attribute is removed from the first of the three flares only.
    node.remove_attribute(attribute);
    doc->SaveAs(dir_.File("missing.xml"));
    try {
      BuildNature(dir_.File("missing.xml"), true);
      ADD_FAILURE() << attribute << ": no error";
    } catch (const EEngineError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("attribute \"") + attribute + "\""), std::string::npos)
          << e.what();
    }
  }
}

TEST_F(NatureBuild, ZeroSunDirectionIsRefusedNamingTheFile) {
  // A zero vector cannot be normalised. After the refusal, both sun directions must still be
  // finite rather than the result of dividing by a zero length.
  const std::string file = Variant(R"(<Direction X="0" Y="3" Z="4" />)", R"(<Direction X="0" Y="0" Z="0" />)");
  try {
    BuildNature(file, true);
    ADD_FAILURE() << "no error";
  } catch (const EEngineError& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::isfinite(nature_.SunDirection.x));
  EXPECT_TRUE(std::isfinite(nature_.LensFlare().SunDirection.x));
}

// The sizes of the wave frames and of the ground field are refused before anything is made from
// them, naming the file, the element and what is allowed.
TEST_F(NatureBuild, SizesOutOfRangeNameFileElementAndRange) {
  nature_.CreateWater(TWaterKind::ProjectedGrid);
  const struct {
    const char* from;
    const char* to;
    const char* message;
    // A call in the log starting with this prefix would show that the value had been used before
    // being refused.
    const char* maker;  // the call that would have used the value
  } cases[] = {
      {"<WavesImageSize>128<", "<WavesImageSize>0<", "element \"Nature/Water/WavesImageSize\": 0 is outside 1..8192",
       "Setup("},
      {"<WavesPointCount>40<", "<WavesPointCount>-3<",
       "element \"Nature/Water/WavesPointCount\": -3 is outside 1..65536", "Setup("},
      {"<WavesFrameCount>16<", "<WavesFrameCount>5000<",
       "element \"Nature/Water/WavesFrameCount\": 5000 is outside 1..4096", "Setup("},
      {"<WavesImageSize>128<", "<WavesImageSize>8192<",
       "element \"Nature/Water\": WavesFrameCount 16 of WavesImageSize 8192 x 8192 are more than 268435456 texels",
       "Setup("},
      {"<GroundCollisionSize>256<", "<GroundCollisionSize>0<",
       "element \"Nature/GroundCollisionSize\": 0 is outside 1..16384", "Ground("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    const std::string file = Variant(c.from, c.to);
    services_.log.clear();
    try {
      BuildNature(file, true);
      ADD_FAILURE() << "no error";
    } catch (const EEngineError& e) {
      EXPECT_EQ(std::string(e.what()), file + ": " + c.message);
    }
    // The log is cleared per case, so no call starting with maker means the refusal came before
    // Setup or Ground.
    for (const std::string& call : services_.log) EXPECT_NE(call.rfind(c.maker, 0), 0u) << call;
  }
}

TEST_F(NatureBuild, GroundCacheLivesBesideTheFileWhateverFolder) {
  const std::string other = dir_.Write("elsewhere/deeper/day.xml", SampleNatureText(waves_, mesh_));
  BuildNature(other, true);
  EXPECT_EQ(services_.log.back(),
            "Ground(" + dir_.File("elsewhere/deeper/ground.cache") + "," + mesh_ + ",256)");
}

TEST_F(NatureBuild, FileWithoutFlaresGivesAFlareWithoutElements) {
  std::string text = SampleNatureText(waves_, mesh_);
  // Each pass erases one "<Flare .../>" from its start through the closing "/>" (hence + 2), until
  // none is left; the LensEffect element itself remains.
  for (size_t at; (at = text.find("<Flare ")) != std::string::npos;) text.erase(at, text.find("/>", at) + 2 - at);
  BuildNature(dir_.Write("noflare.xml", text), true);
  EXPECT_TRUE(nature_.LensFlare().Elements.empty());
  EXPECT_FALSE(nature_.LensFlare().Empty);
}

TEST_F(NatureBuild, ClearReleasesCubeMapWaterAndSky) {
  nature_.CreateWater(TWaterKind::ProjectedGrid);
  BuildNature(file_, true);
  nature_.Clear();
  EXPECT_FALSE(nature_.SkyCubeMap);
  EXPECT_EQ(nature_.Sky().Model(), nullptr);
  EXPECT_EQ(nature_.Water()->FrameCount, 0);
}

TEST(Nature, RegistersOneEnvironmentAndItsWater) {
  TFakeNatureServices services;
  {
    TNature nature(services);
    EXPECT_EQ(Nature(), &nature);
    // A second environment while one is registered fails an assertion instead of replacing the
    // first.
    EXPECT_THROW(TNature second(services), EAssertionFailed);
    nature.CreateWater(TWaterKind::Simple);
    EXPECT_EQ(CurrentWater(), nature.Water());
  }
  EXPECT_EQ(Nature(), nullptr);
  EXPECT_EQ(CurrentWater(), nullptr);
  // With no environment registered, a build throws an engine error instead of reading the file.
  EXPECT_THROW(BuildNature("x.xml", true), EEngineError);
}

}  // namespace
