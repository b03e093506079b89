// KVB files without GL: the layouts, writer/reader round trips and every way a file can be bad.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "MeshTestSupport.h"
#include "engine/resources/KvbFile.h"
#include "platform/Exception.h"

namespace {

// Every error message must contain this name.
const std::string kName = "quad.kvb";

// Overwrites four bytes in place in host byte order, so the file length stays the same.
void PutU32(std::string& bytes, size_t offset, uint32_t v) { std::memcpy(&bytes[offset], &v, 4); }

// Offsets of the fields after the fixed header in a file of that data.
size_t VertexCountOffset(const TKvbData& d) { return 47 + std::strlen(VertexTypeName(d.VertexType)) + 1; }
// Skips the vertex count, the vertex bytes and the zero-terminated primitive name.
size_t IndexCountOffset(const TKvbData& d) {
  return VertexCountOffset(d) + 4 + d.Vertices.size() + std::strlen(PrimitiveTypeName(d.PrimitiveType)) + 1;
}

TEST(KvbLayouts, SizesAndOffsetsOfEveryVertexType) {
  // One size per vertex type number, with -1 for the types that have no fixed size.
  const int sizes[kVertexTypeCount] = {-1, 32, 40, 36, 12, 20, 28, 56, 16, 32, 64, 68};
  for (int t = 0; t < kVertexTypeCount; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(VertexTypeSize(t), sizes[t]);
    if (t == vtCustom) continue;
    // The arrays tile the vertex without gaps or overlaps and the position comes last.
    const auto& layout = VertexTypeLayout(t);
    ASSERT_FALSE(layout.empty());
    // Every component is a 4-byte float, so a 2, 3, 3 layout ends at 4 * 8 = 32 bytes.
    int end = 0;
    for (const TVertexArray& a : layout) {
      EXPECT_EQ(a.Offset, end);
      end = a.Offset + 4 * a.Components;
    }
    EXPECT_EQ(end, sizes[t]);
    EXPECT_EQ(layout.back().Kind, TVertexArrayKind::Position);
  }
  // Type numbers outside the table also report -1.
  EXPECT_EQ(VertexTypeSize(12), -1);
  EXPECT_EQ(VertexTypeSize(-1), -1);
  // The generic attributes the shaders bind by name.
  std::vector<std::string> names;
  for (const TVertexArray& a : VertexTypeLayout(vtTangentSpaceMatrixT2BV3))
    if (a.Kind == TVertexArrayKind::Generic) names.push_back(a.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"TSM0", "TSM1", "TSM2", "Bone1", "Bone2", "Bone1Weight"}));
}

TEST(KvbFile, RoundTripOfEveryVertexTypeAndPrimitive) {
  const char* typeNames[] = {"T2N3V3", "T2T2N3V3", "T2C4V3", "V3", "T2V3", "T2T2V3", "TangentSpaceMatrixT2V3", "V4",
                             "TangentSpaceMatrixT2T2V3", "TangentSpaceMatrixT2BV3"};
  // The names are listed in the order FileVertexTypes returns them; checking the count first keeps
  // typeNames[i] in range.
  ASSERT_EQ(FileVertexTypes().size(), std::size(typeNames));
  int i = 0;
  for (TVertexType type : FileVertexTypes()) {
    SCOPED_TRACE(typeNames[i]);
    EXPECT_EQ(StrToVertexType(typeNames[i++]), type);
    for (TPrimitiveType primitive : {ptTriangles, ptTriangleStrip, ptQuad}) {
      // A quad from (-1.5, -2) to (3, 4.5) at z = 0.75 has its bounds centre at (0.75, 1.25,
      // 0.75).
      TKvbData d = MakeQuad(type, -1.5f, -2.0f, 3.0f, 4.5f, 0.75f);
      d.PrimitiveType = primitive;
      // A value with four different bytes, so a swapped byte order would show.
      d.Flags = 0xDEADBEEFu;
      const TKvbData back = ParseKvb(KvbToBytes(d), kName);
      EXPECT_EQ(back.VertexType, type);
      EXPECT_EQ(back.PrimitiveType, primitive);
      EXPECT_EQ(back.Flags, 0xDEADBEEFu);
      EXPECT_EQ(back.BoundsMin, d.BoundsMin);
      EXPECT_EQ(back.BoundsMax, d.BoundsMax);
      EXPECT_EQ(back.BoundsCentre(), Vec3Make(0.75f, 1.25f, 0.75f));
      EXPECT_EQ(back.VertexCount, 4);
      EXPECT_EQ(back.Vertices, d.Vertices);
      EXPECT_EQ(back.Indices, d.Indices);
    }
  }
  EXPECT_EQ(StrToPrimitiveType("TRIANGLESTRIP"), ptTriangleStrip);
}

