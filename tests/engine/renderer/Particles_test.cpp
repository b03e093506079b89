/*
 * Tests the particle pool against a vertex buffer held in plain memory that counts its Map and
 * Unmap calls. TTestParticles wraps the pool so a test can emit particles and read back slot
 * vertices, each inside its own BeginUpdate/EndUpdate pair. The tests cover the class lookup
 * through the recording binder and the linked list of live particles with slot reuse. They also
 * cover when Clear maps the buffer, the global registry of particle systems, the camera-distance
 * sort key and the clamped draw range.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/GeometryRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderCamera.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/engine/renderer/RecordingBinder.h"

namespace {

// Vertices in memory; counts what the pool asks of its buffer.
class TMemoryVertexBuffer : public IParticleVertexBuffer {
public:
  // Held by reference in the buffer, so the fixture can still read the counts after the buffer has
  // been moved into the pool.
  struct TCounts {
    int maps = 0, unmaps = 0;
  };
  // Storage is vertexCount times kFloatsPerVertex floats, all zero at start.
  TMemoryVertexBuffer(int vertexCount, TCounts& counts)
      : data(size_t(vertexCount) * TParticles::kFloatsPerVertex, 0.0f), counts_(counts) {}
  std::vector<float> data;
  // Each call hands out the same storage, so writes made through SlotVertices stay in data after
  // Unmap.
  float* Map() override {
    ++counts_.maps;
    return data.data();
  }
  void Unmap() override { ++counts_.unmaps; }
  void BeginDraw() override {}
  void EndDraw() override {}
  void DrawQuads(int, int) override {}

private:
  TCounts& counts_;
};

class TTestParticles : public TParticles {
public:
  // The buffer gets capacity times kVerticesPerSlot vertices, so each slot has its own block.
  TTestParticles(IGraphicClassBinder& binder, int capacity, TMemoryVertexBuffer::TCounts& counts)
      : TParticles(binder, capacity, "Spray", "Quad", "HAxis", "VAxis",
                   std::make_unique<TMemoryVertexBuffer>(capacity * kVerticesPerSlot, counts)) {}
  // Emits n particles with their vertices marked alive; returns the nodes, newest first.
  std::vector<TParticleNode*> Emit(int n) {
    std::vector<TParticleNode*> nodes;
    BeginUpdate(true);
    for (int i = 0; i < n; ++i) {
      // NewParticle returns null once every slot is taken, and the loop stops there. Emit(5) on a
      // pool of 4 therefore returns 4 nodes.
      TParticleNode* node = NewParticle();
      if (!node) break;
      float* v = SlotVertices(node->slot);
      // Float 7 of each vertex is the value SlotDead compares with kDeadMarker. Writing 1 makes
      // the slot read as not dead.
      for (int k = 0; k < kVerticesPerSlot; ++k) v[k * kFloatsPerVertex + 7] = 1.0f;
      // Inserting at the front puts the newest node at index 0, the same order that Head() walks.
      nodes.insert(nodes.begin(), node);
    }
    EndUpdate();
    return nodes;
  }
  bool SlotDead(int slot) {
    BeginUpdate(true);
    bool dead = true;
    // A slot counts as dead only when every one of its vertices carries kDeadMarker at float 7.
    for (int k = 0; k < kVerticesPerSlot; ++k) dead = dead && SlotVertices(slot)[k * kFloatsPerVertex + 7] == kDeadMarker;
    EndUpdate();
    return dead;
  }
};

std::vector<int> Slots(const TParticles& p) {
  std::vector<int> slots;
  // Follows next from Head, so the result is in list order, newest first.
  for (TParticleNode* n = p.Head(); n; n = n->next) slots.push_back(n->slot);
  return slots;
}

class ParticlesTest : public testing::Test {
protected:
  TCallLog log;
  TRecordingBinder binder{log};
  TMemoryVertexBuffer::TCounts counts;
};

TEST_F(ParticlesTest, LooksItsClassUpByNames) {
  TTestParticles p(binder, 4, counts);
  EXPECT_EQ(log, (TCallLog{"Lookup Spray/Quad"}));
  // The recording binder returns name lengths, so "Spray" gives class 5 and "Quad" gives type 4.
  // The log holds exactly one lookup, made at construction.
  EXPECT_EQ(p.GetClassIndex(), 5);
  EXPECT_EQ(p.GetObjectTypeIndex(0), 4);
  EXPECT_EQ(p.GetPassCount(), 1);
  EXPECT_EQ(p.GetGroup(), nullptr);
}

TEST_F(ParticlesTest, RemovingHeadMiddleAndLastKeepsTheListAndSlotsConsistent) {
  TTestParticles p(binder, 4, counts);
  std::vector<TParticleNode*> nodes = p.Emit(3);  // slots 2, 1, 0 from the head
  ASSERT_EQ(Slots(p), (std::vector<int>{2, 1, 0}));
  // Three live particles give 6 triangles, two per particle.
  EXPECT_EQ(p.GetTriangleCount(), 6);

  p.BeginUpdate(true);
  p.RemoveParticle(nodes[0]);  // the head: its successor becomes the head
  EXPECT_EQ(Slots(p), (std::vector<int>{1, 0}));
  EXPECT_EQ(p.Head()->prev, nullptr);
  p.RemoveParticle(nodes[2]);  // the tail
  EXPECT_EQ(Slots(p), (std::vector<int>{1}));
  EXPECT_EQ(p.Head()->next, nullptr);
  p.EndUpdate();
  // Removal writes kDeadMarker into the freed slots, which is checked once the update has ended.
  // Slot 1 is still live.
  EXPECT_TRUE(p.SlotDead(2));
  EXPECT_TRUE(p.SlotDead(0));
  EXPECT_FALSE(p.SlotDead(1));
  EXPECT_EQ(p.UsedCount(), 1);

  p.BeginUpdate(true);
  p.RemoveParticle(nodes[1]);  // the last live particle
  p.EndUpdate();
  EXPECT_EQ(p.Head(), nullptr);
  EXPECT_EQ(p.LiveCount(), 0);
  EXPECT_EQ(p.UsedCount(), 0);
  EXPECT_EQ(p.GetTriangleCount(), 0);

  // Freed slots are taken again, the last freed first.
  EXPECT_EQ(p.Emit(5).size(), 4u);
  // Slots were freed in the order 2, 0, 1, so reuse takes 1, 0 and 2, then the never-used 3. With
  // the newest at the head, the list reads {3, 2, 0, 1}.
  EXPECT_EQ(Slots(p), (std::vector<int>{3, 2, 0, 1}));
}

TEST_F(ParticlesTest, ClearMapsOnlyWhenSlotsAreUsed) {
  TTestParticles p(binder, 3, counts);
  // A pool with no used slots is cleared without mapping the buffer.
  p.Clear();
  EXPECT_EQ(counts.maps, 0);
  p.Emit(2);
  // The counts are reset so that only Clear's own calls are counted.
  counts = {};
  p.Clear();
  EXPECT_EQ(counts.maps, 1);
  EXPECT_EQ(counts.unmaps, 1);
  EXPECT_EQ(p.LiveCount(), 0);
  EXPECT_EQ(p.UsedCount(), 0);
  EXPECT_TRUE(p.SlotDead(0) && p.SlotDead(1));

  // Inside the owner's own update the mapping is left to the owner.
  p.Emit(1);
  p.BeginUpdate(true);
  // The reset comes after BeginUpdate, so its map is not counted. Clear adds no map and no unmap,
  // and the single unmap comes from EndUpdate.
  counts = {};
  p.Clear();
  EXPECT_TRUE(p.IsMapped());
  p.EndUpdate();
  EXPECT_EQ(counts.maps, 0);
  EXPECT_EQ(counts.unmaps, 1);
}

TEST_F(ParticlesTest, BindMapNeedsATexture) {
  TTestParticles p(binder, 1, counts);
  bool enable = true;
  // The pool was created without a texture, so BindMap switches enable off.
  p.BindMap(rcAboveWater, "diffuse", enable);
  EXPECT_FALSE(enable);
}

TEST_F(ParticlesTest, GlobalListQueuesItsMembersAndFreesItselfWhenEmpty) {
  TGeometryRenderer renderer(&binder);
  QueueParticleSystems();  // no list: nothing
  EXPECT_EQ(renderer.OpaqueCount() + renderer.TransparentCount(), 0);
  EXPECT_EQ(ParticleSystemCount(), 0);
  {
    TTestParticles a(binder, 2, counts), b(binder, 2, counts);
    RegisterParticleSystem(&a);
    RegisterParticleSystem(&b);
    // Registering a second time is ignored, so the count stays at 2.
    RegisterParticleSystem(&a);
    EXPECT_EQ(ParticleSystemCount(), 2);
    // Class 5 and type 4 match the "Spray"/"Quad" lookup, so both systems are queued as
    // transparent.
    binder.transparent = {{rcAboveWater, 5, 4}};
    QueueParticleSystems();
    EXPECT_EQ(renderer.TransparentCount(), 2);
    UnregisterParticleSystem(&b);
    EXPECT_EQ(ParticleSystemCount(), 1);
  }  // a leaves the list as it dies
  EXPECT_EQ(ParticleSystemCount(), 0);
  // With the renderer emptied and the registry empty, queuing adds nothing.
  renderer.Clear();
  QueueParticleSystems();
  EXPECT_EQ(renderer.TransparentCount(), 0);
}

TEST_F(ParticlesTest, SortKeyIsTheDistanceFromTheCamera) {
  TScene scene("Root");
  auto* camera = scene.CreateChild<TCamera>("cam");
  auto* node = scene.CreateChild<TSceneNode>("smoke");
  camera->SetPosition({1, 1, 1});
  node->SetPosition({4, 5, 1});
  scene.UpdateWorld(true);
  TTestParticles p(binder, 1, counts);
  EXPECT_EQ(p.GetSortKey(), 0.0f);  // no node, no camera
  p.SetNode(node);
  SetRenderCamera(camera);
  // (4, 5, 1) minus (1, 1, 1) is (3, 4, 0), whose length is 5.
  EXPECT_FLOAT_EQ(p.GetSortKey(), 5.0f);
  // The global camera and the node link are reset so later tests do not see them.
  SetRenderCamera(nullptr);
  p.SetNode(nullptr);
}

TEST_F(ParticlesTest, DrawRangeStaysInsideThePool) {
  TTestParticles p(binder, 8, counts);
  EXPECT_EQ(p.DrawFirst(), 0);
  EXPECT_EQ(p.DrawEnd(), 8);
  // An end of 20 is clamped to the capacity of 8.
  p.SetDrawRange(6, 20);
  EXPECT_EQ(p.DrawFirst(), 6);
  EXPECT_EQ(p.DrawEnd(), 8);
  p.SetDrawRange(5, 2);
  // An end of 2, below the first of 5, comes out as 5, which leaves an empty range.
  EXPECT_EQ(p.DrawEnd(), 5);
}

}  // namespace
