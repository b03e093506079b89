/*
 * Builds a shadow-test scene from boxes and a temporary program folder for the engine to start
 * from. A TBox puts itself in the engine quadtree when it is built. When the quadtree queues it,
 * it adds itself to the geometry renderer, which then calls SetProgramParams, BindMap and Draw on
 * it. TShadowProgramFolder writes the ini files, copies the shader folder, and deletes it all when
 * destroyed.
 */
#pragma once
// A scene of the shadow tests' own, shared with the shadows benchmark: axis-aligned boxes drawn
// with the shipped Default material, and a throw-away program folder holding the shipped
// shaders and an "Engine.ini" with the given quality keys.
#include <epoxy/gl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/EngineShaderParams.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/GraphicClasses.h"
#include "engine/render/QuadtreeScene.h"

// An axis-aligned box in world coordinates, drawn with the Default material and placed in the
// engine's quadtree.
class TBox : public IGeometry, public IQuadtreeObject {
public:
  // GraphicClassManager() and EngineQuadtree() are used without a null check, so both must exist
  // before a box is built.
  TBox(const TVec3& lo, const TVec3& hi) : lo_(lo), hi_(hi) {
    GraphicClassManager()->GetClassIndex("Default", "Default", classIndex_, typeIndex_);
    EngineQuadtree()->UpdateObject(this);
  }
  ~TBox() {
    // The check lets a box be destroyed after the quadtree is gone.
    if (EngineQuadtree()) EngineQuadtree()->RemoveObject(this);
  }
  // Returned by IsVisible, so a test can hide a box between frames without removing it from the
  // quadtree.
  bool visible = true;
  GLuint texture = 0;  // the diffuse map of the main pass

  // IGeometry
  void SetProgramParams(TRenderCase rc, TShaderProgramObject* program) override {
    TGraphicClassManager* classes = GraphicClassManager();
    // The vertices are already in world coordinates, so each object uniform of this class and
    // render case gets the identity matrix.
    for (int i = 0; i < classes->GetObjectUniformCount(rc, classIndex_, typeIndex_); ++i)
      EngineShaderParams()->SetObjectUniform(classes->GetObjectUniform(rc, classIndex_, typeIndex_, i), *program,
                                             Mat4Identity);
  }
  // Only DiffuseMap is bound, and only with a non-zero texture while enable is still true. Any
  // other case sets enable to false.
  void BindMap(TRenderCase, const std::string& mapName, bool& enable) override {
    if (enable && mapName == "DiffuseMap" && texture)
      glBindTexture(GL_TEXTURE_2D, texture);
    else
      enable = false;
  }
  void SetAsmParams(TRenderCase, TAsmShader*) override {}
  void ResetAsmParams(TRenderCase) override {}
  // The pass index is ignored: 6 faces of 4 vertices each, so GetTriangleCount reports 6 × 2 = 12.
  void Draw(int) override {
    const TVec3 &a = lo_, &b = hi_;
    // Counter-clockwise seen from outside.
    const float faces[6][4][3] = {
        {{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}},  // top
        {{a.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}},  // bottom
        {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}},  // -y
        {{a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}},  // +y
        {{a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}},  // -x
        {{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}},  // +x
    };
    // Row f is the outward normal of faces[f], so the two tables must stay in the same order.
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    glBegin(GL_QUADS);
    for (int f = 0; f < 6; ++f) {
      glNormal3fv(normals[f]);
      for (const auto& v : faces[f]) glVertex3fv(v);
    }
    glEnd();
  }
  int GetTriangleCount() override { return 12; }
  float GetSortKey() override { return 0; }
  IGeometryGroup* GetGroup() override { return nullptr; }
  int GetClassIndex() override { return classIndex_; }
  int GetPassCount() override { return 1; }
  int GetObjectTypeIndex(int) override { return typeIndex_; }

  // IQuadtreeObject
  TVec3 GetWorldCentre() const override { return Vec3Scale(Vec3Add(lo_, hi_), 0.5f); }
  // Half the diagonal: for (-1,-1,2)–(1,1,4) the centre is (0,0,3) and the radius is 0.5·√12 ≈
  // 1.73.
  float GetRadius() const override { return 0.5f * Vec3Length(Vec3Sub(hi_, lo_)); }
  bool IsVisible() const override { return visible; }
  void QueueGeometry() override { GeometryRenderer()->Add(this); }
  TSceneList* GetQuadtreeSegment() const override { return segment_; }
  void SetQuadtreeSegment(TSceneList* segment) override { segment_ = segment; }

private:
  TVec3 lo_, hi_;
  int classIndex_ = -1, typeIndex_ = -1;
  TSceneList* segment_ = nullptr;
};

class TShadowProgramFolder {
public:
  // quality: the keys of the quality section "Q" that [Shadows] UseQuality names.
  TShadowProgramFolder(const std::string& sourceRoot, int width, int height, const std::string& quality) {
    // The pid together with this counter gives a distinct folder for every instance within and
    // across processes. remove_all then clears anything left over under the same name.
    static std::atomic<int> serial{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("engine-shadows-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(folder_);
    Write("FS.ini", "[Path]\ndata\n");
    Write("user/System.ini",
          "[WindowSettings]\nWidth=" + std::to_string(width) + "\nHeight=" + std::to_string(height) + "\n");
    // The quality text is placed as the body of section [Q], which UseQuality names. An empty
    // string leaves every key at its default.
    Write("user/Engine.ini",
          "[ObjectRenderer]\nWaitVerticalBlank=0\n[GraphicClasses]\nShadersPath=data/shaders/\n"
          "GraphicClassesDefFile=GraphicClasses.xml\n[Shadows]\nUseQuality=Q\n[Q]\n" +
              quality + "\n[QuadtreeScene]\nSceneWidth=1024\nSceneOrigX=-512\nSceneOrigY=-512\nSceneHeight=64\n"
                        "SegmentsWidth=8\n");
    std::filesystem::create_directories(folder_ / "data");
    // The copy lands where ShadersPath=data/shaders/ points.
    std::filesystem::copy(sourceRoot + "/data/data/shaders", folder_ / "data" / "shaders",
                          std::filesystem::copy_options::recursive);
  }
  ~TShadowProgramFolder() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // Copying is deleted so that only one owner ever removes the folder.
  TShadowProgramFolder(const TShadowProgramFolder&) = delete;
  TShadowProgramFolder& operator=(const TShadowProgramFolder&) = delete;

  const std::filesystem::path& Path() const { return folder_; }
  // The base path a TRoot takes (with the trailing separator).
  std::string BasePath() const { return folder_.string() + "/"; }

private:
  void Write(const std::string& name, const std::string& text) {
    // Parent folders such as "user" are created first, since ofstream makes no folders.
    std::filesystem::create_directories((folder_ / name).parent_path());
    // Binary mode writes the text unchanged, and the temporary stream flushes and closes at the
    // end of the statement.
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::filesystem::path folder_;
};
