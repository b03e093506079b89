// The "Nature" file binding: values, missing and bad values, saving back.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "engine/environment/NatureFile.h"
#include "platform/Exception.h"
#include "tests/engine/nature/NatureTestSupport.h"
#include "tests/support/CorpusVariants.h"

namespace {

using namespace NatureXml;

// Reads in binary mode so the byte-for-byte comparisons below see the file's bytes exactly as
// written, line endings included.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Parses the shared sample text from memory under the name "sample.xml", so no file on disk is
// touched.
std::unique_ptr<TNatureDocument> Sample() {
  return LoadNatureDocumentFromString(SampleNatureText("waves.cache", "ground.kvb"), "sample.xml");
}

// Colours come in as 0 to 255 and read back as floats with alpha 1: FogColor R=10 gives 10/255.
// The sun's direction reads back as written, {0, 3, 4}, not scaled to length one.
TEST(NatureFile, SampleParsesToItsValues) {
  auto doc = Sample();
  const TXMLNatureType root = doc->Root();
  const TXMLCubeMapType cube = root.GetEnvCubeMap();
  EXPECT_EQ(cube.GetFront(), "f.tga");
  EXPECT_EQ(cube.GetBack(), "b.tga");
  EXPECT_EQ(cube.GetLeft(), "l.tga");
  EXPECT_EQ(cube.GetRight(), "r.tga");
  EXPECT_EQ(cube.GetTop(), "t.tga");
  EXPECT_EQ(cube.GetBottom(), "d.tga");
  EXPECT_EQ(root.GetFogColor().GetColor(), (TColorRGBA{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}));
  const TXMLSunType sun = root.GetSun();
  EXPECT_EQ(sun.GetDirection().GetVector(), (TVec3{0, 3, 4}));
  EXPECT_EQ(sun.GetAmbient().GetR(), 51);
  EXPECT_EQ(sun.GetDiffuse().GetG(), 204);
  EXPECT_EQ(sun.GetSpecular().GetB(), 3);
  EXPECT_EQ(root.GetSky().GetMeshFilename(), "sky.sob");
  EXPECT_TRUE(root.GetSky().GetKeepHorizont());
  const TXMLLensEffectType lens = root.GetLensEffect();
  EXPECT_EQ(lens.GetTextureFile(), "flare.tga");
  EXPECT_EQ(lens.GetFrameSizeX(), 64);
  EXPECT_EQ(lens.GetFrameSizeY(), 32);
  ASSERT_EQ(lens.GetFlare().GetCount(), 3);
  EXPECT_EQ(lens.GetFlare().GetItem(1).GetLengthScale(), -1.0f);
  EXPECT_EQ(lens.GetFlare().GetItem(2).GetSizeScale(), 0.125f);
  const TXMLWaterType w = root.GetWater();
  EXPECT_EQ(w.GetWaveBase(), 1.5f);
  EXPECT_EQ(w.GetWaveRange(), 0.75f);
  EXPECT_EQ(w.GetDeepColor().GetB(), 60);
  EXPECT_EQ(w.GetWavesImageSize(), 128);
  EXPECT_EQ(w.GetWavesFrameCount(), 16);
  EXPECT_EQ(w.GetDisortionY(), 0.03f);
  EXPECT_EQ(w.GetBeachMeshFile(), "beach.kvb");
  EXPECT_EQ(w.GetHeightMult(), 2.0f);
  EXPECT_EQ(root.GetGroundCollisionStorageFile(), "ground.cache");
  EXPECT_EQ(root.GetGroundCollisionSize(), 256);
}

// Bad values name the element and attribute they sit in.
TEST(NatureFile, BadValuesRaiseErrorsNamingTheElement) {
  // Each case swaps the snippet "from" for the bad "to", expects the error text to hold "named",
  // and calls "read" to reach the bad value.
  struct TCase {
    const char* from;
    const char* to;
    const char* named;
    std::function<void(const TXMLNatureType&)> read;
  };
  // Out-of-range colour channels (256, -1, 999), a zero frame size and a comma as decimal point.
  const TCase cases[] = {
      {R"(<FogColor R="10")", R"(<FogColor R="256")", "FogColor\", attribute \"R\"",
       [](const TXMLNatureType& r) { r.GetFogColor().GetColor(); }},
      {R"(<Ambient R="51")", R"(<Ambient R="-1")", "Sun/Ambient\", attribute \"R\"",
       [](const TXMLNatureType& r) { r.GetSun().GetAmbient().GetR(); }},
      {R"(<DeepColor R="20" G="40" B="60")", R"(<DeepColor R="20" G="40" B="999")", "DeepColor\", attribute \"B\"",
       [](const TXMLNatureType& r) { r.GetWater().GetDeepColor().GetColor(); }},
      {R"(FrameSizeX="64")", R"(FrameSizeX="0")", "LensEffect\", attribute \"FrameSizeX\"",
       [](const TXMLNatureType& r) { r.GetLensEffect().GetFrameSizeX(); }},
      {R"(FrameSizeY="32")", R"(FrameSizeY="0")", "LensEffect\", attribute \"FrameSizeY\"",
       [](const TXMLNatureType& r) { r.GetLensEffect().GetFrameSizeY(); }},
      {"<WaveBase>1.5<", "<WaveBase>1,5<", "Water/WaveBase",
       [](const TXMLNatureType& r) { r.GetWater().GetWaveBase(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = SampleNatureText("w", "g");
    // The assertion stops the case if the sample no longer holds the snippet; otherwise an
    // unchanged text would be read and fail with "no error".
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.from), c.to);
    // Loading sits outside the try: a bad value must not stop the document loading, only its
    // getter may throw.
    auto doc = LoadNatureDocumentFromString(text, "bad.xml");
    try {
      c.read(doc->Root());
      ADD_FAILURE() << "no error";
    } catch (const EEngineError& e) {
      // The message must carry both the name given at load and the element path with the
      // attribute.
      EXPECT_NE(std::string(e.what()).find("bad.xml"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

TEST(NatureFile, OtherRootOrBrokenXmlIsRefused) {
  // Well-formed XML with another root is refused as an EEngineError; a missing path throws
  // Exception.
  EXPECT_THROW(LoadNatureDocumentFromString("<Scene/>", "x.xml"), EEngineError);
  EXPECT_THROW(LoadNatureDocument("/no/such/nature.xml"), Exception);
  // Truncated and bit-flipped files: a clean error or a document, never a crash.
  const std::string text = SampleNatureText("w", "g");
  // Truncated and corrupted copies of the sample go into one list; each must either read through
  // or fail with an error naming "corpus.xml".
  std::vector<std::string> variants = TruncatedVariants(text, 7);
  for (std::string& v : CorruptedVariants(text, 300, 23, "<>\"=/x9-")) variants.push_back(std::move(v));
  // The getters touched here parse a vector, two colours and a frame size, so damage inside those
  // values is reached and not just the XML structure.
  ExpectReadOrErrorNaming(variants, "corpus.xml", [](const std::string& bytes) {
    auto doc = LoadNatureDocumentFromString(bytes, "corpus.xml");
    const TXMLNatureType root = doc->Root();
    root.GetSun().GetDirection().GetVector();
    root.GetFogColor().GetColor();
    root.GetLensEffect().GetFrameSizeX();
    root.GetWater().GetDeepColor().GetColor();
  });
}

TEST(NatureFile, SettersSaveBackKeepingCommentsAndLayout) {
  TTempFolder dir;
  const std::string text = SampleNatureText("w", "g");
  const std::string path = dir.Write("n.xml", text);
  {
    auto doc = LoadNatureDocument(path);
    // Written back unchanged, byte for byte.
    doc->Save();
    // A save with no changes must give back the original text exactly.
    EXPECT_EQ(ReadAll(path), text);
    // Green 0.5 is stored on the 0 to 255 scale and reads back as 128.
    doc->Root().GetSun().GetDiffuse().SetColor({1, 0.5f, 0, 1});
    doc->Root().GetWater().SetWaveRange(0.5f);
    // Add appends, so the new flare is the fourth, at index 3.
    doc->Root().GetLensEffect().GetFlare().Add(-3, 0.0625f);
    doc->Root().GetSky().SetKeepHorizont(false);
    doc->Save();
  }
  const std::string saved = ReadAll(path);
  // Both comments survive the save, the second with its two leading tabs.
  EXPECT_NE(saved.find("<!-- test environment -->"), std::string::npos);
  EXPECT_NE(saved.find("\t\t<!-- towards the sun -->"), std::string::npos);
  auto doc = LoadNatureDocument(path);
  const TXMLNatureType root = doc->Root();
  EXPECT_EQ(root.GetSun().GetDiffuse().GetG(), 128);
  EXPECT_EQ(root.GetWater().GetWaveRange(), 0.5f);
  EXPECT_EQ(root.GetLensEffect().GetFlare().GetCount(), 4);
  EXPECT_EQ(root.GetLensEffect().GetFlare().GetItem(3).GetLengthScale(), -3.0f);
  EXPECT_FALSE(root.GetSky().GetKeepHorizont());
  // Untouched values stay as they were.
  EXPECT_EQ(root.GetWater().GetWaveBase(), 1.5f);
}

TEST(NatureFile, FailedSaveLeavesTheOldFile) {
  TTempFolder dir;
  const std::string text = SampleNatureText("w", "g");
  const std::string path = dir.Write("n.xml", text);
  auto doc = LoadNatureDocument(path);
  // A changed value so that Save has something new to write.
  doc->Root().GetWater().SetWaveBase(9);
  // A file size limit stands in for a full disk.
  struct rlimit oldLimit{};
  ::getrlimit(RLIMIT_FSIZE, &oldLimit);
  // With SIGXFSZ ignored, passing the size limit makes the write fail with an error instead of
  // ending the process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = oldLimit;
  // A 256-byte limit, under which the save must throw, as the expectation requires.
  small.rlim_cur = 256;
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(doc->Save(), Exception);
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(ReadAll(path), text);
  // The folder holds one entry after the failed save: no second file is left beside the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
