// The graphic-class manager on a real context: the shipped materials load on GLSL and on the
// forced ARB path, a probe material binds its programs, uniforms, samplers, maps and states,
// and every end leaves the GL state as it was, also when drawing throws.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "engine/render/GraphicClasses.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "tests/engine/shaders/ShaderTestSupport.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace fs = std::filesystem;

namespace {

// Holds Probe.xml and its probe shaders, found relative to the test sources.
const std::string kProbeFolder = std::string(TEST_SOURCE_DIR) + "/data/";
// The materials the engine ships, reached from the test sources three levels up.
const std::string kShippedFolder = std::string(TEST_SOURCE_DIR) + "/../../../data/data/shaders/";

// A drawable that records what the manager asks of it.
class TProbeItem : public IGeometry {
public:
  // Records every callback in order: "params", "bind X" and "release X", "asm" and "reset". The
  // tests compare this list against the exact sequence they expect.
  std::vector<std::string> calls;
  GLuint texture = 0;  // bound for "DiffuseMap"; other maps report none
  bool throwInParams = false;
  // Holds the last ARB program passed to SetAsmParams. It becomes null when the manager passes
  // null for a case that has no alternative.
  TAsmShader* asmProgram = nullptr;

  // Sets the object matrix to a translation of (7, 8, 9), so a test can read elements 12..14 of
  // Eng_ObjectMatrix back as 7, 8, 9.
  void SetProgramParams(TRenderCase rc, TShaderProgramObject* program) override {
    calls.push_back("params");
    if (throwInParams) throw std::runtime_error("item failed");
    EngineShaderParams()->SetObjectUniform(ouObjectMatrix, *program, Mat4CreateTranslation({7, 8, 9}));
  }
  // The enable flag arrives true for a bind and false for a release. Clearing it tells the manager
  // that nothing was bound, and the manager then leaves that unit unbound and off.
  void BindMap(TRenderCase, const std::string& mapName, bool& enable) override {
    calls.push_back((enable ? "bind " : "release ") + mapName);
    if (!enable) return;
    if (mapName == "DiffuseMap" && texture)
      glBindTexture(GL_TEXTURE_2D, texture);
    else
      enable = false;
  }
  void SetAsmParams(TRenderCase, TAsmShader* program) override {
    calls.push_back("asm");
    asmProgram = program;
  }
  void ResetAsmParams(TRenderCase) override { calls.push_back("reset"); }
  void Draw(int) override {}
  int GetTriangleCount() override { return 0; }
  float GetSortKey() override { return 0; }
  IGeometryGroup* GetGroup() override { return nullptr; }
  int GetClassIndex() override { return 0; }
  int GetPassCount() override { return 1; }
  int GetObjectTypeIndex(int) override { return 0; }
};

// The GL state a class may touch, as numbers.
std::vector<double> StateSnapshot() {
  std::vector<double> s;
  for (GLenum cap : {GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_CULL_FACE, GL_VERTEX_PROGRAM_ARB,
                     GL_FRAGMENT_PROGRAM_ARB})
    s.push_back(glIsEnabled(cap));
  for (GLenum e : {GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK, GL_FRONT_FACE, GL_ALPHA_TEST_FUNC, GL_BLEND_SRC, GL_BLEND_DST,
                   GL_BLEND_EQUATION, GL_ACTIVE_TEXTURE, GL_CURRENT_PROGRAM}) {
    GLint v = 0;
    glGetIntegerv(e, &v);
    s.push_back(v);
  }
  for (GLenum target : {GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB}) {
    GLint binding = 0;
    glGetProgramivARB(target, GL_PROGRAM_BINDING_ARB, &binding);
    s.push_back(binding);
  }
  GLfloat ref = 0;
  glGetFloatv(GL_ALPHA_TEST_REF, &ref);
  s.push_back(ref);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (GLboolean m : mask) s.push_back(m);
  // The active unit is saved here and restored at the end, because walking units 0..4 changes
  // GL_ACTIVE_TEXTURE, which is itself part of the snapshot.
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  // Units 0..4 cover every unit the probe material uses (2, 3 and 4).
  for (GLenum unit = 0; unit < 5; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    s.push_back(glIsEnabled(GL_TEXTURE_2D));
    s.push_back(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    s.push_back(bound);
  }
  glActiveTexture(static_cast<GLenum>(active));
  return s;
}

// Each uint32 supplies one texel's four bytes in memory order. On a little-endian host, 0xff0000ff
// is red with full alpha. Nearest filtering keeps every texel sharp even on a 2 x 2 texture.
GLuint MakeTexture(const std::vector<uint32_t>& rgba, int w, int h) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // The texture is unbound again so that creating it leaves the unit's binding at 0 and does not
  // shift a snapshot.
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

// A black frame, drawn in clip coordinates.
void StartFrame() {
  // Identity projection and modelview matrices mean that vertices given in -1..1 land directly in
  // clip space and cover the whole window.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

class GraphicClassesGLTest : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    // Without a display the base fixture skips the test, and nothing GL-related may run after
    // that.
    if (IsSkipped()) return;
    saved_ = GLCaps();
    // Fills the global caps from the real extension string, so each test starts from what the
    // context supports. Tests then override ARB_shader_objects from there.
    ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    // The default state the engine sets, so "unchanged" means unchanged from it.
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  }
  void TearDown() override {
    // Destroys the manager first, then deletes the lazily made texture, then restores the saved
    // caps, all before the base fixture's own teardown.
    manager_.reset();
    if (texture_) glDeleteTextures(1, &texture_);
    GLCaps() = saved_;
    GLTest::TearDown();
  }
  // The new manager is built before the old one in manager_ is replaced. useSimple is passed
  // through unchanged to the manager's constructor.
  void Load(const std::string& folder, const std::string& file, bool useSimple = false) {
    manager_ = std::make_unique<TGraphicClassManager>(folder, folder + file, &source_, useSimple);
  }
  TProbeItem& Item() {
    // Makes a 1 x 1 red texture on first use. It is kept in texture_ so TearDown deletes it
    // exactly once.
    if (!texture_) texture_ = MakeTexture({0xff0000ffu}, 1, 1);
    item_.texture = texture_;
    return item_;
  }

  TGLCaps saved_;
  TFakeParamSource source_;
  std::unique_ptr<TGraphicClassManager> manager_;
  TProbeItem item_;
  GLuint texture_ = 0;
};

}  // namespace

