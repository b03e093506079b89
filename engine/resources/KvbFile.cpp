/*
 * Reads and writes KVB mesh data. A table of vertex layouts maps each type code to its name, size
 * and attribute arrays. TKvbReader walks the bytes and checks the bounds before each field, and
 * ParseKvbData checks every count and index against the file before returning a TKvbData.
 * KvbToBytes emits the same fields in the same order, and ReadKvb and WriteKvb add whole-file
 * reading and atomic writing around them. Floats and integers are copied with memcpy, which relies
 * on the little-endian host asserted at compile time.
 */
#include "engine/resources/KvbFile.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/DataError.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Format.h"

static_assert(std::endian::native == std::endian::little, "KVB files are read and written as little-endian");

namespace {

using K = TVertexArrayKind;

struct TVertexTypeInfo {
  const char* name;
  int size;
  std::vector<TVertexArray> layout;
};

// The three rows of the tangent-space matrix lead every tangent-space layout.
#define TSM_ROWS {K::Generic, 3, 0, 0, "TSM0"}, {K::Generic, 3, 12, 0, "TSM1"}, {K::Generic, 3, 24, 0, "TSM2"}

// The row index equals the TVertexType code, so rows must follow the enum's order, and the extra
// last row catches codes outside 0..11. Rows with an empty name are not file types:
// StrToVertexType skips them and KvbToBytes refuses them. A size is the sum of the float
// components times 4; for example, T2N3V3 is (2+3+3)*4 = 32.
const TVertexTypeInfo& Info(int type) {
  static const TVertexTypeInfo table[kVertexTypeCount + 1] = {
      {"", -1, {}},
      {"T2N3V3", 32, {{K::TexCoord, 2, 0}, {K::Normal, 3, 8}, {K::Position, 3, 20}}},
      {"T2T2N3V3", 40, {{K::TexCoord, 2, 0, 0}, {K::TexCoord, 2, 8, 1}, {K::Normal, 3, 16}, {K::Position, 3, 28}}},
      {"T2C4V3", 36, {{K::TexCoord, 2, 0}, {K::Color, 4, 8}, {K::Position, 3, 24}}},
      {"V3", 12, {{K::Position, 3, 0}}},
      {"T2V3", 20, {{K::TexCoord, 2, 0}, {K::Position, 3, 8}}},
      {"T2T2V3", 28, {{K::TexCoord, 2, 0, 0}, {K::TexCoord, 2, 8, 1}, {K::Position, 3, 16}}},
      {"TangentSpaceMatrixT2V3", 56, {TSM_ROWS, {K::TexCoord, 2, 36}, {K::Position, 3, 44}}},
      {"V4", 16, {{K::Position, 4, 0}}},
      {"", 32, {{K::TexCoord, 4, 0}, {K::Position, 4, 16}}},
      {"TangentSpaceMatrixT2T2V3", 64,
       {TSM_ROWS, {K::TexCoord, 2, 36, 0}, {K::TexCoord, 2, 44, 1}, {K::Position, 3, 52}}},
      {"TangentSpaceMatrixT2BV3", 68,
       {TSM_ROWS,
        {K::TexCoord, 2, 36},
        {K::Generic, 1, 44, 0, "Bone1"},
        {K::Generic, 1, 48, 0, "Bone2"},
        {K::Generic, 1, 52, 0, "Bone1Weight"},
        {K::Position, 3, 56}}},
      {"", -1, {}},  // any invalid code
  };
  // A code such as -1 or 12 lands on the last row, which has size -1, an empty name and an empty
  // layout.
  return table[(type >= 0 && type < kVertexTypeCount) ? type : kVertexTypeCount];
}
#undef TSM_ROWS

// Indexed by TPrimitiveType, in the enum's order.
const char* const kPrimitiveNames[kPrimitiveTypeCount] = {"TRIANGLES", "TRIANGLESTRIP", "QUAD"};

// A cursor over the file's bytes; every read checks what is left first.
class TKvbReader {
public:
  TKvbReader(std::string_view bytes, const std::string& fileName) : bytes_(bytes), file_(fileName) {}

  size_t Left() const { return bytes_.size() - pos_; }

  [[noreturn]] void Fail(const std::string& problem) const {
    throw EEngineError(Format("KVB file %s: %s", file_.c_str(), problem.c_str()));
  }

  // Each fixed-size read calls this first, so the cursor never passes the end; when too few bytes
  // are left, Fail throws a message naming the field.
  void Need(size_t n, const char* field) const {
    if (Left() < n) Fail(Format("file ends inside the %s", field));
  }