// An index count of zero is valid, and so is a vertex count of zero with no vertex bytes.
TEST(KvbFile, NoIndicesAndNoVertices) {
  TKvbData d = MakeQuad(vtV3, 0, 0, 1, 1);
  d.Indices.clear();
  TKvbData back = ParseKvb(KvbToBytes(d), kName);
  EXPECT_TRUE(back.Indices.empty());
  EXPECT_EQ(back.VertexCount, 4);

  d.Vertices.clear();
  d.VertexCount = 0;
  back = ParseKvb(KvbToBytes(d), kName);
  EXPECT_EQ(back.VertexCount, 0);
  EXPECT_TRUE(back.Vertices.empty());
}

// Bytes after the last index are not read.
TEST(KvbFile, TrailingBytesAreIgnored) {
  const TKvbData d = MakeQuad(vtT2V3, 0, 0, 1, 1);
  EXPECT_EQ(ParseKvb(KvbToBytes(d) + "junk", kName).Vertices, d.Vertices);
}

TEST(KvbFile, FileRoundTripAndMissingFile) {
  TMeshTempFolder dir;
  const TKvbData d = MakeQuad(vtT2C4V3, 0, 0, 1, 1);
  WriteKvb(dir.File("a.kvb"), d);
  EXPECT_EQ(ReadKvb(dir.File("a.kvb")).Vertices, d.Vertices);
  try {
    ReadKvb(dir.File("missing.kvb"));
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.kvb"), std::string::npos) << e.what();
  }
}

TEST(KvbFile, WriterRefusesWhatNoFileCanHold) {
  TKvbData d = MakeQuad(vtV3, 0, 0, 1, 1);
  d.VertexType = vtT4V4;  // built in code only
  // The buffer is sized to four vertices of that type so that only the type itself is refused; in
  // the second case one byte is missing from the vertex data.
  d.Vertices.resize(4 * 32);
  EXPECT_THROW(KvbToBytes(d), EEngineError);
  d = MakeQuad(vtV3, 0, 0, 1, 1);
  d.Vertices.pop_back();
  EXPECT_THROW(KvbToBytes(d), EEngineError);
}

// One damaged file and what the reader must say about it.
struct TBadCase {
  const char* what;
  // Gets the clean bytes and the data they came from, so that it can work out field offsets.
  std::function<void(std::string&, const TKvbData&)> damage;
  const char* className;  // ExceptionClassName of the error
  std::string message;    // the whole message, or a part of it when partial
  // When true, message only has to appear inside the error text, for errors that carry more
  // detail.
  bool partial;
};

