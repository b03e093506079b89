// Truncated and corrupted KVB files: decoded into consistent data or refused with a clean error
// that names the file.
#include <gtest/gtest.h>

#include "MeshTestSupport.h"
#include "engine/resources/KvbFile.h"
#include "tests/support/CorpusVariants.h"

namespace {

TEST(KvbCorpus, DamagedFilesFailCleanly) {
  for (TVertexType type : {vtT2N3V3, vtTangentSpaceMatrixT2BV3}) {
    SCOPED_TRACE(VertexTypeName(type));
    TKvbData d = MakeQuad(type, 0, 0, 1, 1);
    d.Indices = {0, 1, 2, 2, 3, 0};
    const std::string bytes = KvbToBytes(d);

    std::vector<std::string> variants = TruncatedVariants(bytes);
    std::vector<std::string> flipped = CorruptedVariants(bytes, 2000, 3);
    // A second flip in every third copy, among the counts and indices at the end.
    uint32_t seed = 11;
    for (size_t i = 0; i < flipped.size(); i += 3) {
      seed = seed * 1103515245u + 12345u;
      flipped[i][bytes.size() - 1 - (seed >> 8) % 40] ^= static_cast<char>(0x80 >> ((seed >> 4) % 8));
    }
    variants.insert(variants.end(), flipped.begin(), flipped.end());
    ExpectReadOrErrorNaming(variants, "corpus.kvb", [](const std::string& v) {
      const TKvbData back = ParseKvb(v, "corpus.kvb");
      EXPECT_EQ(back.Vertices.size(), static_cast<size_t>(back.VertexCount) * VertexTypeSize(back.VertexType));
      for (uint32_t index : back.Indices) EXPECT_LT(index, static_cast<uint32_t>(back.VertexCount));
    });
  }
}

}  // namespace