TEST_F(GraphicClassesGLTest, ShippedMaterialsLoadOnGlslAndOnForcedArb) {
  for (bool forceArb : {false, true}) {
    // Clearing ARB_shader_objects makes the manager load the ARB alternatives instead of GLSL
    // programs.
    GLCaps().ARB_shader_objects = !forceArb;
    Load(kShippedFolder, "GraphicClasses.xml");
    int c = -1, t = -1;
    // cls is fixed by this lookup. The loop below calls GetClassIndex again only to refresh t for
    // each object type.
    manager_->GetClassIndex("default", "alphatested", c, t);
    const TGraphicClass& cls = manager_->Class(c);
    EXPECT_EQ(cls.UsesAsm(), forceArb);
    for (const char* type : {"Default", "Diffuse", "AlphaTested"}) {
      manager_->GetClassIndex("Default", type, c, t);
      const TObjectType& ot = cls.ObjectType(t);
      // No water-clip case: its depths would be those the main pass wrote.
      EXPECT_EQ(ot.Case(rcWaterClip), nullptr);
      for (TRenderCase rc : {rcAboveWater, rcRefraction, rcReflection, rcDepthMap, rcShadows}) {
        const TRenderCaseStuffs* stuffs = ot.Case(rc);
        ASSERT_NE(stuffs, nullptr) << type << " " << RenderCaseName(rc);
        // A GLSL program exists only when shader objects are allowed; on the forced path every
        // case lacks one.
        EXPECT_EQ(stuffs->program != nullptr, !forceArb);
        // Every case but the shadow mask has an ARB alternative.
        if (forceArb) {
          EXPECT_EQ(stuffs->asmProgram != nullptr, rc != rcShadows) << type << " " << RenderCaseName(rc);
        }
        // AlphaTested is the only type reported as not opaque, and that holds in every case
        // listed.
        EXPECT_EQ(manager_->IsOpaque(rc, c, t), std::string(type) != "AlphaTested");
        // Each case goes through a full bind: begin, attach an item, detach it with null, end.
        // This shows every case of the shipped materials binds and unbinds without throwing.
        manager_->SetRenderCase(rc);
        ASSERT_TRUE(manager_->BeginClass(c, t));
        manager_->SetObject(&Item());
        manager_->SetObject(nullptr);
        manager_->EndClass();
      }
      // The water-shadow mask: GLSL only.
      EXPECT_NE(ot.Case(rcWaterShadow), nullptr);
    }
    // The manager is released before the next pass, so the ARB load starts with no manager in
    // place.
    manager_.reset();
  }
}

