// The parts of the mesh that need no GL: loading, allocation, sub-mesh links.
#include <gtest/gtest.h>

#include <memory>

#include "MeshTestSupport.h"
#include "engine/render/RenderableMesh.h"
#include "platform/Exception.h"

namespace {

// vtT2T2V3 is two 2-component texture coordinates and a 3-component position, seven floats of 4
// bytes each, so VertexSize is 28 and the quad's four vertices give 112 bytes of vertex data. The
// flags value is the fixed one MakeQuad writes, so it checks that flags pass through unchanged.
TEST(RenderableMesh, LoadFromFileKeepsTheFileData) {
  TMeshTempFolder dir;
  TKvbData d = MakeQuad(vtT2T2V3, -1, -2, 3, 4);
  WriteKvb(dir.File("m.kvb"), d);
  TRenderableMesh mesh;
  mesh.LoadFromFile(dir.File("m.kvb"));
  EXPECT_EQ(mesh.VertexType(), vtT2T2V3);
  EXPECT_EQ(mesh.VertexSize(), 28);
  EXPECT_EQ(mesh.VertexCount(), 4);
  EXPECT_EQ(mesh.IndexCount(), 4);
  EXPECT_EQ(mesh.PrimitiveType(), ptQuad);
  EXPECT_EQ(mesh.Flags(), d.Flags);
  // The centre is the midpoint of the bounds: min (-1, -2, 0) and max (3, 4, 0) give (1, 1, 0).
  EXPECT_EQ(mesh.BoundsCentre(), Vec3Make(1, 1, 0));
  EXPECT_TRUE(mesh.HasLocalData());
  EXPECT_EQ(std::memcmp(mesh.VertexData(), d.Vertices.data(), d.Vertices.size()), 0);
  // Freeing drops only the CPU-side copies, so the pointers read null while the counts stay.
  mesh.FreeLocalData();
  EXPECT_FALSE(mesh.HasLocalData());
  EXPECT_EQ(mesh.VertexData(), nullptr);
  EXPECT_EQ(mesh.VertexCount(), 4);  // the counts stay for drawing
}

// The mesh is allocated with 3 vertices and 3 indices first, so the zero counts after the throw
// show that a failed load clears earlier state rather than keeping it.
TEST(RenderableMesh, FailedLoadLeavesTheMeshEmpty) {
  TMeshTempFolder dir;
  TKvbData d = MakeQuad(vtV3, 0, 0, 1, 1);
  // Index 9 points past the quad's four vertices (0..3), which the loader must refuse.
  d.Indices[3] = 9;
  WriteKvb(dir.File("bad.kvb"), d);
  TRenderableMesh mesh;
  mesh.Allocate(vtV3, ptTriangles, 3, 3);
  EXPECT_THROW(mesh.LoadFromFile(dir.File("bad.kvb")), EEngineError);
  EXPECT_EQ(mesh.VertexCount(), 0);
  EXPECT_EQ(mesh.IndexCount(), 0);
  EXPECT_FALSE(mesh.HasLocalData());
}

TEST(RenderableMesh, AllocateSizesTheLocalBlocks) {
  TRenderableMesh mesh;
  // With no indices the element count is the vertex count (10); vtT4V4 is eight floats, 32 bytes.
  mesh.Allocate(vtT4V4, ptTriangleStrip, 0, 10);
  EXPECT_EQ(mesh.VertexType(), vtT4V4);
  EXPECT_EQ(mesh.VertexSize(), 32);
  EXPECT_NE(mesh.VertexData(), nullptr);
  EXPECT_EQ(mesh.IndexData(), nullptr);
  EXPECT_EQ(mesh.ElementCount(), 10);

  // With indices, the element count follows the index count (6), not the 5 vertices.
  mesh.AllocateCustom(44, ptTriangles, 6, 5);
  EXPECT_EQ(mesh.VertexType(), vtCustom);
  EXPECT_EQ(mesh.VertexSize(), 44);
  EXPECT_NE(mesh.IndexData(), nullptr);
  EXPECT_EQ(mesh.ElementCount(), 6);
  // A custom layout has no standard set-up; this fails before any GL call.
  try {
    mesh.InitializeGL(buStaticDraw, buStaticDraw, false);
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "TRenderableMesh.InitializeGL: Unknown vertex type! ");
  }
  // vtCustom is only reachable through AllocateCustom, which takes an explicit vertex size.
  EXPECT_THROW(mesh.Allocate(vtCustom, ptTriangles, 0, 1), EEngineError);
}

// A sub-mesh adds itself to its mesh when built and removes itself when destroyed; destroying the
// mesh first clears the sub-mesh's back pointer.
TEST(RenderableMesh, SubMeshesRegisterAndOutliveTheirMesh) {
  auto mesh = std::make_unique<TRenderableMesh>();
  TRenderableSubMesh a(mesh.get(), 0, 3);
  {
    TRenderableSubMesh b(mesh.get(), 3, 3);
    EXPECT_EQ(mesh->SubMeshes().size(), 2u);
  }
  ASSERT_EQ(mesh->SubMeshes().size(), 1u);
  EXPECT_EQ(mesh->SubMeshes()[0], &a);
  mesh.reset();
  EXPECT_EQ(a.Mesh(), nullptr);
  a.Draw();  // a range without its mesh draws nothing
}

// The lookup is global state, so the test puts it back to nullptr at the end to leave -1 for later
// tests.
TEST(RenderableMesh, AttribLocationHookDefaultsToNone) {
  EXPECT_EQ(MeshAttribLocation("TSM0"), -1);
  SetMeshAttribLocationLookup([](const char* name) { return std::string(name) == "TSM0" ? 5 : -1; });
  EXPECT_EQ(MeshAttribLocation("TSM0"), 5);
  EXPECT_EQ(MeshAttribLocation("Bone1"), -1);
  SetMeshAttribLocationLookup(nullptr);
  EXPECT_EQ(MeshAttribLocation("TSM0"), -1);
}

}  // namespace
