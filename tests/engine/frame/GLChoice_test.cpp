/*
 * Checks the functions that choose the GL setup: reading the version string, refusing versions
 * that are too old, picking a multisample count, and turning the offered extensions plus the
 * ObjectRenderer keys of an ini into capability flags, log lines, a swap interval and a
 * slow-hardware flag. Each test runs a table of cases through one function. The capability test
 * writes each case's ini to a file beside the test binary, parses the extension string with
 * ParseGLCaps, and feeds both to SetUpGLCapabilities.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/GLContext.h"
#include "platform/IniFile.h"

TEST(GLVersion, ParseTable) {
  struct Case {
    const char* text;
    bool ok;
    int major, minor;
  };
  // Only the leading major.minor counts: "2.1.2 NVIDIA" gives 2.1 and the vendor text after it is
  // ignored, while a text that does not start with numbers is refused.
  const Case cases[] = {
      {"1.5", true, 1, 5},
      {"2.1.2 NVIDIA", true, 2, 1},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5},
      {"1.1.0", true, 1, 1},
      {"garbage", false, 0, 0},
      {"x.y", false, 0, 0},
  };
  for (const Case& c : cases) {
    int major = 0, minor = 0;
    EXPECT_EQ(ParseGLVersion(c.text, major, minor), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(major, c.major) << c.text;
      EXPECT_EQ(minor, c.minor) << c.text;
    }
  }
}

TEST(GLVersion, OnlyOneZeroAndOneOneAreRefused) {
  struct Case {
    const char* text;
    bool supported;
  };
  // GL 1.0 and 1.1 are refused; 1.2 and anything above passes.
  const Case cases[] = {{"1.1.0", false}, {"1.0", false}, {"1.2.1", true}, {"1.5", true},
                        {"2.0 Mesa", true}, {"4.5 (Compatibility Profile) Mesa 22.3.6", true}, {"garbage", true}};
  for (const Case& c : cases) {
    int major = 0, minor = 0;
    // With minor set to 2 after a failed parse, the garbage case passes, so a driver whose version
    // cannot be read is not refused.
    if (!ParseGLVersion(c.text, major, minor)) minor = 2;  // what the engine does with an unreadable text
    EXPECT_EQ(GLVersionSupported(major, minor), c.supported) << c.text;
  }
}

TEST(Multisample, ChoiceTable) {
  struct Case {
    std::vector<int> supported;
    int wanted, chosen;
  };
  // The largest supported count not above the wanted one is chosen, so 3 gives 2 and 16 gives 8.
  // When every supported count is above the wanted one, the smallest is chosen: 1 among {2, 4}
  // gives 2.
  const Case cases[] = {
      {{0, 2, 4, 8}, 4, 4}, {{0, 2, 4, 8}, 3, 2}, {{2, 4}, 1, 2},
      {{0, 2, 4, 8}, 16, 8}, {{0, 2, 4, 8}, 1, 0}, {{0}, 4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseMultisampleCount(c.supported, c.wanted), c.chosen) << c.wanted;
}

// The capability switches: an extension counts only under its exact name, an "ObjectRenderer"
// key of 0 turns an offered one off (a key of 1 cannot turn on a missing one), each flag left
// on is logged as "<name> enabled", WaitVerticalBlank sets the swap interval, and the
// slow-hardware warning follows shader objects, UseSimpleShaders and the render-to-texture paths.
TEST(GLCapabilities, SwitchTable) {
  const std::string all =
      "GL_ARB_shader_objects GL_ARB_vertex_buffer_object GL_EXT_compiled_vertex_array GL_ARB_texture_compression "
      "GL_EXT_texture_filter_anisotropic GL_EXT_framebuffer_object";
  struct Case {
    const char* label;
    std::string extensions;
    const char* ini;
    bool swapControl;
    std::vector<std::string> enabled;
    int swapInterval;
    bool slow;
  };
  // By default anisotropic filtering and framebuffer objects are on, while vertex buffers,
  // compiled vertex arrays and texture compression stay off until their key is 1. The lower-case
  // case shows that section and key names match regardless of case. The swap interval is 1 by
  // default, 0 with WaitVerticalBlank=0, and -1 when swap control is not offered.
  const Case cases[] = {
      {"defaults", all, "", true,
       {"GL_EXT_texture_filter_anisotropic enabled", "GL_EXT_framebuffer_object enabled"}, 1, false},
      {"keys switch on the optional ones and off the default ones", all,
       "[ObjectRenderer]\nGL_ARB_vertex_buffer_object=1\nGL_EXT_compiled_vertex_array=1\n"
       "GL_ARB_texture_compression=1\nGL_EXT_texture_filter_anisotropic=0\nWaitVerticalBlank=0\n",
       true,
       {"GL_ARB_vertex_buffer_object enabled", "GL_EXT_compiled_vertex_array enabled",
        "GL_ARB_texture_compression enabled", "GL_EXT_framebuffer_object enabled"},
       0, false},
      {"framebuffer objects off: no render-to-texture path is left", all,
       "[objectrenderer]\ngl_ext_framebuffer_object=0\n", true, {"GL_EXT_texture_filter_anisotropic enabled"}, 1,
       true},
      {"a key cannot turn on what the driver lacks", "GL_ARB_shader_objects",
       "[ObjectRenderer]\nGL_EXT_framebuffer_object=1\nWGL_ARB_render_texture=1\nGL_ARB_vertex_buffer_object=1\n", true,
       {}, 1, true},
      {"only exact names count",
       "GL_ARB_shader_objects_extra GL_EXT_framebuffer_object2 XGL_EXT_texture_filter_anisotropic "
       "GL_ARB_vertex_buffer_object_rgb32",
       "[ObjectRenderer]\nGL_ARB_vertex_buffer_object=1\n", true, {}, 1, true},
      {"simple shaders asked for", all, "[ObjectRenderer]\nUseSimpleShaders=1\n", true,
       {"GL_EXT_texture_filter_anisotropic enabled", "GL_EXT_framebuffer_object enabled"}, 1, true},
      {"no swap control leaves the interval", all, "[ObjectRenderer]\nWaitVerticalBlank=0\n", false,
       {"GL_EXT_texture_filter_anisotropic enabled", "GL_EXT_framebuffer_object enabled"}, -1, false},
  };
  const std::string path = std::string(TEST_BINARY_DIR) + "/gl-capabilities-test.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.ini;
    }
    TIniFile ini(path);
    TGLCaps offered = ParseGLCaps(c.extensions);
    // Swap control is set on the parsed caps directly, so each case chooses it apart from the
    // extension string.
    offered.EXT_swap_control = c.swapControl;
    const TGLCapabilitySetup setup = SetUpGLCapabilities(offered, ini);
    EXPECT_EQ(setup.enabledLines, c.enabled);
    EXPECT_EQ(setup.swapInterval, c.swapInterval);
    EXPECT_EQ(setup.slowHardware, c.slow);
    // The flags agree with the lines.
    auto on = [&](const char* name) {
      return std::find(setup.enabledLines.begin(), setup.enabledLines.end(), std::string(name) + " enabled") !=
             setup.enabledLines.end();
    };
    EXPECT_EQ(setup.caps.EXT_framebuffer_object, on("GL_EXT_framebuffer_object"));
    EXPECT_EQ(setup.caps.ARB_vertex_buffer_object, on("GL_ARB_vertex_buffer_object"));
    EXPECT_EQ(setup.caps.EXT_texture_filter_anisotropic, on("GL_EXT_texture_filter_anisotropic"));
  }
  std::remove(path.c_str());
}

// What the version promises beside the extensions: float filtering needs float textures and
// GL 3; vertex textures come with GL 3 or the shader-model-3 extension.
TEST(GLCapabilities, VersionFlagsTable) {
  struct Case {
    const char* extensions;
    int major;
    bool floatLinear, vertexTextures;
  };
  // Float filtering fails on major 2 and on the unknown 0 even with GL_ARB_texture_float. Major 4
  // alone gives vertex textures, and GL_NV_vertex_program3x does not count as
  // GL_NV_vertex_program3.
  const Case cases[] = {
      {"GL_ARB_texture_float", 3, true, true},
      {"GL_ARB_texture_float", 2, false, false},
      {"GL_ARB_texture_float", 0, false, false},  // version unknown
      {"", 4, false, true},
      {"GL_NV_vertex_program3", 2, false, true},
      {"GL_NV_vertex_program3x", 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extensions) + " on " + std::to_string(c.major));
    const TGLCaps caps = ParseGLCaps(c.extensions, c.major);
    EXPECT_EQ(caps.FloatLinearFilter, c.floatLinear);
    EXPECT_EQ(caps.VertexTextureFetch, c.vertexTextures);
  }
}