TEST_F(GraphicClassesGLTest, UniformsSamplersAndStatesWhileBound) {
  Load(kProbeFolder, "Probe.xml");
  // These source values feed the engine uniforms read back after SetObject. cameraPos must appear
  // under both camera uniform names.
  source_.range = 0.75f;
  source_.cameraPos = {1, 2, 3};
  // Taken after the fixture's default state is set, so the final comparison means EndClass
  // returned to exactly that state.
  const std::vector<double> before = StateSnapshot();
  int c = -1, t = -1;
  manager_->GetClassIndex("probe", "all", c, t);
  // Opacity is decided per case: the probe is transparent above water but opaque in the reflection
  // and the refraction.
  EXPECT_FALSE(manager_->IsOpaque(rcAboveWater, c, t));
  EXPECT_TRUE(manager_->IsOpaque(rcReflection, c, t));
  EXPECT_TRUE(manager_->IsOpaque(rcRefraction, c, t));
  EXPECT_EQ(manager_->GetObjectUniformCount(rcAboveWater, c, t), 1);
  EXPECT_EQ(manager_->GetObjectUniform(rcAboveWater, c, t, 0), ouObjectMatrix);
  EXPECT_TRUE(manager_->GetMapUsedByAlternative(c, t, rcAboveWater, "DiffuseMap"));
  // A map the definitions know but this case's alternative does not use gives false. A name that
  // differs only in case throws instead, so map names must match exactly.
  EXPECT_FALSE(manager_->GetMapUsedByAlternative(c, t, rcAboveWater, "DetailMap"));
  EXPECT_THROW(manager_->GetMapUsedByAlternative(c, t, rcAboveWater, "detailmap"), EEngineError);

  ASSERT_TRUE(manager_->BeginClass(c, t));
  // BeginClass makes the case's program current, and that program is the one stored in the case's
  // stuffs.
  TShaderProgramObject* program = CurrentShaderProgram();
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program, manager_->Class(c).ObjectType(t).Case(rcAboveWater)->program.get());
  const GLuint h = program->ProgramHandle();
  GLfloat f[16] = {};
  GLint i[4] = {};
  glGetUniformfv(h, program->UniformLocation("Tint"), f);
  EXPECT_EQ(TVec3(f[0], f[1], f[2]), (TVec3{0, 0, 0.5f}));
  glGetUniformiv(h, program->UniformLocation("Count"), i);
  // Count is read as an ivec2; its values 2 and 3 are combined into 23 for a single check.
  EXPECT_EQ(i[0] * 10 + i[1], 23);
  // Every sampler holds the unit its definition names. This includes the engine cube map, which is
  // set up by the manager rather than the item.
  for (auto [name, unit] : {std::pair{"DiffuseMap", 2}, {"DetailMap", 4}, {"Eng_envcubemap", 3}}) {
    glGetUniformiv(h, program->UniformLocation(name), i);
    EXPECT_EQ(i[0], unit) << name;
  }
  // The state block is in force, the engine cube map is on at its unit.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  // The probe's state block disables blue writes only.
  EXPECT_TRUE(mask[0] && mask[1] && !mask[2] && mask[3]);
  // This call, and those below, change the active unit. The final snapshot still matches, which
  // shows that EndClass also restores GL_ACTIVE_TEXTURE.
  glActiveTexture(GL_TEXTURE3);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));

  // SetObject calls the item's parameters first, then binds its maps in definition order; the
  // checks below read the values it set.
  manager_->SetObject(&Item());
  glGetUniformfv(h, program->UniformLocation("Eng_WaterWaveHeight"), f);
  EXPECT_EQ(f[0], 1.5f);
  glGetUniformfv(h, program->UniformLocation("Eng_CameraWorldPos"), f);
  EXPECT_EQ(TVec3(f[0], f[1], f[2]), (TVec3{1, 2, 3}));
  glGetUniformfv(h, program->UniformLocation("Eng_WorldCameraPos"), f);
  EXPECT_EQ(TVec3(f[0], f[1], f[2]), (TVec3{1, 2, 3}));
  glGetUniformfv(h, program->UniformLocation("Eng_ObjectMatrix"), f);
  // The translation lies in elements 12..14: 7 x 100 + 8 x 10 + 9 = 789.
  EXPECT_EQ(f[12] * 100 + f[13] * 10 + f[14], 789);
  // The item's texture on unit 2; unit 4 had none: unbound and off.
  GLint bound = 0;
  glActiveTexture(GL_TEXTURE2);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), texture_);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  glActiveTexture(GL_TEXTURE4);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // Only the item's maps are requested from it. The engine cube map at unit 3 never reaches the
  // item.
  EXPECT_EQ(item_.calls, (std::vector<std::string>{"params", "bind DiffuseMap", "bind DetailMap"}));

  manager_->EndClass();
  // Releases follow the binds, so DetailMap, the last map bound, is reported last.
  EXPECT_EQ(item_.calls.back(), "release DetailMap");
  EXPECT_EQ(CurrentShaderProgram(), nullptr);
  EXPECT_EQ(StateSnapshot(), before);
}