  uint32_t UInt32(const char* field) {
    Need(4, field);
    uint32_t v;
    std::memcpy(&v, bytes_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }

  float Float(const char* field) {
    Need(4, field);
    float v;
    std::memcpy(&v, bytes_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }

  // All 12 bytes are checked at once, so the error names the vector field and the three Float
  // calls cannot fail.
  TVec3 Vec3(const char* field) {
    Need(12, field);
    TVec3 v;
    v.x = Float(field);
    v.y = Float(field);
    v.z = Float(field);
    return v;
  }

  // A zero-terminated string of at most KvbMaxNameLength bytes.
  std::string String(const char* field) {
    // The search covers at most 65 bytes (64 plus the zero), so a name of exactly 64 bytes passes
    // and one of 65 bytes fails.
    const size_t limit = std::min<size_t>(Left(), KvbMaxNameLength + 1);
    const void* zero = std::memchr(bytes_.data() + pos_, 0, limit);
    if (zero == nullptr) {
      // No zero was found. If 64 or fewer bytes were left, the whole rest of the file was searched
      // and the file simply ended; otherwise the name is too long.
      if (Left() <= KvbMaxNameLength) Fail(Format("file ends inside the %s", field));
      Fail(Format("the %s is longer than %d bytes", field, KvbMaxNameLength));
    }
    const size_t n = static_cast<size_t>(static_cast<const char*>(zero) - (bytes_.data() + pos_));
    std::string s(bytes_.data() + pos_, n);
    // Also skips the terminating zero.
    pos_ += n + 1;
    return s;
  }

  // A count of items of itemSize bytes that must fit in a signed 32-bit byte size and in the
  // rest of the file.
  int32_t Count(size_t itemSize, const char* countField, const char* dataField) {
    const uint32_t count = UInt32(countField);
    // The product is computed in 64 bits so it cannot wrap: 0xFFFFFFFF vertices of 68 bytes is
    // caught here instead of turning into a small size.
    const uint64_t bytes = static_cast<uint64_t>(count) * itemSize;
    if (bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      Fail(Format("%s %u is too large", countField, count));
    // Because the size is checked against the bytes left, the following Bytes call needs no check
    // of its own; a count of 0 always passes.
    if (bytes > Left()) Fail(Format("%s %u does not fit in the file (the %s are cut short)", countField, count, dataField));
    return static_cast<int32_t>(count);
  }

  // This copy is unchecked, so callers must size n through Count first. The n != 0 test keeps
  // memcpy away from the data pointer of an empty vector.
  void Bytes(void* out, size_t n) {
    if (n != 0) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
  }

  const std::string& File() const { return file_; }

private:
  std::string_view bytes_;
  size_t pos_ = 0;
  std::string file_;
};

}  // namespace

int VertexTypeSize(int type) { return Info(type).size; }

const std::vector<TVertexArray>& VertexTypeLayout(int type) { return Info(type).layout; }

const char* VertexTypeName(TVertexType type) { return Info(type).name; }

const char* PrimitiveTypeName(TPrimitiveType type) {
  return type < kPrimitiveTypeCount ? kPrimitiveNames[type] : "";
}

// The loop starts at 1, so vtCustom is never returned, and rows without a file name are skipped
// before the comparison.
TVertexType StrToVertexType(std::string_view name) {
  for (int t = 1; t < kVertexTypeCount; ++t)
    if (*Info(t).name != 0 && name == Info(t).name) return static_cast<TVertexType>(t);
  throw Exception("StrToVertexType: Unknown vertex type: " + EscapedText(name));
}

TPrimitiveType StrToPrimitiveType(std::string_view name) {
  for (int t = 0; t < kPrimitiveTypeCount; ++t)
    if (name == kPrimitiveNames[t]) return static_cast<TPrimitiveType>(t);
  throw Exception("StrToPrimitiveType: Unknown primitive type: " + EscapedText(name));
}

// The midpoint of each axis, computed as the minimum plus half the extent.
TVec3 TKvbData::BoundsCentre() const {
  return {BoundsMin.x + (BoundsMax.x - BoundsMin.x) * 0.5f, BoundsMin.y + (BoundsMax.y - BoundsMin.y) * 0.5f,
          BoundsMin.z + (BoundsMax.z - BoundsMin.z) * 0.5f};
}

namespace {

TKvbData ParseKvbData(std::string_view bytes, const std::string& fileName) {
  TKvbReader in(bytes, fileName);
  // The magic with its zero; a shorter file or any other text is not a KVB file.
  if (bytes.size() < sizeof(kKvbMagic) || std::memcmp(bytes.data(), kKvbMagic, sizeof(kKvbMagic)) != 0)
    throw EEngineError("KVB file: unknown file header");
  // The magic was already compared above; this call only moves the cursor past it and its zero.
  in.String("file header");

  const uint32_t version = in.UInt32("version");
  if (version != kKvbVersion) throw EEngineError(Format("KVB file: bad file version: %u", version));

  TKvbData d;
  d.BoundsMin = in.Vec3("bounding box");
  d.BoundsMax = in.Vec3("bounding box");
  d.Flags = in.UInt32("flags");

  d.VertexType = StrToVertexType(in.String("vertex type name"));
  // This size is never -1, because StrToVertexType only returns types whose rows have a name and a
  // real size.
  const int size = VertexTypeSize(d.VertexType);
  // For example, a vertex count of 5 with type T2V3 asks for 100 bytes, and those bytes must be
  // left in the file.
  d.VertexCount = in.Count(static_cast<size_t>(size), "vertex count", "vertices");
  d.Vertices.resize(static_cast<size_t>(d.VertexCount) * static_cast<size_t>(size));
  in.Bytes(d.Vertices.data(), d.Vertices.size());

  d.PrimitiveType = StrToPrimitiveType(in.String("primitive type name"));
  const int32_t indexCount = in.Count(4, "index count", "indices");
  d.Indices.resize(static_cast<size_t>(indexCount));
  // Count has already limited indexCount * 4 to the bytes left, so this copy stays inside the
  // file.
  in.Bytes(d.Indices.data(), d.Indices.size() * 4);

  // An index past the vertices would make the GPU read past the vertex buffer.
  for (size_t i = 0; i < d.Indices.size(); ++i)
    if (d.Indices[i] >= static_cast<uint32_t>(d.VertexCount))
      in.Fail(Format("index %u at position %zu is not below the vertex count %d", d.Indices[i], i, d.VertexCount));
  // Any bytes after the indices are never read.
  return d;
}

}  // namespace

TKvbData ParseKvb(std::string_view bytes, const std::string& fileName) {
  return NamingFile(fileName, [&] { return ParseKvbData(bytes, fileName); });
}

TKvbData ReadKvb(const std::string& fileName) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes)) throw EEngineError(Format("KVB file %s: cannot open the file", fileName.c_str()));
  return ParseKvb(bytes, fileName);
}

