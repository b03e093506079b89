// Truncated and corrupted ".phys" and ".coll" files give a clean error naming the file and leave
// nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>

#include "CollisionTestSupport.h"
#include "engine/physics/PhysicalObjectFile.h"
#include "platform/Exception.h"

namespace {

// A folder of the test's own under the temporary folder, removed with its files at the end.
class TCorpusFolder {
public:
  // The folder name carries the process id, so two test processes running at once write to
  // different folders; create_directories does not fail if the folder already exists.
  TCorpusFolder()
      : dir_(std::filesystem::temp_directory_path() / ("collision_corpus_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  // remove_all deletes the folder and every variant written into it when the object leaves scope,
  // including when an ASSERT returns early from the test.
  ~TCorpusFolder() { std::filesystem::remove_all(dir_); }
  // Only joins the name onto the folder; RunCorpus keeps one path and overwrites the same file for
  // every variant.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
  std::filesystem::path dir_;
};

// Variants of a valid file: truncations at many lengths and single-byte corruptions.
std::vector<std::string> Variants(const std::string& bytes) {
  std::vector<std::string> out;
  const size_t n = bytes.size();
  // One prefix is taken every step bytes, so there are about 150 truncations at most: a 3000-byte
  // file gives step 20 and lengths 0, 20, …, 2980, while a 100-byte file gives step 1 and all
  // lengths 0..99.
  const size_t step = std::max<size_t>(1, n / 150);
  // Lengths stop below n, so every prefix is shorter than the valid file, and the first is the
  // empty file.
  for (size_t len = 0; len < n; len += step) out.push_back(bytes.substr(0, len));
  const char junk[] = {'\0', '<', '>', '"', 'x', '-', '9', '\xff'};
  uint32_t seed = 7;
  for (int i = 0; i < 120; ++i) {
    // A fixed seed and a fixed linear congruential step make the 120 corruptions the same on every
    // run; the unsigned arithmetic wraps modulo 2^32.
    seed = seed * 1103515245u + 12345u;
    std::string v = bytes;
    // Different bit ranges of the seed choose the position and the replacement byte; n is never
    // zero here because RunCorpus asserts a non-empty file first, and a pick may equal the byte
    // already there.
    v[(seed >> 8) % n] = junk[(seed >> 4) % sizeof(junk)];
    out.push_back(v);
  }
  return out;
}

// load receives the world, the top-level node and the variant's path, and must throw an Exception
// for a variant it cannot accept.
template <class Load>
void RunCorpus(const std::string& file, const std::string& ext, Load load) {
  const std::string bytes = ReadFileBytes(CollisionData(file));
  ASSERT_FALSE(bytes.empty());
  const TCorpusFolder folder;
  const std::string path = folder.Path("variant" + ext);
  int ok = 0, failed = 0;
  for (const std::string& v : Variants(bytes)) {
    WriteFileBytes(path, v);
    // A fresh world per variant keeps a body or shape left over from one variant from affecting
    // the next.
    TCollisionWorld w;
    TSceneNode* node = w.AddNode({0, 0, 2});
    try {
      load(w, node, path);
      ++ok;
    } catch (const Exception& e) {
      ++failed;
      // A refused load must name the file and must leave nothing behind: no object on the node, no
      // body in the solver, and layer 0 absent or holding no shapes.
      EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
      EXPECT_EQ(node->GetObjectCount(), 0);
      EXPECT_TRUE(w.Solver->GetBodies().empty());
      TCollisionLayer* layer = w.Solver->GetCollisionLayer(0);
      EXPECT_TRUE(layer == nullptr || !layer->HasShapes());
    }
  }
  // Both counts must be positive, so the variants really reach both paths: some still load (for
  // example a corruption that lands on a harmless byte) and some are refused.
  EXPECT_GT(failed, 0);
  EXPECT_GT(ok, 0);
}

TEST(Corpus, CollisionFiles) {
  for (const char* file : {"craft.coll", "rotated.coll"}) {
    SCOPED_TRACE(file);
    RunCorpus(file, ".coll", [](TCollisionWorld&, TSceneNode* node, const std::string& path) {
      auto shape = LoadCollisionApprox(node, 0, nullptr, path);
      // A loaded shape must also survive a bounds update, so a shape that loaded with bad numbers
      // is still exercised.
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

// ---- Numeric extremes: every number of a valid file, one at a time, replaced ----------------

bool IsFinite(const TVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool FiniteState(const TRigidBody& b) {
  const TMat4& m = b.GetNode()->GetLocalMatrixRef();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m[r][c])) return false;
  // Sixteen entries of the node's local matrix plus both velocities must all be finite; any NaN or
  // infinity fails.
  return IsFinite(b.Velocity) && IsFinite(b.AngularVelocity);
}

// Each variant either is refused at load with an error naming the file, or loads and then
// steps with finite state, in contact with scenery, without any error.
template <class Load>
void RunNumericExtremes(const std::string& file, const std::string& ext, Load load) {
  const std::string bytes = ReadFileBytes(CollisionData(file));
  ASSERT_FALSE(bytes.empty());
  const TCorpusFolder folder;
  const std::string path = folder.Path("extreme" + ext);
  // An attribute value or an element's text that is a number.
  const std::regex number(R"re((="|>)(-?[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?)("|<))re");
  int values = 0, refused = 0;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), number); it != std::sregex_iterator(); ++it) {
    ++values;
    // Only group 2 is replaced, so the quotes and angle brackets around the number stay in place.
    const size_t at = size_t(it->position(2));
    const size_t length = size_t(it->length(2));
    // Each number found is tried with four replacements, so a file with V numbers gives 4V
    // variants.
    for (const char* replacement : {"0", "-1", "1e30", "NaN"}) {
      std::string variant = bytes;
      variant.replace(at, length, replacement);
      // The trace shows up to 60 bytes before the number, then the replacement in brackets; for at
      // ≤ 60 it shows everything from the file's start.
      SCOPED_TRACE(std::to_string(at) + ": " + bytes.substr(at > 60 ? at - 60 : 0, std::min<size_t>(at, 60)) + "[" +
                   replacement + "]");
      WriteFileBytes(path, variant);
      TCollisionWorld w;
      // The ground at -0.6 and the box shape on a node at z -0.3 give the loaded body, placed at z
      // 0.1, scenery to fall onto and touch.
      TFlatGround ground(-0.6f);
      auto scenery = LoadCollisionApprox(w.AddNode({0, 0, -0.3f}), 0, nullptr, CollisionData("box.coll"));
      try {
        load(w, path);
      } catch (const Exception& e) {
        ++refused;
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        continue;
      }
      // Once loaded, a variant must not throw during any of ten steps; a throw here counts as a
      // test failure, not as a refusal.
      try {
        for (int i = 0; i < 10; ++i) w.Solver->Step(0.0125);
      } catch (const Exception& e) {
        ADD_FAILURE() << "a loaded file broke a step: " << e.what();
        continue;
      }
      for (const auto& body : w.Bodies) EXPECT_TRUE(FiniteState(*body));
    }
  }
  // More than five numbers must have matched, so the expression really found the file's values.
  EXPECT_GT(values, 5);
  EXPECT_GT(refused, 0);
}

// The refusal names the file, the element (and attribute) and the value.
TEST(Corpus, PhysicalValuesOutOfRangeAreRefusedByName) {
  struct Case {
    const char* file;
    const char* find;
    const char* replace;
    const char* where;
    const char* what;
  };
  // The inertia case makes one block of the tensor [[50,100],[100,150]]. Its determinant is 50·150
  // − 100·100 = −2500, below zero, so every entry stays positive but the matrix as a whole is
  // refused.
  const Case cases[] = {
      {"craft.coll", "<ReflectionFactor>0.2<", "<ReflectionFactor>-3<",
       "element \"CollisionApproximation/ReflectionFactor\"", "-3 must be within 0..1"},
      {"craft.coll", "<FrictionFactor>0.4<", "<FrictionFactor>-0.5<",
       "element \"CollisionApproximation/FrictionFactor\"", "-0.5 must be 0 or more"},
      {"rotated.coll", "Sphere Radius=\"0.5\"", "Sphere Radius=\"-2\"",
       "element \"CollisionApproximation/Sphere\", attribute \"Radius\"", "-2 must be 0 or more"},
      {"boat.phys", "<Mass>300<", "<Mass>-400<", "element \"PhysicalObject/Boat/Mass\"",
       "-400 must be greater than 0"},
      {"boat.phys", "<Vect1 X=\"0\" Y=\"150\"", "<Vect1 X=\"0\" Y=\"0\"",
       "element \"PhysicalObject/Boat/InertiaTensor/Vect1\", attribute \"Y\"", "0 must be greater than 0"},
      {"boat.phys", "<Vect0 X=\"50\" Y=\"0\" Z=\"0\"/>\n      <Vect1 X=\"0\"",
       "<Vect0 X=\"50\" Y=\"100\" Z=\"0\"/>\n      <Vect1 X=\"100\"", "element \"PhysicalObject/Boat/InertiaTensor\"",
       "not positive definite"},
      {"buoyobject.phys", "<WaterAngularDamping X=\"0.9\"", "<WaterAngularDamping X=\"1.5\"",
       "element \"PhysicalObject/BuoyObject/WaterAngularDamping\", attribute \"X\"", "1.5 must be within 0..1"},
      {"boat.phys", "MaxAngle=\"30\"", "MaxAngle=\"-30\"", "element \"PhysicalObject/Boat/Rudder\", attribute \"MaxAngle\"",
       "-30 must be 0 or more"},
  };
  const TCorpusFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replace);
    std::string bytes = ReadFileBytes(CollisionData(c.file));
    // The ASSERT stops the test when the data file no longer contains the text, so a case cannot
    // pass without its change being made.
    const size_t at = bytes.find(c.find);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, std::string(c.find).size(), c.replace);
    // The copy keeps the data file's name and extension; the extension picks the loader below.
    const std::string path = folder.Path(c.file);
    WriteFileBytes(path, bytes);
    TCollisionWorld w;
    TSceneNode* node = w.AddNode({});
    try {
      if (std::string(c.file).ends_with(".coll"))
        LoadCollisionApprox(node, 0, nullptr, path);
      else
        CreatePhysicalObject(node, path);
      ADD_FAILURE() << "loaded";
    } catch (const EEngineError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_NE(message.find(c.where), std::string::npos) << message;
      EXPECT_NE(message.find(c.what), std::string::npos) << message;
    }
    // Checked whether or not the load threw, so a refusal that leaves an object or a body behind
    // still fails.
    EXPECT_EQ(node->GetObjectCount(), 0);
    EXPECT_TRUE(w.Solver->GetBodies().empty());
  }
}

TEST(Corpus, CollisionFileNumericExtremes) {
  for (const char* file : {"craft.coll", "rotated.coll", "box.coll"}) {
    SCOPED_TRACE(file);
    RunNumericExtremes(file, ".coll", [](TCollisionWorld& w, const std::string& path) {
      // AddBody with mass 2 gives an inertia diagonal of 0.2, and the loaded shape on the body's
      // node moves with it.
      TFallingBody* body = w.AddBody({0.2f, 0.1f, 0.1f}, 2.0f);
      w.Shapes.push_back(LoadCollisionApprox(body->GetNode(), 0, body, path));
    });
  }
}

TEST(Corpus, PhysicalObjectFileNumericExtremes) {
  for (const char* file :
       {"buoyobject.phys", "boat.phys", "rocket.phys", "torpedo.phys", "balloon.phys", "seaplane.phys"}) {
    SCOPED_TRACE(file);
    RunNumericExtremes(file, ".phys", [](TCollisionWorld& w, const std::string& path) {
      auto body = CreatePhysicalObject(w.AddNode({0.2f, 0.1f, 0.1f}), path);
      // The raw pointer is taken before the move, because body is empty afterwards.
      TRigidBody* raw = body.get();
      // Moving the body into w.Bodies lets RunNumericExtremes check its state after the steps, and
      // gives it craft.coll so it collides with the scenery.
      w.Bodies.push_back(std::move(body));
      w.Shapes.push_back(LoadCollisionApprox(raw->GetNode(), 0, raw, CollisionData("craft.coll")));
    });
  }
}

}  // namespace