TEST_F(GraphicClassesGLTest, EveryCaseLeavesTheStateAsItWasOnBothPaths) {
  for (bool forceArb : {false, true}) {
    GLCaps().ARB_shader_objects = !forceArb;
    Load(kProbeFolder, "Probe.xml");
    const std::vector<double> before = StateSnapshot();
    // Every render case is tried in turn, including those the probe does not define.
    for (int rc = 0; rc < kRenderCaseCount; ++rc) {
      manager_->SetRenderCase(static_cast<TRenderCase>(rc));
      const bool begun = manager_->BeginClass(0, 0);
      // The probe defines only these three cases. For every other case BeginClass returns false
      // and must leave nothing bound or changed.
      EXPECT_EQ(begun, rc == rcAboveWater || rc == rcReflection || rc == rcDepthMap) << rc;
      if (begun) {
        manager_->SetObject(&Item());
        // Setting the same item a second time shows that replacing an item with itself also
        // unwinds cleanly.
        manager_->SetObject(&Item());
        manager_->EndClass();
      }
      EXPECT_EQ(manager_->BoundClass(), nullptr);
      EXPECT_EQ(StateSnapshot(), before) << "case " << rc << (forceArb ? " ARB" : " GLSL");
    }
    manager_.reset();
  }
}

TEST_F(GraphicClassesGLTest, ForcedArbPathBindsTheAlternatives) {
  struct Way {
    bool shaderObjects, useSimple, forced;
  };
  // There are three ways onto the ARB path: no shader objects at all, a manager built with
  // useSimple, or a class forced by name with AddForcedSimple. The class is named "PROBE" here and
  // "probe" elsewhere.
  for (const Way& way : {Way{false, false, false}, Way{true, true, false}, Way{true, false, true}}) {
    GLCaps().ARB_shader_objects = way.shaderObjects;
    // An empty definitions path defers loading, so AddForcedSimple can run before LoadDefinitions
    // reads the file.
    manager_ = std::make_unique<TGraphicClassManager>(kProbeFolder, "", &source_, way.useSimple);
    if (way.forced) manager_->AddForcedSimple("PROBE");
    manager_->LoadDefinitions(kProbeFolder + "Probe.xml");
    const TGraphicClass& cls = manager_->Class(0);
    ASSERT_TRUE(cls.UsesAsm());
    const TObjectType& ot = cls.ObjectType(0);
    // The count covers all three alternatives in the file, even though one of them is later
    // replaced in the reflection case.
    EXPECT_EQ(ot.AltShaderCount(), 3u);
    // The later alternative for a case replaces the earlier one there.
    EXPECT_NE(ot.Case(rcReflection)->asmProgram, nullptr);
    EXPECT_NE(ot.Case(rcReflection)->asmProgram, ot.Case(rcAboveWater)->asmProgram);
    EXPECT_EQ(ot.Case(rcDepthMap)->asmProgram, nullptr);
    // Attribute locations come from the alternative bound to the case. The depth map has no
    // alternative, so it reports -1.
    EXPECT_EQ(manager_->GetAttribLocation(0, 0, rcAboveWater, "TSM0"), 6);
    EXPECT_EQ(manager_->GetAttribLocation(0, 0, rcDepthMap, "TSM0"), -1);

    item_.calls.clear();
    manager_->SetRenderCase(rcAboveWater);
    ASSERT_TRUE(manager_->BeginClass(0, 0));
    ASSERT_NE(CurrentAsmShader(), nullptr);
    EXPECT_EQ(CurrentShaderProgram(), nullptr);
    TVec4 tint;
    // Local parameter 2 of the vertex program holds the definition's value (1, 2, 3, 4) as soon as
    // the class is begun, before any item is set.
    glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, 2, &tint.x);
    EXPECT_EQ(tint, (TVec4{1, 2, 3, 4}));
    manager_->SetObject(&Item());
    EXPECT_EQ(item_.asmProgram, CurrentAsmShader());
    TProbeItem other;
    // Replacing the item resets the previous one and releases its maps. Those calls land on item_,
    // while other records its own.
    manager_->SetObject(&other);
    manager_->EndClass();
    // Only maps used by the alternative are bound; the replaced item is reset first.
    EXPECT_EQ(item_.calls, (std::vector<std::string>{"asm", "bind DiffuseMap", "reset", "release DiffuseMap"}));
    EXPECT_EQ(CurrentAsmShader(), nullptr);

    // A case without an alternative is drawn with the fixed-function pipeline.
    manager_->SetRenderCase(rcDepthMap);
    ASSERT_TRUE(manager_->BeginClass(0, 0));
    EXPECT_EQ(CurrentAsmShader(), nullptr);
    manager_->SetObject(&other);
    // other still held the earlier ARB program, so null here shows that SetAsmParams was called
    // again, this time with null.
    EXPECT_EQ(other.asmProgram, nullptr);
    manager_->EndClass();
    manager_.reset();
  }
}

