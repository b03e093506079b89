// Debug drawing and the outline font on a real context: geometry checked through feedback
// mode, the label's orientation for several camera rotations, and a snapshot.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/DebugDraw.h"
#include "engine/render/OutlineFont.h"
#include "engine/render/RenderCamera.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "platform/Exception.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

using TWinPoint = std::array<float, 3>;

// Feedback output split into line segments, each with two window-space endpoints, and polygons of
// any vertex count. VertexCount sums both, so a draw that emits nothing gives 0.
struct TFeedback {
  std::vector<std::array<TWinPoint, 2>> lines;
  std::vector<std::vector<TWinPoint>> polygons;
  size_t VertexCount() const {
    size_t n = lines.size() * 2;
    for (const auto& p : polygons) n += p.size();
    return n;
  }
};

// Runs draw in feedback mode (window x, y, z) and sorts out lines and polygons.
TFeedback Capture(const std::function<void()>& draw) {
  // 1 << 20 floats; if draw writes more, leaving feedback mode returns a negative count and the
  // parse loop below does nothing.
  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  // Leaving feedback mode returns the number of floats written, which bounds the parse.
  const GLint n = glRenderMode(GL_RENDER);
  EXPECT_GE(n, 0) << "feedback buffer overflow";
  TFeedback fb;
  // In GL_3D feedback each vertex is three floats (window x, y, z); the lambda reads one and steps
  // past it.
  auto vertex = [&](GLint& i) {
    TWinPoint p{buffer[size_t(i)], buffer[size_t(i) + 1], buffer[size_t(i) + 2]};
    i += 3;
    return p;
  };
  // Each record starts with a token stored as a float. A line carries two vertices. A polygon
  // carries a count followed by that many vertices. Point, bitmap and pixel tokens carry one
  // vertex, which is skipped. A pass-through token carries one value. An unknown token ends the
  // parse, because its record length is unknown.
  for (GLint i = 0; i < n;) {
    const GLint token = GLint(buffer[size_t(i++)]);
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      TWinPoint a = vertex(i), b = vertex(i);
      fb.lines.push_back({a, b});
    } else if (token == GL_POLYGON_TOKEN) {
      const GLint count = GLint(buffer[size_t(i++)]);
      auto& poly = fb.polygons.emplace_back();
      for (GLint k = 0; k < count; ++k) poly.push_back(vertex(i));
    } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
               token == GL_COPY_PIXEL_TOKEN) {
      vertex(i);
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      ++i;
    } else {
      ADD_FAILURE() << "unexpected feedback token " << token;
      break;
    }
  }
  return fb;
}

class DebugDrawTest : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    glViewport(0, 0, 256, 256);
    // 32 pixels per unit over -4..4, eye depth -10..10.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With culling on, glyphs wound the wrong way disappear, which LabelShape's non-empty check
    // catches.
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
  }
  // The render camera and the debug font are released before the base tear-down.
  void TearDown() override {
    SetRenderCamera(nullptr);
    DbgFreeFont();
    GLTest::TearDown();
  }
  // Inverts the fixture's mapping while the modelview is the identity. x and y go back through 32
  // pixels per unit from -4. Depth 0..1 goes to NDC 2z-1, and glOrtho with near -10 and far 10
  // gives eye z = -10·NDC. Example: window (160, 64, 0.45) gives (1, -2, 1).
  static TVec3 ToObject(const TWinPoint& w) { return {w[0] / 32.0f - 4.0f, w[1] / 32.0f - 4.0f, -(2.0f * w[2] - 1.0f) * 10.0f}; }
};

// A 2×4×6 box has half-extents 1, 2 and 3. Its 16 segments must reduce to 12 distinct edges, so 4
// edges are drawn twice.
TEST_F(DebugDrawTest, BoxDrawsItsTwelveEdgesFromFourLoops) {
  TFeedback fb = Capture([] { DbgDrawBox(2, 4, 6); });
  ASSERT_EQ(fb.lines.size(), 16u);  // four loops of four corners
  std::set<std::pair<std::tuple<int, int, int>, std::tuple<int, int, int>>> edges;
  for (const auto& line : fb.lines) {
    std::tuple<int, int, int> ends[2];
    for (int e = 0; e < 2; ++e) {
      const TVec3 p = ToObject(line[size_t(e)]);
      EXPECT_NEAR(std::fabs(p.x), 1.0f, 1e-3f);
      EXPECT_NEAR(std::fabs(p.y), 2.0f, 1e-3f);
      EXPECT_NEAR(std::fabs(p.z), 3.0f, 1e-3f);
      ends[e] = {int(std::lround(p.x)), int(std::lround(p.y)), int(std::lround(p.z))};
    }
    // Ordering the two rounded endpoints makes an edge drawn in either direction count once.
    edges.insert({std::min(ends[0], ends[1]), std::max(ends[0], ends[1])});
  }
  EXPECT_EQ(edges.size(), 12u);
}

