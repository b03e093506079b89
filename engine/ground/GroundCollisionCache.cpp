/*
 * Encodes and decodes the ground height-field cache. GroundCacheToBytes appends the name, its
 * zero, the matrix row by row, N, the sizes, the corners and the raw heights. ParseGroundCache
 * reads them back in the same order and accepts a field only after every check passes.
 * TCacheReader walks the fixed part after the name and remembers whether any float it read was
 * non-finite.
 */
#include "engine/ground/GroundCollisionCache.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/Assert.h"
#include "platform/FileIO.h"

// Floats and ints are copied as they lie in memory, so the little-endian layout holds only on such
// a host; a big-endian build stops here.
static_assert(std::endian::native == std::endian::little, "the ground cache is read and written as little-endian");

namespace {

// Matrix, N, SizeX, SizeY, Min, Max.
constexpr size_t kFixedHeaderSize = 64 + 4 + 4 + 4 + 12 + 12;

void PutFloat(std::string& out, float v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void PutVec3(std::string& out, const TVec3& v) {
  PutFloat(out, v.x);
  PutFloat(out, v.y);
  PutFloat(out, v.z);
}

// Has no bounds checks of its own: ParseGroundCache first makes sure the bytes hold the name, its
// zero and the 100 fixed bytes.
class TCacheReader {
public:
  explicit TCacheReader(std::string_view bytes, size_t pos) : bytes_(bytes), pos_(pos) {}
  float Float() {
    float v;
    std::memcpy(&v, bytes_.data() + pos_, 4);
    pos_ += 4;
    // Sticky across reads, so one Finite check after Max covers the matrix, SizeX, SizeY, Min and
    // Max.
    finite_ = finite_ && std::isfinite(v);
    return v;
  }
  int32_t Int() {
    int32_t v;
    std::memcpy(&v, bytes_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }
  TVec3 Vec3() {
    TVec3 v;
    v.x = Float();
    v.y = Float();
    v.z = Float();
    return v;
  }
  bool Finite() const { return finite_; }

private:
  std::string_view bytes_;
  size_t pos_;
  bool finite_ = true;
};

}  // namespace

std::string GroundMeshName(const std::string& meshFile) {
  const size_t slash = meshFile.find_last_of("/\\");
  return slash == std::string::npos ? meshFile : meshFile.substr(slash + 1);
}

std::string GroundCacheToBytes(const std::string& meshName, const TMat4& matrix, const TGroundField& field) {
  ENGINE_ASSERT(field.Size > 0 && field.Heights.size() == size_t(field.Size) * size_t(field.Size));
  std::string out;
  out.reserve(meshName.size() + 1 + kFixedHeaderSize + field.Heights.size() * 4);
  out.append(meshName);
  out.push_back('\0');
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) PutFloat(out, matrix[r][c]);
  const int32_t n = field.Size;
  out.append(reinterpret_cast<const char*>(&n), 4);
  PutFloat(out, field.SizeX);
  PutFloat(out, field.SizeY);
  PutVec3(out, field.Min);
  PutVec3(out, field.Max);
  out.append(reinterpret_cast<const char*>(field.Heights.data()), field.Heights.size() * 4);
  return out;
}

bool ParseGroundCache(std::string_view bytes, const std::string& meshName, const TMat4& matrix, int n,
                      TGroundField& field) {
  if (n < 1) return false;
  // The stored name is searched for its zero only within the longest name a cache holds.
  const size_t zero = bytes.substr(0, GroundCacheMaxNameLength + 1).find('\0');
  if (zero == std::string_view::npos || bytes.substr(0, zero) != meshName) return false;
  const size_t header = zero + 1 + kFixedHeaderSize;
  const uint64_t count = uint64_t(n) * uint64_t(n);
  // For N = 4 and a 5-byte name, the file must be exactly 6 + 100 + 64 = 170 bytes; one byte more
  // or less rejects it. The 64-bit count keeps count * 4 from overflowing.
  if (bytes.size() < header || uint64_t(bytes.size() - header) != count * 4) return false;

  TCacheReader in(bytes, zero + 1);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(in.Float() == matrix[r][c])) return false;
  if (in.Int() != n) return false;
  TGroundField read;
  read.Size = n;
  read.SizeX = in.Float();
  read.SizeY = in.Float();
  read.Min = in.Vec3();
  read.Max = in.Vec3();
  read.Heights.resize(size_t(count));
  std::memcpy(read.Heights.data(), bytes.data() + header, size_t(count) * 4);
  // Checked only after everything is read, but before field is touched, so a rejected cache leaves
  // the caller's field as it was.
  if (!in.Finite()) return false;
  for (float h : read.Heights)
    if (!std::isfinite(h)) return false;
  field = std::move(read);
  return true;
}

bool ReadGroundCache(const std::string& fileName, const std::string& meshName, const TMat4& matrix, int n,
                     TGroundField& field) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes)) return false;
  return ParseGroundCache(bytes, meshName, matrix, n, field);
}

void WriteGroundCache(const std::string& fileName, const std::string& meshName, const TMat4& matrix,
                      const TGroundField& field) {
  WriteFileAtomically(fileName, GroundCacheToBytes(meshName, matrix, field));
}