TEST_F(GraphicClassesGLTest, AThrowingItemLeavesNothingBound) {
  Load(kProbeFolder, "Probe.xml");
  const std::vector<double> before = StateSnapshot();
  Item().throwInParams = true;
  try {
    // The binding begins the class on construction. If the item throws, the binding's destruction
    // during unwinding must end the class.
    TGraphicClassBinding binding(*manager_, 0, 0);
    ASSERT_TRUE(binding.Bound());
    manager_->SetObject(&item_);
    // Reached only if SetObject returns instead of propagating the item's exception.
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "item failed");
  }
  EXPECT_EQ(manager_->BoundClass(), nullptr);
  EXPECT_EQ(CurrentShaderProgram(), nullptr);
  EXPECT_EQ(StateSnapshot(), before);
  // The next frame binds as usual.
  item_.throwInParams = false;
  // Once the exception has unwound, the same manager binds and unbinds normally, leaving the state
  // as it was.
  ASSERT_TRUE(manager_->BeginClass(0, 0));
  manager_->SetObject(&item_);
  manager_->EndClass();
  EXPECT_EQ(StateSnapshot(), before);
}

TEST_F(GraphicClassesGLTest, LoadErrorsNameWhatFailed) {
  const fs::path folder = fs::temp_directory_path() / ("engine-classes-" + std::to_string(getpid()));
  fs::create_directories(folder);
  for (const char* f : {"probe.vert", "probe.frag"}) fs::copy_file(kProbeFolder + f, folder / f);
  std::ofstream(folder / "broken.frag") << "void main() { gl_FragColor = nothing; }\n";
  // Writes a definitions file with one class, one object type and one "shadows" case, whose body
  // is the given text.
  auto write = [&](const std::string& caseBody) {
    std::ofstream(folder / "Classes.xml")
        << "<GraphicClasses><GraphicClass Name='Sea'><ObjectType Name='Foam'><Case Name='shadows'>" << caseBody
        << "</Case></ObjectType></GraphicClass></GraphicClasses>";
  };
  const std::string shaders =
      "<VertexShaderFilename>probe.vert</VertexShaderFilename><FragmentShaderFilename>probe.frag</FragmentShaderFilename>";
  struct Case {
    std::string body;
    std::string message;
  };
  // Each entry pairs a faulty case body with the start of the message it must produce. Where
  // present, the class, object type and case appear in parentheses.
  const Case cases[] = {
      {shaders + "<Uniformf Name='Tint'/>",
       "TRenderCaseStuffs.LoadFromXML: uniform \"Tint\" has no component (class \"Sea\", object type \"Foam\", case "
       "\"shadows\")"},
      // Object uniforms no drawn object can set fail at load, not at every draw.
      {shaders + "<ObjectUniform>objectmatrix</ObjectUniform><ObjectUniform>ObjectGameMatAnim</ObjectUniform>",
       "TRenderCaseStuffs.LoadFromXML: object uniform \"ObjectGameMatAnim\" has no value to set (class \"Sea\", "
       "object type \"Foam\", case \"shadows\")"},
      {shaders + "<ObjectUniform>objectgamematalpha</ObjectUniform>",
       "TRenderCaseStuffs.LoadFromXML: object uniform \"objectgamematalpha\" has no value to set"},
      {shaders + "<Map Name='DiffuseMap' MapType='2DRect' Channel='0'/>",
       "StrToGLTextureTarget: unknown texture type \"2DRect\""},
      {shaders + "<EngineMap Name='envsky' Channel='1'/>", "StrToEngineMap: unknown engine cubemap name \"envsky\""},
      {shaders + "<GLStates><PolygonMode>left</PolygonMode></GLStates>",
       "StrToPolygonMode: unsupported polygon mode \"left\""},
      {shaders + "<Map Name='DiffuseMap' MapType='2D' Channel='-1'/>",
       "element \"GraphicClasses/GraphicClass/ObjectType/Case/Map\", attribute \"Channel\": texture unit -1 is "
       "outside 0..31"},
      {shaders + "<EngineMap Name='envcubemap' Channel='32'/>",
       "element \"GraphicClasses/GraphicClass/ObjectType/Case/EngineMap\", attribute \"Channel\": texture unit 32 "
       "is outside 0..31"},
      {"<VertexShaderFilename>probe.vert</VertexShaderFilename>"
       "<FragmentShaderFilename>broken.frag</FragmentShaderFilename>",
       "TShaderProgramObject: FragmentShaderError("},
      {"<VertexShaderFilename>missing.vert</VertexShaderFilename>"
       "<FragmentShaderFilename>probe.frag</FragmentShaderFilename>",
       "File not found: " + (folder / "missing.vert").string()},
  };
  for (const Case& c : cases) {
    write(c.body);
    try {
      // A successful load is itself the failure, because every body here is faulty.
      Load(folder.string() + "/", "Classes.xml");
      ADD_FAILURE() << c.body;
    } catch (const Exception& e) {
      // The definitions file first, then what failed in it.
      const std::string prefix = (folder / "Classes.xml").string() + ": ";
      // Only the start of the message is compared, so anything appended after it, such as a
      // compiler log, does not matter.
      EXPECT_EQ(std::string(e.what()).substr(0, prefix.size() + c.message.size()), prefix + c.message);
    }
    // A failed load must leave no global manager and no program in use.
    EXPECT_EQ(GraphicClassManager(), nullptr);
    EXPECT_EQ(CurrentShaderProgram(), nullptr);
  }
  fs::remove_all(folder);
}