TEST_F(DebugDrawTest, CrossIsSixSegmentsOfPointTwoInItsColour) {
  TFeedback fb = Capture([] { DbgDrawCross({0.25f, 0.5f, 1.0f}, {1, 1, 0}); });
  ASSERT_EQ(fb.lines.size(), 6u);
  for (const auto& line : fb.lines) {
    const TVec3 a = ToObject(line[0]), b = ToObject(line[1]);
    // Each of the six segments is 0.2 units long in object space.
    EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z), 0.2f, 1e-3f);
  }
  // The current colour left after the cross is the cross's colour, with alpha 1.
  GLfloat c[4];
  glGetFloatv(GL_CURRENT_COLOR, c);
  EXPECT_FLOAT_EQ(c[0], 0.25f);
  EXPECT_FLOAT_EQ(c[2], 1.0f);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
}

TEST_F(DebugDrawTest, TextOutDrawsBytesAndRestoresListBaseAndCurrentState) {
  TOutlineFont& font = DbgFont();
  glListBase(7);
  glNormal3f(1, 0, 0);
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  // Snapshot of 24 floats: colour at 0..3, normal at 4..6, the modelview at 7..22 and the list
  // base at 23.
  auto state = [] {
    std::vector<float> s(4 + 3 + 16 + 1);
    glGetFloatv(GL_CURRENT_COLOR, &s[0]);
    glGetFloatv(GL_CURRENT_NORMAL, &s[4]);
    glGetFloatv(GL_MODELVIEW_MATRIX, &s[7]);
    GLint base = 0;
    glGetIntegerv(GL_LIST_BASE, &base);
    s[23] = float(base);
    return s;
  };
  const std::vector<float> before = state();
  // An empty string draws nothing and leaves every captured value unchanged.
  EXPECT_EQ(Capture([&] { font.TextOut(""); }).VertexCount(), 0u);
  EXPECT_EQ(state(), before);

  // Glyphs for 0..254 only; a blank advances without drawing.
  struct Case {
    std::string text;
    bool draws;
  };
  // Byte 255 lies above the glyph range and a blank draws nothing. 'A' and byte 0xE9 are inside
  // the range. A failure prints the byte value.
  for (const Case& c : {Case{"\xff", false}, Case{" ", false}, Case{"A", true}, Case{"\xe9", true}}) {
    // TextOut moves the modelview along, so each case starts again from the identity.
    glLoadIdentity();
    EXPECT_EQ(Capture([&] { font.TextOut(c.text); }).VertexCount() > 0, c.draws) << int((unsigned char)c.text[0]);
  }

  glLoadIdentity();
  font.TextOut("AB");
  std::vector<float> after = state();
  // Element 12 of the column-major modelview is the x translation, so after "AB" it must equal the
  // measured width.
  EXPECT_NEAR(after[7 + 12], font.TextWidth("AB"), 1e-5f);  // the lists moved the position along
  after[7 + 12] = 0;
  std::vector<float> expected = before;
  // Indices 0, 5, 10 and 15 are the diagonal, so with the translation zeroed the matrix must be
  // the identity. Colour, normal and list base 7 must match their earlier values.
  for (int i = 0; i < 16; ++i) expected[size_t(7 + i)] = (i % 5 == 0) ? 1.0f : 0.0f;
  EXPECT_EQ(after, expected);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DebugDrawTest, UnreadableFacesGiveANamedErrorOrAFontNeverACrash) {
  const std::string good = FindBoldSansFaceFile();
  // The face search must have found a bold face; the path is printed on failure.
  EXPECT_NE(good.find("Bold"), std::string::npos) << good;
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A face of more than 4096 bytes makes the truncated copies below clearly shorter than the whole
  // file.
  ASSERT_GT(bytes.size(), 4096u);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "renderer_font_corpus";
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& name, const std::string& data) {
    std::ofstream(dir / name, std::ios::binary) << data;
    return (dir / name).string();
  };
  std::string flipped = bytes;
  // Every 97th byte, starting at byte 0, is altered while the length stays the same.
  for (size_t i = 0; i < flipped.size(); i += 97) flipped[i] = char(flipped[i] ^ 0x5A);
  // Four damaged faces: empty, the first 12 bytes, the first half, and the full length with
  // altered bytes.
  const std::string cases[] = {write("empty.ttf", ""), write("head.ttf", bytes.substr(0, 12)),
                               write("half.ttf", bytes.substr(0, bytes.size() / 2)), write("flipped.ttf", flipped)};
  // A path that does not exist must throw EEngineError naming the file.
  try {
    TOutlineFont missing((dir / "missing.ttf").string());
    ADD_FAILURE() << "a missing face built";
  } catch (const EEngineError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.ttf"), std::string::npos) << e.what();
  }
  // A damaged face may either build a font that can draw, or throw EEngineError whose message
  // contains the path. Any other exception fails the test.
  for (const std::string& file : cases) {
    try {
      TOutlineFont font(file);
      font.TextOut("Abc");  // whatever was built draws
    } catch (const EEngineError& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DebugDrawTest, GlyphsAreOneUnitPerEm) {
  TOutlineFont& font = DbgFont();
  const TOutlineTextMetrics& m = font.Metrics();
  EXPECT_GT(m.ascent, 0.6f);
  EXPECT_LT(m.height, 1.5f);
  EXPECT_GT(font.TextWidth("W"), font.TextWidth("i"));
  // With the identity modelview, ToObject gives em units, so the H's lowest and highest polygon
  // vertices measure its base line and cap height.
  TFeedback fb = Capture([&] { font.TextOut("H"); });
  float top = -1e9f, bottom = 1e9f;
  for (const auto& poly : fb.polygons)
    for (const auto& p : poly) {
      top = std::max(top, ToObject(p).y);
      bottom = std::min(bottom, ToObject(p).y);
    }
  EXPECT_NEAR(bottom, 0.0f, 0.01f);   // on the base line
  EXPECT_NEAR(top, 0.73f, 0.05f);     // a capital's height in em
}

// The label's polygons, relative to its anchor in window coordinates, for a camera turned by
// rotate. Uses the camera's view through DbgBegin.
std::vector<TWinPoint> LabelShape(const std::function<void(TCamera&)>& rotate) {
  TScene scene("Root");
  auto* camera = scene.CreateChild<TCamera>("cam");
  camera->SetPosition({3, -2, 1});
  rotate(*camera);
  // The world is updated before Apply so that the camera's world matrix includes the rotation.
  scene.UpdateWorld(true);
  camera->Apply();
  // Back to the test's orthographic lens; only the view matters here.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-4, 4, -4, 4, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  SetRenderCamera(camera);
  // The camera's world Y axis is its view direction, so the anchor lies 5 units straight ahead of
  // the position (3, -2, 1).
  const TVec3 forward = camera->GetWorldAxisY();
  const TVec3 anchor{3 + 5 * forward.x, -2 + 5 * forward.y, 1 + 5 * forward.z};
  TFeedback fb = Capture([&] {
    DbgBegin();
    DbgDrawText(anchor, "Hi!");
    DbgEnd();
  });
  SetRenderCamera(nullptr);
  std::vector<TWinPoint> shape;
  for (const auto& poly : fb.polygons)
    for (const auto& p : poly) shape.push_back({p[0] - 128.0f, p[1] - 128.0f, 0});
  // Sorting makes the comparison independent of the order in which the vertices were drawn.
  std::sort(shape.begin(), shape.end());
  return shape;
}

TEST_F(DebugDrawTest, LabelStaysUprightWhateverTheCameraRotation) {
  const std::vector<TWinPoint> upright = LabelShape([](TCamera&) {});
  ASSERT_FALSE(upright.empty()) << "front faces culled or nothing drawn";
  float minY = 1e9f, maxY = -1e9f, minX = 1e9f;
  for (const auto& p : upright) {
    minY = std::min(minY, p[1]);
    maxY = std::max(maxY, p[1]);
    minX = std::min(minX, p[0]);
  }
  EXPECT_NEAR(minY, 0.0f, 0.5f);  // base line at the anchor, glyphs above it
  // More than 20 pixels means that real glyphs, not just points, reached the frame.
  EXPECT_GT(maxY, 20.0f);
  // The text starts at the anchor and runs to the right.
  EXPECT_GE(minX, -0.5f);

  const std::function<void(TCamera&)> rotations[] = {
      [](TCamera& c) { c.RotateLocalY(1.0f); },                          // roll
      [](TCamera& c) { c.RotateLocalZ(2.5f); c.RotateLocalX(-0.7f); },  // yaw and pitch
      [](TCamera& c) { c.RotateLocalX(0.4f); c.RotateLocalY(-2.0f); c.RotateLocalZ(0.3f); },
  };
  for (const auto& rotate : rotations) {
    const std::vector<TWinPoint> shape = LabelShape(rotate);
    // Every rotation must give the same vertices in window x and y to within 0.01 pixel as the
    // unrotated camera.
    ASSERT_EQ(shape.size(), upright.size());
    for (size_t i = 0; i < shape.size(); ++i) {
      EXPECT_NEAR(shape[i][0], upright[i][0], 0.01f);
      EXPECT_NEAR(shape[i][1], upright[i][1], 0.01f);
    }
  }
  // A stack depth of 1 shows that DbgBegin, DbgDrawText and DbgEnd left their pushes and pops
  // balanced.
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
}

TEST_F(DebugDrawTest, SnapshotBoxesCrossesAndUprightLabelUnderRolledCamera) {
  TScene scene("Root");
  auto* camera = scene.CreateChild<TCamera>("cam");
  // The camera stands 12 units back along -Y and looks along +Y toward the origin.
  camera->SetPosition({0, -12, 0});
  camera->RotateLocalY(1.05f);  // about 60 degrees of roll
  scene.UpdateWorld(true);
  camera->Apply();
  SetRenderCamera(camera);

  glClearColor(0.05f, 0.05f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DbgBegin();
  DbgSetColorRGB(1, 1, 0);
  DbgDrawBox(2, 2, 2);
  glPushMatrix();
  glTranslatef(-2.5f, 1, 0.5f);
  DbgSetColor({0, 1, 1});
  DbgDrawBox(1, 1, 3);
  glPopMatrix();
  for (const TVec3& p : {TVec3{-1.8f, 0, 1.8f}, TVec3{1.8f, 0, 1.8f}, TVec3{0, 0, -1.8f}}) DbgDrawCross({1, 0, 1}, p);
  DbgSetColorRGB(1, 1, 1);
  DbgDrawLine({-3, 0, -2.5f}, {3, 0, -2.5f});
  // Up and to the left of the view's centre, whichever way the camera is rolled.
  const TMat4& w = camera->GetWorldMatrixRef();
  TVec3 anchor;
  // Row 3 of the world matrix is the position, and rows 0, 1 and 2 are the right, forward and up
  // axes. Without the roll, (0, -12, 0) would give the anchor (-3.2, -2, 2).
  for (int i = 0; i < 3; ++i) anchor[i] = w[3][i] + 10 * w[1][i] - 3.2f * w[0][i] + 2.0f * w[2][i];
  glColor3f(1, 0.5f, 0);
  DbgDrawText(anchor, "Label 42");
  DbgEnd();

  const TSnapshot shot = TSnapshot::Read(256, 256);
  shot.WritePng("renderer_debug_drawing");
  // A pixel matches a colour when each channel is within 40 of it.
  auto is = [](int r, int g, int b) {
    return [=](const TSnapshotPixel& p) { return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40; };
  };
  EXPECT_GT(shot.Coverage(is(255, 255, 0)), 0.002);  // the yellow box
  EXPECT_GT(shot.Coverage(is(0, 255, 255)), 0.001);  // the cyan box
  EXPECT_GT(shot.Coverage(is(255, 0, 255)), 0.0003); // the crosses
  EXPECT_GT(shot.Coverage(is(255, 128, 0)), 0.01);   // the label's filled glyphs

  // Upright: the orange label is much wider than tall, where a label rolled with the camera
  // would stand taller than wide.
  int minX = 256, maxX = -1, minY = 256, maxY = -1;
  // Bounding box of the orange label pixels.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      if (is(255, 128, 0)(shot.At(x, y))) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  // At least one orange pixel must exist, or the box is meaningless.
  ASSERT_GE(maxX, 0);
  EXPECT_GT(maxX - minX, 3 * (maxY - minY));
}

}  // namespace
