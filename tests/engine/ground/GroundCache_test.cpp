// The cache of the height field without GL: which files are taken, how damaged ones are refused,
// and builds that never need to draw (a valid cache, a flat mesh).
#include <cmath>

#include "../../support/CorpusVariants.h"
#include "GroundTestSupport.h"
#include "platform/Exception.h"

namespace {

TMat4 Placement() {
  TMat4 m = Mat4CreateRotation({0, 0, 1}, 0.3f);
  m.SetTranslation({12.5f, -3.25f, 0.75f});
  return m;
}

TGroundField SmallField() {
  TGroundField f = MakeField(8, [](int i, int j) { return float(i) - 0.5f * float(j); }, -3.5f, 7.0f);
  f.Min = {-20, -30, -3.5f};
  f.Max = {20, 10, 7};
  f.SizeX = 40;
  f.SizeY = 40;
  return f;
}

// The file is laid out as the mesh name with its closing zero (11 bytes here), 16 matrix floats
// (64), the size as int32 (4), 8 further bytes, the Min and Max corners (24), then N * N height
// floats; the offsets below read fields straight from those positions.
TEST(GroundCache, LayoutOfTheFile) {
  const TGroundField f = SmallField();
  const std::string bytes = GroundCacheToBytes("island.kvb", Placement(), f);
  ASSERT_EQ(bytes.size(), 11 + 64 + 4 + 8 + 24 + 64 * 4u);
  EXPECT_EQ(bytes.substr(0, 11), std::string("island.kvb\0", 11));
  float m30;
  std::memcpy(&m30, bytes.data() + 11 + 12 * 4, 4);
  // Byte 48 of the matrix is the 13th float, so translation x lands there only when the matrix is
  // stored row after row.
  EXPECT_EQ(m30, 12.5f);  // row 3, column 0: row by row
  int32_t n;
  std::memcpy(&n, bytes.data() + 11 + 64, 4);
  EXPECT_EQ(n, 8);
  float minY, last;
  std::memcpy(&minY, bytes.data() + 11 + 64 + 4 + 8 + 4, 4);
  EXPECT_EQ(minY, -30.0f);
  std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
  // With index i + j * N and N = 8, sample (7, 7) is 7 + 7 * 8 = 63, the last of the 64 heights.
  EXPECT_EQ(last, f.Heights[63]);  // index i + j * N: (7, 7) last
}

// Every part of the key is compared exactly: the name with its letter case, each matrix float down
// to one ulp, and the size whether larger or smaller.
TEST(GroundCache, ValidOnlyForTheSameNameMatrixAndSize) {
  const TGroundField f = SmallField();
  const TMat4 m = Placement();
  const std::string bytes = GroundCacheToBytes("island.kvb", m, f);
  TMat4 nudged = m;
  nudged[1][2] = std::nextafter(nudged[1][2], 1.0f);
  struct Case {
    const char* what;
    std::string name;
    TMat4 matrix;
    int n;
    bool valid;
  } cases[] = {
      {"same", "island.kvb", m, 8, true},
      {"other name", "beach.kvb", m, 8, false},
      {"letter case", "Island.kvb", m, 8, false},
      {"matrix one ulp off", "island.kvb", nudged, 8, false},
      {"identity", "island.kvb", Mat4Identity, 8, false},
      {"other size", "island.kvb", m, 16, false},
      {"smaller size", "island.kvb", m, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGroundField read;
    // A Size of -1 marks the output, so a refused parse can be shown to leave the field untouched.
    read.Size = -1;
    EXPECT_EQ(ParseGroundCache(bytes, c.name, c.matrix, c.n, read), c.valid);
    if (c.valid) {
      EXPECT_EQ(read.Size, 8);
      EXPECT_EQ(read.Heights, f.Heights);
      EXPECT_EQ(read.Min, f.Min);
      EXPECT_EQ(read.Max, f.Max);
      EXPECT_EQ(read.SizeX, 40.0f);
    } else {
      EXPECT_EQ(read.Size, -1) << "untouched";
    }
  }
}

// The byte length must match exactly, names need their zero within GroundCacheMaxNameLength, and
// heights and corners must be finite.
TEST(GroundCache, DamagedFilesAreStale) {
  const TGroundField f = SmallField();
  const TMat4 m = Placement();
  const std::string good = GroundCacheToBytes("island.kvb", m, f);
  TGroundField read;
  ASSERT_TRUE(ParseGroundCache(good, "island.kvb", m, 8, read));

  std::string nanHeight = good;
  const float nan = std::nanf("");
  // Overwrites the second-to-last height, size - 8 being the start of that float.
  std::memcpy(nanHeight.data() + nanHeight.size() - 8, &nan, 4);
  std::string infMin = good;
  const float inf = INFINITY;
  // Overwrites Min.x, the first float after the name, matrix, size and the 8 further bytes.
  std::memcpy(infMin.data() + 11 + 64 + 4 + 8, &inf, 4);
  // A name as long as a cache may hold is still read; one longer has no zero where it may be.
  const std::string longest(GroundCacheMaxNameLength, 'a');
  const std::string tooLong(GroundCacheMaxNameLength + 1, 'a');
  struct Case {
    const char* what;
    std::string bytes;
    std::string name;
    bool valid;
  } cases[] = {
      {"one byte more", good + '\0', "island.kvb", false},
      {"one byte less", good.substr(0, good.size() - 1), "island.kvb", false},
      {"empty", "", "island.kvb", false},
      {"no name end", std::string(400, 'x'), std::string(400, 'x').substr(0, 300), false},
      {"NaN height", nanHeight, "island.kvb", false},
      {"infinite corner", infMin, "island.kvb", false},
      {"longest name", GroundCacheToBytes(longest, m, f), longest, true},
      {"too long a name", GroundCacheToBytes(tooLong, m, f), tooLong, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseGroundCache(c.bytes, c.name, m, 8, read), c.valid);
  }
}

// Truncated copies must all be refused, since the length check alone rejects them. Corrupted
// copies use the given byte set with seed 7, and some must still parse. Any that is taken must
// give a full 8 x 8 field of finite heights.
TEST(GroundCache, CorpusOfTruncatedAndCorruptedFiles) {
  const TGroundField f = SmallField();
  const TMat4 m = Placement();
  const std::string good = GroundCacheToBytes("island.kvb", m, f);
  int taken = 0, refused = 0;
  auto check = [&](const std::string& bytes) {
    TGroundField read;
    if (!ParseGroundCache(bytes, "island.kvb", m, 8, read)) {
      ++refused;
      return;
    }
    ++taken;
    ASSERT_EQ(read.Size, 8);
    ASSERT_EQ(read.Heights.size(), 64u);
    for (float h : read.Heights) ASSERT_TRUE(std::isfinite(h));
  };
  for (const std::string& v : TruncatedVariants(good)) check(v);
  EXPECT_EQ(taken, 0) << "every truncated copy is stale";
  for (const std::string& v : CorruptedVariants(good, 400, 7u, "\xff\x7f\x00Z")) check(v);
  EXPECT_GT(taken, 0) << "a changed height is still a height";
  EXPECT_GT(refused, 0);
}

// Only the file name of the mesh path is matched against the stored name, so the cache works after
// a move and with no mesh on disk.
TEST(GroundCache, ValidCacheIsTakenFromAnyFolderWithoutTheMesh) {
  TTempFolder here, there;
  const TGroundField f = SmallField();
  WriteGroundCache(here.File("ground.bin"), "island.kvb", Placement(), f);
  std::filesystem::rename(here.File("ground.bin"), there.File("moved.bin"));

  TGroundCollision ground;
  // The mesh does not exist and nothing can draw here: only the cache can give the field.
  ground.BuildHeightField(there.File("moved.bin"), "/nowhere/at/all/island.kvb", 8, Placement());
  EXPECT_TRUE(ground.LastBuildFromCache());
  EXPECT_EQ(ground.Size, 8);
  EXPECT_EQ(ground.Heights, f.Heights);
  EXPECT_EQ(ground.Min, f.Min);
  EXPECT_EQ(ground.Max, f.Max);
  // Between samples (2, 3) and (3, 3), whose centres lie half a 5 m texel in.
  EXPECT_NEAR(ground.GetGroundHeight(-20 + 5 * (2.5f + 0.5f), -30 + 5 * (3 + 0.5f)), 2.5f - 1.5f, 1e-5f);
}

// Each case leaves a cache that does not fit the request and points at a mesh that does not exist.
TEST(GroundCache, StaleCacheRebuildsFromTheMesh) {
  TTempFolder dir;
  const TGroundField f = SmallField();
  const TMat4 m = Placement();
  const std::string cache = dir.File("ground.bin");
  struct Case {
    const char* what;
    std::string meshFile;
    TMat4 matrix;
    int n;
    std::string bytes;
  } cases[] = {
      {"other mesh", dir.File("beach.kvb"), m, 8, ""},
      {"other placement", dir.File("island.kvb"), Mat4Identity, 8, ""},
      {"other size", dir.File("island.kvb"), m, 16, ""},
      {"truncated", dir.File("island.kvb"), m, 8, GroundCacheToBytes("island.kvb", m, f).substr(0, 150)},
      {"garbage", dir.File("island.kvb"), m, 8, std::string(5000, '\x7f')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bytes.empty())
      WriteGroundCache(cache, "island.kvb", m, f);
    else
      WriteFileAtomically(cache, c.bytes);
    TGroundCollision ground;
    // The field is filled first so the test can show that a failed build empties it.
    ground.SetField(f);
    // The mesh is missing: a rebuild fails with the mesh reader's error, which proves the cache
    // was not taken, and the stale file stays for the next successful build to replace.
    try {
      ground.BuildHeightField(cache, c.meshFile, c.n, c.matrix);
      ADD_FAILURE() << "the stale cache was used";
    } catch (const EEngineError& e) {
      EXPECT_NE(std::string(e.what()).find(GroundMeshName(c.meshFile)), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ground.LastBuildFromCache());
    EXPECT_TRUE(ground.Heights.empty()) << "a failed build leaves no stale field";
  }
}

// Runs without GL, so this field comes to be without any drawing. Its bounds come from the mesh's
// extent, with Min.z and Max.z both the single height.
TEST(GroundCache, FlatMeshGivesItsLowestHeightEverywhereAndIsCached) {
  TTempFolder dir;
  const std::string mesh = dir.File("flat.kvb");
  WriteGridMesh(mesh, -10, 30, 0, 20, 4, [](float, float) { return -2.5f; });
  TGroundCollision ground;
  ground.BuildHeightField(dir.File("flat.bin"), mesh, 32, Mat4Identity);
  EXPECT_FALSE(ground.LastBuildFromCache());
  ASSERT_EQ(ground.Size, 32);
  EXPECT_EQ(ground.Min, (TVec3{-10, 0, -2.5f}));
  EXPECT_EQ(ground.Max, (TVec3{30, 20, -2.5f}));
  for (float h : ground.Heights) ASSERT_EQ(h, -2.5f);
  EXPECT_EQ(ground.GetGroundHeight(3, 4), -2.5f);
  bool below = false;
  // A point exactly at ground height counts as below; the call returns the ground height there.
  EXPECT_EQ(ground.IsBelowGround({3, 4, -2.5f}, below), -2.5f);
  EXPECT_TRUE(below);

  ground.BuildHeightField(dir.File("flat.bin"), mesh, 32, Mat4Identity);
  EXPECT_TRUE(ground.LastBuildFromCache());
  EXPECT_EQ(ground.GetGroundHeight(3, 4), -2.5f);
}

// After the quarter turn the mesh's 10 m length runs along y over -10 to 0, and its 4 m width
// along x over 100 to 104. SizeX and SizeY swap to match, and the -1 lift takes the height from 1
// to 0.
TEST(GroundCache, PlacementMovesTheBounds) {
  TTempFolder dir;
  const std::string mesh = dir.File("flat.kvb");
  WriteGridMesh(mesh, 0, 10, 0, 4, 2, [](float, float) { return 1.0f; });
  TMat4 m = Mat4CreateRotation({0, 0, 1}, float(M_PI / 2));  // a quarter turn about z
  m.SetTranslation({100, 0, -1});
  TGroundCollision ground;
  ground.BuildHeightField("", mesh, 4, m);
  EXPECT_NEAR(ground.Min.x, 100, 1e-4f);
  EXPECT_NEAR(ground.Max.x, 104, 1e-4f);
  EXPECT_NEAR(ground.Min.y, -10, 1e-4f);
  EXPECT_NEAR(ground.Max.y, 0, 1e-4f);
  EXPECT_NEAR(ground.Min.z, 0, 1e-6f);
  EXPECT_NEAR(ground.SizeX, 4, 1e-4f);
  EXPECT_NEAR(ground.SizeY, 10, 1e-4f);
}

// Sizes of zero, below zero or above MaxGroundFieldSize throw before anything is built.
TEST(GroundCache, BadSizesRaiseAndUnwritableCachesAreSkipped) {
  TTempFolder dir;
  const std::string mesh = dir.File("flat.kvb");
  WriteGridMesh(mesh, 0, 10, 0, 10, 2, [](float, float) { return 0.0f; });
  TGroundCollision ground;
  for (int n : {0, -4, MaxGroundFieldSize + 1}) {
    SCOPED_TRACE(n);
    EXPECT_THROW(ground.BuildHeightField("", mesh, n, Mat4Identity), EEngineError);
  }
  // A missing folder is made; one that cannot be (a file stands in its place) only costs the
  // cache: the field is built all the same.
  ground.BuildHeightField(dir.File("new/folder/ground.bin"), mesh, 8, Mat4Identity);
  EXPECT_TRUE(std::filesystem::exists(dir.File("new/folder/ground.bin")));
  WriteFileAtomically(dir.File("blocker"), "not a folder");
  // A plain file blocks the folder here, so the cache cannot be written, yet the build still
  // succeeds and the blocking file keeps its content.
  ground.BuildHeightField(dir.File("blocker/ground.bin"), mesh, 8, Mat4Identity);
  EXPECT_EQ(ground.Size, 8);
  EXPECT_EQ(ground.GetGroundHeight(5, 5), 0.0f);
  EXPECT_EQ(ReadBytes(dir.File("blocker")), "not a folder");
}

// The relative cache path, with its backslash, is resolved against the nature file's folder. The
// returned object is also what GroundCollision and GroundCollisionSource hand out.
TEST(GroundCache, NatureBuildMakesTheInstanceAndCachesBesideTheNatureFile) {
  TTempFolder dir;
  std::filesystem::create_directories(dir.File("Ground"));
  const std::string mesh = dir.File("flat.kvb");
  WriteGridMesh(mesh, 0, 10, 0, 10, 2, [](float, float) { return 4.0f; });
  // No instance may exist before the first build, or the identity checks below would not show that
  // the build made it.
  ASSERT_EQ(GroundCollision(), nullptr);
  TGroundCollision& ground = BuildNatureGround(dir.File("Nature.xml"), "Ground\\cache.bin", mesh, 16);
  EXPECT_EQ(GroundCollision(), &ground);
  EXPECT_EQ(GroundCollisionSource(), &ground);
  EXPECT_EQ(ground.GetGroundHeight(5, 5), 4.0f);
  EXPECT_FALSE(ground.LastBuildFromCache());
  EXPECT_TRUE(std::filesystem::exists(dir.File("Ground/cache.bin")));
  // A later build (another day time) keeps the instance and takes the cache.
  EXPECT_EQ(&BuildNatureGround(dir.File("Nature.xml"), "Ground\\cache.bin", mesh, 16), &ground);
  EXPECT_TRUE(ground.LastBuildFromCache());
  // Releases the shared instance, so later tests start again with none.
  FreeGroundCollision();
  EXPECT_EQ(GroundCollision(), nullptr);
}

}  // namespace