TEST_F(GraphicClassesGLTest, DefaultDiffuseDrawsTheTextureLitByTheSunOnBothPaths) {
  // A 2 x 2 texture: red, green / blue, white, on a quad filling the window; the sun stands
  // at cos = 0.6 to its normal (GLSL reads the engine's sun, ARB light 0 where the engine
  // puts it): 0.35 ambient + 0.65 x 0.6 = 0.74 of each texel.
  source_.sun = {0, 0.8f, 0.6f, 0};
  const GLfloat lightPos[4] = {0, 0.8f, 0.6f, 0};
  // 0.74 x 255 = 188.7, rounded to 189.
  const uint8_t lit = 189;
  const GLuint checker = MakeTexture({0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu}, 2, 2);
  for (bool forceArb : {false, true}) {
    GLCaps().ARB_shader_objects = !forceArb;
    Load(kShippedFolder, "GraphicClasses.xml");
    StartFrame();
    // Set after StartFrame, because GL transforms a light position by the current modelview; with
    // the identity matrix it is stored exactly as given.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
    // This item supplies only the local-lighting matrix, as the identity, so lighting uses the sun
    // direction unchanged.
    struct TQuadItem : TProbeItem {
      void SetProgramParams(TRenderCase, TShaderProgramObject* program) override {
        EngineShaderParams()->SetObjectUniform(ouLocalLighting, *program, Mat4Identity);
      }
    } quad;
    quad.texture = checker;
    int c = -1, t = -1;
    manager_->GetClassIndex("Default", "Diffuse", c, t);
    {
      TGraphicClassBinding binding(*manager_, c, t);
      ASSERT_TRUE(binding.Bound());
      manager_->SetObject(&quad);
      glBegin(GL_QUADS);
      glNormal3f(0, 0, 1);
      glTexCoord2f(0, 0);
      glVertex3f(-1, -1, 0);
      glTexCoord2f(1, 0);
      glVertex3f(1, -1, 0);
      glTexCoord2f(1, 1);
      glVertex3f(1, 1, 0);
      glTexCoord2f(0, 1);
      glVertex3f(-1, 1, 0);
      glEnd();
      manager_->SetObject(nullptr);
    }
    TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
    shot.WritePng(forceArb ? "shaders_default_diffuse_arb" : "shaders_default_diffuse_glsl");
    const int w = shot.Width(), h = shot.Height();
    struct Sample {
      int x, y;
      uint8_t r, g, b;
    };
    // Texture row 0 lies at t = 0 along the quad's bottom edge, and red and green are expected at
    // y = h / 4, so y in At grows upward.
    const Sample samples[] = {{w / 4, h / 4, lit, 0, 0},
                              {3 * w / 4, h / 4, 0, lit, 0},
                              {w / 4, 3 * h / 4, 0, 0, lit},
                              {3 * w / 4, 3 * h / 4, lit, lit, lit}};
    for (const Sample& s : samples) {
      const TSnapshotPixel p = shot.At(s.x, s.y);
      // The tolerance of 3 allows for rounding differences between the GLSL path and the ARB path.
      EXPECT_NEAR(p.r, s.r, 3) << (forceArb ? "ARB " : "GLSL ") << s.x << "," << s.y;
      EXPECT_NEAR(p.g, s.g, 3) << (forceArb ? "ARB " : "GLSL ") << s.x << "," << s.y;
      EXPECT_NEAR(p.b, s.b, 3) << (forceArb ? "ARB " : "GLSL ") << s.x << "," << s.y;
    }
    manager_.reset();
  }
  glDeleteTextures(1, &checker);
}