TEST(KvbFile, DamagedFilesGiveTheirErrors) {
  const TKvbData quad = MakeQuad(vtT2N3V3, 0, 0, 1, 1);
  // 0x04000000 * 32 bytes per vertex is 2^31; the index at IndexCountOffset + 4 + 8 is position 2,
  // since each index is 4 bytes; the primitive name's last letter sits two bytes before the index
  // count, just ahead of its zero.
  const std::vector<TBadCase> cases = {
      {"magic in another letter case", [](std::string& b, const TKvbData&) { b[13] = 'r'; }, "EEngineError",
       "quad.kvb: KVB file: unknown file header", false},
      {"no magic at all", [](std::string& b, const TKvbData&) { b = "P3\n"; }, "EEngineError",
       "quad.kvb: KVB file: unknown file header", false},
      {"empty file", [](std::string& b, const TKvbData&) { b.clear(); }, "EEngineError",
       "quad.kvb: KVB file: unknown file header", false},
      {"version 100", [](std::string& b, const TKvbData&) { PutU32(b, 15, 100); }, "EEngineError",
       "quad.kvb: KVB file: bad file version: 100", false},
      {"type name with a trailing blank",
       [](std::string& b, const TKvbData&) { b.insert(47 + 6, " "); }, "Exception",
       "quad.kvb: StrToVertexType: Unknown vertex type: T2N3V3 ", false},
      {"type name of a code-only type",
       [](std::string& b, const TKvbData&) { b.replace(47, 6, "T4V4\0\0", 6); }, "Exception",
       "quad.kvb: StrToVertexType: Unknown vertex type: T4V4", false},
      {"type name of raw bytes, shown escaped",
       [](std::string& b, const TKvbData&) { b.replace(47, 6, "T2\x01\xffV3", 6); }, "Exception",
       "quad.kvb: StrToVertexType: Unknown vertex type: T2\\x01\\xFFV3", false},
      {"unknown primitive",
       [](std::string& b, const TKvbData& d) { b[IndexCountOffset(d) - 2] = 'S'; }, "Exception",
       "quad.kvb: StrToPrimitiveType: Unknown primitive type: QUAS", false},
      {"type name without its zero for 70 bytes",
       [](std::string& b, const TKvbData&) { b.replace(47, 7, std::string(70, 'T')); }, "EEngineError",
       "KVB file quad.kvb: the vertex type name is longer than 64 bytes", false},
      {"vertex count of 2^31", [](std::string& b, const TKvbData& d) { PutU32(b, VertexCountOffset(d), 0x80000000u); },
       "EEngineError", "KVB file quad.kvb: vertex count 2147483648 is too large", false},
      {"vertex byte size past 2^31",
       [](std::string& b, const TKvbData& d) { PutU32(b, VertexCountOffset(d), 0x04000000u); }, "EEngineError",
       "vertex count 67108864 is too large", true},
      {"vertex count past the file",
       [](std::string& b, const TKvbData& d) { PutU32(b, VertexCountOffset(d), 1000); }, "EEngineError",
       "KVB file quad.kvb: vertex count 1000 does not fit in the file", true},
      {"index count of 2^32 - 1",
       [](std::string& b, const TKvbData& d) { PutU32(b, IndexCountOffset(d), 0xFFFFFFFFu); }, "EEngineError",
       "index count 4294967295 is too large", true},
      {"index count past the file", [](std::string& b, const TKvbData& d) { PutU32(b, IndexCountOffset(d), 5); },
       "EEngineError", "KVB file quad.kvb: index count 5 does not fit in the file", true},
      {"index equal to the vertex count",
       [](std::string& b, const TKvbData& d) { PutU32(b, IndexCountOffset(d) + 4 + 8, 4); }, "EEngineError",
       "KVB file quad.kvb: index 4 at position 2 is not below the vertex count 4", false},
      {"index far past the vertices",
       [](std::string& b, const TKvbData& d) { PutU32(b, IndexCountOffset(d) + 4, 0xFFFFFFF0u); }, "EEngineError",
       "index 4294967280 at position 0", true},
  };
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from fresh bytes, so damage never accumulates.
    std::string bytes = KvbToBytes(quad);
    c.damage(bytes, quad);
    try {
      ParseKvb(bytes, kName);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.ClassName(), c.className);
      if (c.partial)
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      else
        EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(KvbFile, TruncationAtEveryByteNamesTheFile) {
  TKvbData d = MakeQuad(vtTangentSpaceMatrixT2BV3, 0, 0, 1, 1);
  const std::string bytes = KvbToBytes(d);
  // Every length short of the whole file must fail; lengths shorter than the magic can only report
  // an unknown header.
  for (size_t len = 0; len < bytes.size(); ++len) {
    SCOPED_TRACE(len);
    try {
      ParseKvb(std::string_view(bytes).substr(0, len), kName);
      ADD_FAILURE() << "a short file was read";
    } catch (const EEngineError& e) {
      const std::string m = e.what();
      if (len < sizeof(kKvbMagic))
        EXPECT_EQ(m, "quad.kvb: KVB file: unknown file header");
      else
        EXPECT_EQ(m.rfind("KVB file quad.kvb: ", 0), 0u) << m;
    }
  }
  // Each field names itself.
  auto messageAt = [&](size_t len) {
    // Returns an empty string when the parse succeeds, so the comparison fails with a readable
    // value; other exception classes escape and fail the test.
    try {
      ParseKvb(std::string_view(bytes).substr(0, len), kName);
    } catch (const EEngineError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // The version starts at byte 15, the bounding box follows it, the flags end at byte 47, and the
  // type name starts there.
  EXPECT_EQ(messageAt(17), "KVB file quad.kvb: file ends inside the version");
  EXPECT_EQ(messageAt(30), "KVB file quad.kvb: file ends inside the bounding box");
  EXPECT_EQ(messageAt(45), "KVB file quad.kvb: file ends inside the flags");
  EXPECT_EQ(messageAt(50), "KVB file quad.kvb: file ends inside the vertex type name");
  EXPECT_EQ(messageAt(VertexCountOffset(d) + 2), "KVB file quad.kvb: file ends inside the vertex count");
  // Ten bytes in: the 4-byte count plus 6 of the vertex bytes.
  EXPECT_NE(messageAt(VertexCountOffset(d) + 10).find("(the vertices are cut short)"), std::string::npos);
  // Dropping the last byte cuts the final index short.
  EXPECT_NE(messageAt(bytes.size() - 1).find("(the indices are cut short)"), std::string::npos);
}

}  // namespace
