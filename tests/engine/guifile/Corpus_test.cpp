// Damaged "Gui" files load or fail with a clean error that names the file, never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "GuiFileTestSupport.h"
#include "tests/support/CorpusVariants.h"

namespace {

TEST(GuiFileCorpus, DamagedFixturesLoadOrFailCleanly) {
  std::ifstream in(FixturePath(), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::vector<std::string> variants = TruncatedVariants(bytes.str(), 211);
  for (std::string& v : CorruptedVariants(bytes.str(), 40, 27, "<>\"&=/ x9-")) variants.push_back(std::move(v));
  TTempFolder dir;
  ExpectReadOrErrorNaming(variants, "damaged.xml", [&](const std::string& v) {
    TGuiFileScene scene;
    scene.framework.LoadFromFile(dir.Write("damaged.xml", v));
  });
}

}  // namespace
