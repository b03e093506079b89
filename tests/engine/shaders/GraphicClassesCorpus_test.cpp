// Truncated and corrupted materials files load or fail with a clean error naming the file, on
// both program paths, and never leave a manager or a program behind.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/GraphicClasses.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "tests/support/GLTestWindow.h"

namespace fs = std::filesystem;

using GraphicClassesCorpusTest = GLTest;

// Builds a corpus from the probe definitions and loads every variant into a manager, first with
// GLSL allowed and then with ARB_shader_objects cleared. The corpus holds prefixes of the file and
// single-bit flips of it. Each load must either succeed or throw an Exception whose text contains
// the full Classes.xml path. Either way, no global manager and no current program may remain
// afterwards.
TEST_F(GraphicClassesCorpusTest, TruncatedAndBitFlippedFiles) {
  const std::string probe = std::string(TEST_SOURCE_DIR) + "/data/";
  std::stringstream ss;
  ss << std::ifstream(probe + "Probe.xml", std::ios::binary).rdbuf();
  const std::string original = ss.str();
  const fs::path folder = fs::temp_directory_path() / ("engine-classes-corpus-" + std::to_string(getpid()));
  fs::create_directories(folder);
  for (const char* f : {"probe.vert", "probe.frag", "probe.vp", "probe.fp"}) fs::copy_file(probe + f, folder / f);

  std::vector<std::string> variants;
  // Cuts at steps of one twenty-fourth of the file, starting with the empty string, so every
  // truncation depth from nothing to nearly whole is tried.
  for (size_t cut = 0; cut < original.size(); cut += original.size() / 24) variants.push_back(original.substr(0, cut));
  uint32_t seed = 12345;
  for (int k = 0; k < 40; ++k) {
    // The fixed seed yields the same 40 flips on every run. The low bits of each new seed pick the
    // byte, and (seed >> 16) % 8 picks which of its bits is inverted.
    seed = seed * 1664525u + 1013904223u;
    std::string flipped = original;
    flipped[seed % flipped.size()] ^= static_cast<char>(1u << ((seed >> 16) % 8));
    variants.push_back(flipped);
  }
  // GLCaps() is global state, so it is saved here and put back after the loop, keeping the forced
  // ARB flag out of later tests.
  const TGLCaps saved = GLCaps();
  ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
  int loaded = 0, refused = 0;
  for (bool forceArb : {false, true}) {
    // The flag is set before each construction because the manager chooses between the GLSL
    // program and the ARB alternative as it loads.
    GLCaps().ARB_shader_objects = !forceArb;
    for (const std::string& text : variants) {
      std::ofstream(folder / "Classes.xml", std::ios::binary) << text;
      try {
        TGraphicClassManager manager(folder.string() + "/", (folder / "Classes.xml").string());
        ++loaded;
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find((folder / "Classes.xml").string()), std::string::npos) << e.what();
        ++refused;
      }
      EXPECT_EQ(GraphicClassManager(), nullptr);
      EXPECT_EQ(CurrentShaderProgram(), nullptr);
    }
  }
  GLCaps() = saved;
  // Both counts must be nonzero, so the corpus covers a successful load as well as a refusal.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
  fs::remove_all(folder);
}