TEST_F(GraphicClassesGLTest, WaterPassesKeepTheirSideOfTheWater) {
  // A quad rising from z = -0.5 at the bottom of the window to z = 0.5 at the top, water at 0:
  // the reflection keeps the upper half, the refraction the lower half, which fades with depth
  // into the deep-water colour (blue) as seen from straight above.
  source_.deepColor = {0, 0, 1, 1};
  source_.deepVisibility = 2;
  source_.cameraPos = {0, 0, 10};
  const GLuint white = MakeTexture({0xffffffffu}, 1, 1);
  struct TClipItem : TProbeItem {
    void SetProgramParams(TRenderCase, TShaderProgramObject* program) override {
      EngineShaderParams()->SetObjectUniform(ouObjectMatrix, *program, Mat4Identity);
      EngineShaderParams()->SetObjectUniform(ouLocalLighting, *program, Mat4Identity);
    }
    // Only the ARB program receives this plane. The GLSL reflection gets its clipping from the
    // manager alone.
    void SetAsmParams(TRenderCase, TAsmShader* program) override {
      // What a model part sets in the reflection: the water plane in object space.
      if (program) program->SetParameter("ClipPlane", TVec4{0, 0, 1, 0});
    }
  } item;
  item.texture = white;
  struct Pass {
    bool forceArb;
    TRenderCase rc;
    bool keepsTop;
    const char* name;
  };
  // The refraction is checked on the GLSL path only.
  const Pass passes[] = {{false, rcReflection, true, "shaders_reflection_clip_glsl"},
                         {false, rcRefraction, false, "shaders_refraction_clip_glsl"},
                         {true, rcReflection, true, "shaders_reflection_clip_arb"}};
  for (const Pass& pass : passes) {
    GLCaps().ARB_shader_objects = !pass.forceArb;
    Load(kShippedFolder, "GraphicClasses.xml");
    StartFrame();
    int c = -1, t = -1;
    manager_->GetClassIndex("Default", "Default", c, t);
    manager_->SetRenderCase(pass.rc);
    {
      TGraphicClassBinding binding(*manager_, c, t);
      ASSERT_TRUE(binding.Bound());
      manager_->SetObject(&item);
      // The reflection's front faces wind clockwise (its camera is mirrored).
      const float x = pass.rc == rcReflection ? -1.0f : 1.0f;
      glBegin(GL_QUADS);
      glNormal3f(0, 0, 1);
      glVertex3f(-x, -1, -0.5f);
      glVertex3f(x, -1, -0.5f);
      glVertex3f(x, 1, 0.5f);
      glVertex3f(-x, 1, 0.5f);
      glEnd();
      manager_->SetObject(nullptr);
    }
    TSnapshot shot = TSnapshot::Read(window_.Width(), window_.Height());
    shot.WritePng(pass.name);
    // White surface pixels and blue deep-water pixels both pass this test; only the black
    // background fails it.
    auto drawn = [](const TSnapshotPixel& p) { return p.b > 200; };
    const int w = shot.Width(), h = shot.Height();
    EXPECT_EQ(drawn(shot.At(w / 2, 3 * h / 4)), pass.keepsTop) << pass.name;
    EXPECT_EQ(drawn(shot.At(w / 2, h / 4)), !pass.keepsTop) << pass.name;
    // Exactly one side of the water line should be drawn, about half the window, within 2 %.
    EXPECT_NEAR(shot.Coverage(drawn), 0.5, 0.02) << pass.name;
    if (pass.rc == rcRefraction) {
      // White at the surface; half a metre down the light crosses a metre of water (there and
      // back up), half the visibility: exp(-1/2) of it is left.
      EXPECT_GT(shot.At(w / 2, h / 2 - 2).r, 240) << pass.name;
      // The bottom row is half a metre down: one metre of path at visibility 2 leaves exp(-0.5) ≈
      // 0.607 of 255 ≈ 155 in red.
      EXPECT_NEAR(shot.At(w / 2, 0).r, 255 * std::exp(-0.5), 6) << pass.name;
    }
    manager_.reset();
  }
  glDeleteTextures(1, &white);
}
