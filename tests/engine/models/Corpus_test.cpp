// Truncated and corrupted model descriptions: read whole or refused with a clean error that names
// the file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/resources/ModelFile.h"
#include "tests/support/CorpusVariants.h"

namespace {

TEST(ModelCorpus, DamagedDescriptionsFailCleanly) {
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/data/boat.sob", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1000u);

  std::vector<std::string> variants = TruncatedVariants(bytes, 7);
  // Characters that matter to XML and to numbers, and flipped bits.
  const std::vector<std::string> damaged = CorruptedVariants(bytes, 600, 17, std::string("\0<>\"/=&x-9.\xff", 12));
  variants.insert(variants.end(), damaged.begin(), damaged.end());
  ExpectReadOrErrorNaming(variants, "corpus.sob", [](const std::string& v) {
    const TModelFile m = ParseModelText(v, "corpus.sob");
    // What reads must hold what the model builder relies on.
    for (const TModelBone& b : m.Bones) EXPECT_TRUE(b.ID >= 0 && b.ID <= kModelMaxBoneId);
    for (const TModelLod& lod : m.Lods)
      for (const TModelSubMesh& s : lod.SubMeshes)
        for (const TModelRenderCase& c : s.Material.RenderCases)
          for (const TModelUniform& u : c.Uniforms) EXPECT_TRUE(u.Count >= 1 && u.Count <= 4);
  });
}

}  // namespace
