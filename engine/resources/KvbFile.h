#pragma once
// KVB mesh files: one block of vertices and, optionally, one block of 32-bit indices. Reading
// and writing are plain data work without GL, so the renderer's mesh, the tests and the data
// generator share them.
//
// Layout (little-endian, no padding; strings are ASCII ended by one zero byte):
//   "KORA_VELMINDOR" + 0          magic
//   uint32                        version, 101
//   3 x float32, 3 x float32      bounding-box minimum and maximum
//   uint32                        flags (kept with the mesh, interpreted by nothing)
//   string                        vertex type name (VertexTypeName)
//   uint32 V, V x size bytes      vertices in the layout of the vertex type
//   string                        primitive type name (PrimitiveTypeName)
//   uint32 I, I x uint32          indices; I = 0 means draws address vertices directly
// Bytes after the indices are ignored.
//
// A bad file never yields data that could make the GPU read past a buffer: strings are capped
// at KvbMaxNameLength bytes, counts must fit in the rest of the file and in a signed 32-bit
// byte size, and every index must be below the vertex count. Those checks, a short file and a
// file that cannot be opened raise EEngineError naming the file. The magic, version and type
// names fail with the messages the rest of the engine knows, the file's name in front
// ("<file>: KVB file: unknown file header", "<file>: KVB file: bad file version: <n>", and the
// StrTo* messages below, their class kept).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

// Vertex layouts. Every component is a 32-bit float and the position comes last.
enum TVertexType : uint8_t {
  vtCustom = 0,                     // the caller's own size and set-up routine
  vtT2N3V3 = 1,                     // tex 0, normal 8, position 20 (32 bytes)
  vtT2T2N3V3 = 2,                   // tex0 0, tex1 8, normal 16, position 28 (40)
  vtT2C4V3 = 3,                     // tex 0, colour RGBA 8, position 24 (36)
  vtV3 = 4,                         // position 0 (12)
  vtT2V3 = 5,                       // tex 0, position 8 (20)
  vtT2T2V3 = 6,                     // tex0 0, tex1 8, position 16 (28)
  vtTangentSpaceMatrixT2V3 = 7,     // TSM0-2 0/12/24, tex 36, position 44 (56)
  vtV4 = 8,                         // position (4) 0 (16)
  vtT4V4 = 9,                       // tex0 (4) 0, position (4) 16 (32); built in code only
  vtTangentSpaceMatrixT2T2V3 = 10,  // TSM0-2, tex0 36, tex1 44, position 52 (64)
  vtTangentSpaceMatrixT2BV3 = 11,   // TSM0-2, tex0 36, Bone1 44, Bone2 48, Bone1Weight 52, position 56 (68)
};
inline constexpr int kVertexTypeCount = 12;

enum TPrimitiveType : uint8_t {
  ptTriangles = 0,
  ptTriangleStrip = 1,
  ptQuad = 2,
};
inline constexpr int kPrimitiveTypeCount = 3;

// What one array of a vertex layout feeds.
enum class TVertexArrayKind : uint8_t {
  TexCoord,  // texture coordinates of Unit
  Color,
  Normal,
  Generic,  // a generic attribute located by Name in the shader program in use
  Position,
};

struct TVertexArray {
  TVertexArrayKind Kind;
  int Components;
  int Offset;                  // bytes from the start of the vertex
  int Unit = 0;                // texture unit of a TexCoord array
  const char* Name = nullptr;  // attribute name of a Generic array
};

// Bytes per vertex: -1 for vtCustom and for codes outside 0-11.
int VertexTypeSize(int type);
// The arrays of a vertex type in layout order (empty for vtCustom and invalid codes).
const std::vector<TVertexArray>& VertexTypeLayout(int type);
// The name written in files; "" for the types files cannot hold (vtCustom, vtT4V4).
const char* VertexTypeName(TVertexType type);
const char* PrimitiveTypeName(TPrimitiveType type);
// Exact, case-sensitive look-ups of the file names. An unknown name raises Exception
// "StrToVertexType: Unknown vertex type: <name>" / "StrToPrimitiveType: Unknown primitive
// type: <name>", the name escaped (EscapedText).
TVertexType StrToVertexType(std::string_view name);
TPrimitiveType StrToPrimitiveType(std::string_view name);

inline constexpr char kKvbMagic[] = "KORA_VELMINDOR";
inline constexpr uint32_t kKvbVersion = 101;
// Longest string a KVB file may hold, its zero not counted.
inline constexpr int KvbMaxNameLength = 64;

// The content of one file.
struct TKvbData {
  TVec3 BoundsMin, BoundsMax;
  uint32_t Flags = 0;
  TVertexType VertexType = vtV3;
  int32_t VertexCount = 0;
  std::vector<uint8_t> Vertices;  // VertexCount * VertexTypeSize(VertexType) bytes
  TPrimitiveType PrimitiveType = ptTriangles;
  std::vector<uint32_t> Indices;  // empty: no index list

  TVec3 BoundsCentre() const;
};

// Reads a file. fileName is used as given (no search-path lookup).
TKvbData ReadKvb(const std::string& fileName);
// Parses the bytes of a file; fileName only names the file in messages.
TKvbData ParseKvb(std::string_view bytes, const std::string& fileName);

// The bytes of a file for data. Raises EEngineError when the data cannot be written as a valid
// file (a type without a file name, a vertex block of the wrong size); indices are written as
// given, so tests can make files that the reader must reject.
std::string KvbToBytes(const TKvbData& data);
// Writes the file through a temporary file renamed into place.
void WriteKvb(const std::string& fileName, const TKvbData& data);
