#pragma once
// Small KVB meshes for the mesh tests, and a temporary folder for their files.
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/resources/KvbFile.h"

// A quad from (x0, y0) to (x1, y1) at depth z in any vertex layout: positions at the layout's
// offset (w = 1 for 4-component positions), colour arrays set to colour, every other component
// 0.25. Quads draw as QUAD (four vertices, indices 0-3) unless strip is set.
inline TKvbData MakeQuad(TVertexType type, float x0, float y0, float x1, float y1, float z = 0.0f,
                         const float colour[4] = nullptr) {
  TKvbData d;
  d.VertexType = type;
  d.PrimitiveType = ptQuad;
  d.BoundsMin = {x0, y0, z};
  d.BoundsMax = {x1, y1, z};
  d.Flags = 0x5A5A0001u;
  const int size = VertexTypeSize(type);
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  d.VertexCount = 4;
  d.Vertices.resize(static_cast<size_t>(4 * size));
  for (int v = 0; v < 4; ++v) {
    uint8_t* vertex = d.Vertices.data() + v * size;
    for (const TVertexArray& a : VertexTypeLayout(type)) {
      float values[4] = {0.25f, 0.25f, 0.25f, 0.25f};
      if (a.Kind == TVertexArrayKind::Position) {
        values[0] = corners[v][0];
        values[1] = corners[v][1];
        values[2] = z;
        values[3] = 1.0f;
      } else if (a.Kind == TVertexArrayKind::Color && colour != nullptr) {
        std::memcpy(values, colour, sizeof(values));
      }
      std::memcpy(vertex + a.Offset, values, static_cast<size_t>(a.Components) * 4);
    }
  }
  d.Indices = {0, 1, 2, 3};
  return d;
}

// Every vertex type a file can name.
inline std::vector<TVertexType> FileVertexTypes() {
  std::vector<TVertexType> types;
  for (int t = 1; t < kVertexTypeCount; ++t)
    if (*VertexTypeName(static_cast<TVertexType>(t)) != 0) types.push_back(static_cast<TVertexType>(t));
  return types;
}

// A fresh folder per fixture, removed afterwards.
class TMeshTempFolder {
public:
  TMeshTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "meshes_test_XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
  }
  ~TMeshTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};
