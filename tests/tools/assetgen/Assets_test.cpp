// The generated files load through the engine's own readers, and the generator makes the same
// bytes on every run.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "GeneratedData_support.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/resources/KvbFile.h"
#include "engine/resources/ModelFile.h"
#include "engine/scene/SceneNode.h"
#include "tools/assetgen/AssetGen.h"

namespace {

// A second generator run into its own folder ("again") must list the same files in the same order,
// with the same bytes in each.
TEST(AssetGenerator, TwoRunsWriteTheSameFilesByteForByte) {
  const TGeneratedData& first = TGeneratedData::Get();
  TGeneratedData second("again");
  ASSERT_EQ(first.Files(), second.Files());
  ASSERT_FALSE(first.Files().empty());
  for (const std::string& f : first.Files()) {
    const std::string a = ReadBytes(first.Path(f));
    EXPECT_FALSE(a.empty()) << f;
    EXPECT_TRUE(a == ReadBytes(second.Path(f))) << f << " differs between runs";
  }
  // No file is written twice, and nothing but the listed files is left in the tree.
  const std::set<std::string> unique(first.Files().begin(), first.Files().end());
  // A name listed twice would make the set smaller than the list.
  EXPECT_EQ(unique.size(), first.Files().size());
  size_t onDisk = 0;
  // Only regular files under data/ are counted; if the count equals the listed names, no file was
  // left there that the list lacks.
  for (const auto& e : std::filesystem::recursive_directory_iterator(first.Root() + "/data"))
    if (e.is_regular_file()) ++onDisk;
  EXPECT_EQ(onDisk, unique.size());
}

// Every model pairs a description with its mesh, and every range, node and material in it is
// one the engine can draw.
TEST(AssetGenerator, EveryModelLoadsWithItsMesh) {
  TGeneratedData& data = TGeneratedData::Get();
  const auto models = data.FilesEndingWith(".sob");
  // At least 11 models must be generated.
  ASSERT_GE(models.size(), 11u);
  // These are the only render-case names a material may use.
  const std::set<std::string> cases = {"abovewater", "refraction", "reflection", "depthmap",
                                       "shadows",    "waterclip",  "watershadow"};
  for (const std::string& name : models) {
    SCOPED_TRACE(name);
    const TModelFile model = ReadModelFile(data.Path(name));
    const TKvbData mesh = ReadKvb(ModelMeshFileName(data.Path(name)));
    ASSERT_FALSE(mesh.Indices.empty());
    EXPECT_NO_THROW(CheckModelSubMeshRanges(model, int(mesh.Indices.size())));
    // The empty name stands for the top node itself, so sub-meshes hung on it pass the node check.
    std::set<std::string> nodes = {""};
    std::vector<const TModelNode*> stack;
    for (const TModelNode& n : model.TopNode.Nodes) stack.push_back(&n);
    // Depth-first walk of the node tree; insert reports false for a name already seen, which flags
    // a duplicate.
    while (!stack.empty()) {
      const TModelNode* n = stack.back();
      stack.pop_back();
      EXPECT_TRUE(nodes.insert(n->Name).second) << "node " << n->Name << " twice";
      for (const TModelNode& c : n->Children) stack.push_back(&c);
    }
    ASSERT_FALSE(model.Lods.empty());
    int drawn = 0;
    for (const TModelLod& lod : model.Lods)
      for (const TModelSubMesh& s : lod.SubMeshes) {
        // A range must hold at least one index and a whole number of triangles: Start 0, Stop 6 is
        // two triangles, Stop 7 fails.
        EXPECT_LT(s.Start, s.Stop) << s.Name;
        EXPECT_EQ((s.Stop - s.Start) % 3, 0) << s.Name;
        EXPECT_TRUE(nodes.count(s.NodeName)) << s.Name << " on unknown node " << s.NodeName;
        EXPECT_EQ(s.Material.ClassName, "Default");
        EXPECT_TRUE(s.Material.ObjTypeName == "Diffuse" || s.Material.ObjTypeName == "AlphaTested" ||
                    s.Material.ObjTypeName == "Skinned" || s.Material.ObjTypeName == "Sky" ||
                    s.Material.ObjTypeName == "Arrow" || s.Material.ObjTypeName == "HudArrow")
            << s.Material.ObjTypeName;
        for (const TModelRenderCase& c : s.Material.RenderCases) {
          EXPECT_TRUE(cases.count(c.Name)) << c.Name;
          // Counts every main-pass case over all sub-meshes; a model needs at least one to be
          // seen.
          if (c.Name == "abovewater") ++drawn;
          // The craft's skin slots add a normal-and-specular map the program fills.
          for (const TModelMap& m : c.Maps)
            EXPECT_TRUE(m.Name == "DiffuseMap" || (m.Name == "NormalAndSpecularMap" && !m.AutoLoad)) << m.Name;
        }
        // The sub-mesh's box holds every vertex it draws.
        const int size = VertexTypeSize(mesh.VertexType);
        // The position is the vertex's last 12 bytes (three floats): in a 32-byte T2N3V3 vertex it
        // starts at byte 20.
        const int positionOffset = size - 12;
        for (int32_t i = s.Start; i < s.Stop; ++i) {
          float p[3];
          // Each drawn index picks its vertex at index x stride, and the position is copied out
          // byte-wise.
          std::memcpy(p, mesh.Vertices.data() + size_t(mesh.Indices[size_t(i)]) * size_t(size) + positionOffset, 12);
          ASSERT_TRUE(p[0] >= s.Mins.x && p[0] <= s.Maxs.x && p[1] >= s.Mins.y && p[1] <= s.Maxs.y &&
                      p[2] >= s.Mins.z && p[2] <= s.Maxs.z)
              << s.Name << " vertex outside its box";
        }
      }
    EXPECT_GT(drawn, 0) << "nothing drawn in the main pass";
  }
}

TEST(AssetGenerator, CraftAndRiderCarryWhatTheGameMoves) {
  TGeneratedData& data = TGeneratedData::Get();
  const TModelFile craft = ReadModelFile(data.Path("models/craft/craft.sob"));
  std::set<std::string> nodes;
  std::vector<const TModelNode*> open;
  for (const TModelNode& n : craft.TopNode.Nodes) open.push_back(&n);
  // Same depth-first walk as above; the set must then equal exactly these seven names.
  while (!open.empty()) {
    const TModelNode* n = open.back();
    open.pop_back();
    nodes.insert(n->Name);
    for (const TModelNode& c : n->Children) open.push_back(&c);
  }
  EXPECT_EQ(nodes, (std::set<std::string>{"tmhandlebars", "tmlhandle", "tmrhandle", "tmlfoot", "tmrfoot", "tmseat",
                                          "tmjet"}));
  // The hull's skin is the program's to set: declared, not loaded.
  const TModelSubMesh& hull = craft.Lods.at(0).SubMeshes.at(0);
  EXPECT_EQ(hull.Name, "hull");
  ASSERT_FALSE(hull.Material.RenderCases.empty());
  for (const TModelRenderCase& c : hull.Material.RenderCases) {
    // Every render case declares two maps, neither auto-loaded, each with a file name, the second
    // being the normal-and-specular map.
    ASSERT_EQ(c.Maps.size(), 2u);
    for (const auto& map : c.Maps) {
      EXPECT_FALSE(map.AutoLoad);
      EXPECT_FALSE(map.Filename.empty());
    }
    EXPECT_EQ(c.Maps[1].Name, "NormalAndSpecularMap");
  }

  const TModelFile rider = ReadModelFile(data.Path("passenger9.sob"));
  const TKvbData mesh = ReadKvb(ModelMeshFileName(data.Path("passenger9.sob")));
  // The rider's mesh must use the layout whose bone data the loop below reads.
  ASSERT_EQ(mesh.VertexType, vtTangentSpaceMatrixT2BV3);
  std::set<int> ids;
  std::vector<const TModelBone*> stack;
  for (const TModelBone& b : rider.Bones) stack.push_back(&b);
  // Walk of the bone tree; a repeated ID fails the insert.
  while (!stack.empty()) {
    const TModelBone* b = stack.back();
    stack.pop_back();
    EXPECT_TRUE(ids.insert(b->ID).second) << "bone ID " << b->ID << " twice";
    for (const TModelBone& c : b->Children) stack.push_back(&c);
  }
  // Fifteen distinct IDs running from 0 to 14 leave no gap.
  EXPECT_EQ(ids.size(), 15u);
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(*ids.rbegin(), 14);
  std::set<std::string> markers;
  for (const TModelNode& n : rider.TopNode.Nodes) markers.insert(n.Name);
  EXPECT_EQ(markers, (std::set<std::string>{"plhand", "prhand", "pseat", "plfoot", "prfoot"}));
  // Every vertex names bones of the tree, with a weight in 0..1.
  const int size = VertexTypeSize(vtTangentSpaceMatrixT2BV3);
  std::set<int> used;
  for (int32_t v = 0; v < mesh.VertexCount; ++v) {
    float bones[3];
    // At byte 44 each vertex holds two bone IDs stored as floats and a weight; int() turns the IDs
    // back into keys of the tree.
    std::memcpy(bones, mesh.Vertices.data() + size_t(v) * size_t(size) + 44, 12);
    ASSERT_TRUE(ids.count(int(bones[0])) && ids.count(int(bones[1])));
    ASSERT_TRUE(bones[2] >= 0.0f && bones[2] <= 1.0f);
    used.insert(int(bones[0]));
  }
  // Each bone is the first bone of at least one vertex.
  EXPECT_EQ(used, ids);
}

TEST(AssetGenerator, EveryShapeAndBodyLoads) {
  TGeneratedData& data = TGeneratedData::Get();
  TPhysicsSolver solver;
  TScene scene("Root");
  const auto shapes = data.FilesEndingWith(".coll");
  const auto bodies = data.FilesEndingWith(".phys");
  // Four collision shapes and two physical bodies are generated.
  EXPECT_EQ(shapes.size(), 4u);
  EXPECT_EQ(bodies.size(), 2u);
  for (const std::string& name : shapes) {
    SCOPED_TRACE(name);
    TSceneNode* node = scene.CreateChild<TSceneNode>(name);
    auto shape = LoadCollisionApprox(node, 0, nullptr, data.Path(name));
    EXPECT_GT(shape->BoundRadius, 0.0f);
  }
  for (const std::string& name : bodies) {
    SCOPED_TRACE(name);
    TSceneNode* node = scene.CreateChild<TSceneNode>(name);
    auto body = CreatePhysicalObject(node, data.Path(name));
    // Each body has exactly one buoy and a hull of positive volume.
    EXPECT_EQ(body->BuoyCount, 1);
    EXPECT_GT(body->HullVolume, 0.0f);
  }
  // The craft's shape meets the ground through its hardpoints.
  TSceneNode* node = scene.CreateChild<TSceneNode>("craft");
  auto craft = LoadCollisionApprox(node, 0, nullptr, data.Path("models/craft/craft.coll"));
  EXPECT_TRUE(craft->GetGroundCollision());
  EXPECT_GE(craft->GetHardpointCount(), 4);
  // The craft's shape is released before the scene frees the node it was loaded on.
  craft.reset();
  scene.FreeChildren();
}

}  // namespace
