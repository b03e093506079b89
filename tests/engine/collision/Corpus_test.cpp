// Truncated and corrupted ".phys" and ".coll" files give a clean error and leave nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "CollisionTestSupport.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "platform/Exception.h"

namespace {

std::string TempPath(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("collision_corpus_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Variants of a valid file: truncations at many lengths and single-byte corruptions.
std::vector<std::string> Variants(const std::string& bytes) {
  std::vector<std::string> out;
  const size_t n = bytes.size();
  const size_t step = std::max<size_t>(1, n / 150);
  for (size_t len = 0; len < n; len += step) out.push_back(bytes.substr(0, len));
  const char junk[] = {'\0', '<', '>', '"', 'x', '-', '9', '\xff'};
  uint32_t seed = 7;
  for (int i = 0; i < 120; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string v = bytes;
    v[(seed >> 8) % n] = junk[(seed >> 4) % sizeof(junk)];
    out.push_back(v);
  }
  return out;
}

template <class Load>
void RunCorpus(const std::string& file, const std::string& ext, Load load) {
  const std::string bytes = ReadFileBytes(CollisionData(file));
  ASSERT_FALSE(bytes.empty());
  const std::string path = TempPath("variant" + ext);
  int ok = 0, failed = 0;
  for (const std::string& v : Variants(bytes)) {
    WriteFileBytes(path, v);
    TCollisionWorld w;
    TSceneNode* node = w.AddNode({0, 0, 2});
    try {
      load(w, node, path);
      ++ok;
    } catch (const Exception&) {
      ++failed;
      EXPECT_EQ(node->GetObjectCount(), 0);
      EXPECT_TRUE(w.Solver->GetBodies().empty());
      TCollisionLayer* layer = w.Solver->GetCollisionLayer(0);
      EXPECT_TRUE(layer == nullptr || !layer->HasShapes());
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(ok, 0);
  std::filesystem::remove(path);
}

TEST(Corpus, CollisionFiles) {
  for (const char* file : {"craft.coll", "rotated.coll"}) {
    SCOPED_TRACE(file);
    RunCorpus(file, ".coll", [](TCollisionWorld&, TSceneNode* node, const std::string& path) {
      auto shape = LoadCollisionApprox(node, 0, nullptr, path);
      shape->UpdateWorldBounds();
    });
  }
}

TEST(Corpus, PhysicalObjectFiles) {
  for (const char* file : {"boat.phys", "torpedo.phys", "seaplane.phys"}) {
    SCOPED_TRACE(file);
    RunCorpus(file, ".phys", [](TCollisionWorld& w, TSceneNode* node, const std::string& path) {
      auto body = CreatePhysicalObject(node, path);
      w.Solver->Step(0.0125);  // a loaded body must survive a step
    });
  }
}

}  // namespace