std::string KvbToBytes(const TKvbData& d) {
  const char* typeName = VertexTypeName(d.VertexType);
  // An empty name rejects vtCustom, vtT4V4 and out-of-range codes, because the file needs a name
  // that the reader can map back to a type.
  if (*typeName == 0) throw EEngineError(Format("WriteKvb: vertex type %d cannot be written to a file", d.VertexType));
  const char* primitiveName = PrimitiveTypeName(d.PrimitiveType);
  if (*primitiveName == 0) throw EEngineError(Format("WriteKvb: unknown primitive type %d", d.PrimitiveType));
  // The block size must match exactly, so the reader finds exactly the vertex count written.
  if (d.VertexCount < 0 ||
      d.Vertices.size() != static_cast<size_t>(d.VertexCount) * static_cast<size_t>(VertexTypeSize(d.VertexType)))
    throw EEngineError(Format("WriteKvb: %zu vertex bytes do not hold %d vertices of type %s", d.Vertices.size(),
                              d.VertexCount, typeName));

  std::string out;
  // 64 covers the header and the two names roughly; the string still grows if it needs more.
  out.reserve(64 + d.Vertices.size() + d.Indices.size() * 4);
  auto put = [&out](const void* p, size_t n) {
    if (n != 0) out.append(static_cast<const char*>(p), n);
  };
  auto putU32 = [&put](uint32_t v) { put(&v, 4); };
  auto putVec3 = [&put](const TVec3& v) {
    const float f[3] = {v.x, v.y, v.z};
    put(f, 12);
  };
  // Fields go out in the order ParseKvbData reads them, and sizeof on the magic includes its zero.
  put(kKvbMagic, sizeof(kKvbMagic));
  putU32(kKvbVersion);
  putVec3(d.BoundsMin);
  putVec3(d.BoundsMax);
  putU32(d.Flags);
  // strlen + 1 also writes the terminating zero that the reader's String looks for.
  put(typeName, std::strlen(typeName) + 1);
  putU32(static_cast<uint32_t>(d.VertexCount));
  put(d.Vertices.data(), d.Vertices.size());
  put(primitiveName, std::strlen(primitiveName) + 1);
  // Indices are not checked against the vertex count here.
  putU32(static_cast<uint32_t>(d.Indices.size()));
  put(d.Indices.data(), d.Indices.size() * 4);
  return out;
}

void WriteKvb(const std::string& fileName, const TKvbData& data) { WriteFileAtomically(fileName, KvbToBytes(data)); }
