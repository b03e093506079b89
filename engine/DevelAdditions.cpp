// The developer tools' additions to the engine object (declared in Engine.h).
#include "engine/DevelAdditions.h"

#include <epoxy/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Console.h"
#include "core/FileServices.h"
#include "core/SettingsReader.h"
#include "engine/Engine.h"
#include "engine/physics/CollisionApprox.h"
#include "engine/physics/CollisionLayer.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DevelDraw.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Envelope.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TimeManager.h"
#include "engine/sound/SoundManager.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"

namespace {
// Set only through SetDialogs and not owned; while it is null, SaveCameraPosition logs and saves
// nothing.
IDialogs* gDialogs = nullptr;

// The [Debug] section and its three keys: DebugSwitch reads them and HandleDevelKey's toggle
// writes them back, so a key's name must match in both places.
constexpr const char* kDebug = "Debug";
constexpr const char* kShowSceneNodes = "ShowSceneNodes";
constexpr const char* kShowCollisions = "Physics_ShowCollisions";
constexpr const char* kShowAnchors = "Physics_ShowAnchors";

// Envelopes draw through the render layer's helpers.
class TDbgEnvelopeDrawer : public IEnvelopeDrawer {
public:
  void PushMatrix(const TMat4& m) override { DbgPushMatrix(m); }
  void DrawBox(float x, float y, float z) override { DbgDrawBox(x, y, z); }
  void PopMatrix() override { DbgPopMatrix(); }
};

// Shapes without a node, and the camera's own shape, are skipped. World bounds are updated first
// so the name floats BoundRadius above the bound centre on z. Primitives are drawn in the node's
// world matrix: spheres directly, boxes inside their local matrix at full size (half extents times
// 2). Any other primitive kind is not drawn.
void DrawCollisionApprox(TCollisionApprox& shape, const TCamera* camera) {
  TSceneNode* node = shape.GetNode();
  if (!node || node == camera) return;
  shape.UpdateWorldBounds();
  const TVec3 above = Vec3Add(shape.WorldBoundCentre, {0, 0, shape.BoundRadius});
  DbgDrawText(above, node->GetName());
  DbgPushMatrix(node->GetWorldMatrixRef());
  for (const auto& primitive : shape.Primitives) {
    if (primitive->Kind == kSpherePrimitive) {
      const auto& sphere = static_cast<const TCollisionSphere&>(*primitive);
      DbgDrawSphere(sphere.Centre, 16, sphere.Radius);
    } else if (primitive->Kind == kBoxPrimitive) {
      const auto& box = static_cast<const TCollisionBox&>(*primitive);
      DbgPushMatrix(box.LocalMatrix);
      DbgDrawBox(box.HalfExtents.x * 2, box.HalfExtents.y * 2, box.HalfExtents.z * 2);
      DbgPopMatrix();
    }
  }
  DbgPopMatrix();
}

// Each child's local matrix is pushed on top of its parent's, so the stack holds its world
// transform. It gets a unit white box, red, green and blue unit lines along x, y and z, and its
// name at z = 1, half size. The pop comes only after its children.
void DrawNodeTree(const TSceneNode& parent) {
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    const TSceneNode& node = *parent.GetChild(i);
    DbgPushMatrix(node.GetLocalMatrixRef());
    DbgSetColorRGB(1, 1, 1);
    DbgDrawBox(1, 1, 1);
    DbgSetColorRGB(1, 0, 0);
    DbgDrawLine({0, 0, 0}, {1, 0, 0});
    DbgSetColorRGB(0, 1, 0);
    DbgDrawLine({0, 0, 0}, {0, 1, 0});
    DbgSetColorRGB(0, 0, 1);
    DbgDrawLine({0, 0, 0}, {0, 0, 1});
    DbgSetColorRGB(1, 1, 1);
    DbgDrawText({0, 0, 1}, node.GetName(), 0.5f);
    DrawNodeTree(node);
    DbgPopMatrix();
  }
}

// Envelopes draw in their world matrices, so they are walked from world space.
void DrawEnvelopes(const TSceneNode& parent, IEnvelopeDrawer& drawer) {
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    const TSceneNode* node = parent.GetChild(i);
    // Only nodes that are envelopes draw, in orange, but the walk still descends into every node's
    // children.
    if (const auto* envelope = dynamic_cast<const IEnvelope*>(node)) {
      DbgSetColorRGB(1, 0.5f, 0);
      envelope->DrawEnvelope(drawer);
    }
    DrawEnvelopes(*node, drawer);
  }
}

}  // namespace

IDialogs* Dialogs() { return gDialogs; }
void SetDialogs(IDialogs* dialogs) { gDialogs = dialogs; }

// The question is recorded before it is answered, with the value as it was shown. With no answers
// left it returns false and value stays. A cancelled answer is consumed and also leaves value
// alone.
bool TScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  asked.push_back({caption, prompt, value});
  if (answers.empty()) return false;
  TAnswer answer = answers.front();
  answers.erase(answers.begin());
  if (answer.ok) value = answer.text;
  return answer.ok;
}

// Three decimals each, e.g. (1, 2.5, -3) gives X="1.000" Y="2.500" Z="-3.000".
std::string CameraPositionLine(float x, float y, float z) {
  return Format("X=\"%0.3f\" Y=\"%0.3f\" Z=\"%0.3f\"", x, y, z);
}

void TEngine::EnableDevel(bool viewer, TIniFile* toolSettings) {
  devel_.enabled = true;
  devel_.viewer = viewer;
  // Stored before the switches are read, because DebugSwitch looks in these settings first.
  toolSettings_ = toolSettings;
  devel_.showSceneNodes = DebugSwitch(kShowSceneNodes);
  if (solver_) {
    solver_->ShowCollisions = DebugSwitch(kShowCollisions);
    solver_->ShowAnchors = DebugSwitch(kShowAnchors);
  }
}

// The tool settings win only when they hold the key; otherwise the engine ini decides, and a
// missing key means false.
bool TEngine::DebugSwitch(const char* name) const {
  if (toolSettings_ && toolSettings_->ValueExists(kDebug, name))
    return TSettingsReader(*toolSettings_, "").Bool(kDebug, name, false);
  return TSettingsReader(*engineIni_, "").Bool(kDebug, name, false);
}

bool TEngine::HandleDevelKey(int key, int modifiers) {
  // Both Ctrl and Alt are required and Shift is ignored: modifiers 6 or 7 pass, 2 or 4 return
  // false.
  if ((modifiers & kDevelAlt) == 0 || (modifiers & kDevelCtrl) == 0) return false;
  // A toggle is written at once, so the next start shows what was last chosen.
  auto toggle = [this](bool& flag, const char* name) {
    flag = !flag;
    (toolSettings_ ? *toolSettings_ : *engineIni_).WriteBool(kDebug, name, flag);
  };
  // Every listed key counts as handled even when nothing happens (no solver, no registered
  // window); any other key returns false.
  switch (key) {
    case 'A':
      if (solver_) toggle(solver_->ShowAnchors, kShowAnchors);
      return true;
    case 'C':
      if (solver_) toggle(solver_->ShowCollisions, kShowCollisions);
      return true;
    case 'D':
      if (devel_.showLightingWindow) devel_.showLightingWindow();
      return true;
    case 'L':
      devel_.wireframe = !devel_.wireframe;
      // The flag flips even without GL; only the polygon mode needs a context.
      if (HasGL()) glPolygonMode(GL_FRONT_AND_BACK, devel_.wireframe ? GL_LINE : GL_FILL);
      return true;
    case 'N': toggle(devel_.showSceneNodes, kShowSceneNodes); return true;
    case 'P': SaveCameraPosition(); return true;
    case 'W':
      // All three hooks must be registered and the water must report projected-grid water.
      if (devel_.projectedGridWater && devel_.projectedGridWater() && devel_.showWaterTuning)
        devel_.showWaterTuning();
      return true;
    default: return false;
  }
}

void TEngine::SaveCameraPosition() {
  const std::string base = FileServices() ? FileServices()->BaseFolder() : std::string();
  const std::string fileName = base + "CameraPositions.txt";
  // The file is opened for appending before the question; TCloser closes it on every return and
  // throw below.
  std::FILE* file = std::fopen(fileName.c_str(), "ab");
  if (!file) throw Exception(Format("I/O error: cannot open \"%s\" (%s)", fileName.c_str(), std::strerror(errno)));
  struct TCloser {
    std::FILE* f;
    ~TCloser() { std::fclose(f); }
  } closer{file};
  // The initial text the dialog shows.
  std::string name = "unknown";
  if (!gDialogs) {
    ConsoleLog("Engine", "No dialogs to ask for a point name: camera position not saved");
    return;
  }
  if (!gDialogs->InputQuery("Engine: ", "Enter point name", name)) return;
  // Without a camera, the origin is logged.
  const TVec3 p = camera_ ? camera_->GetWorldPosition() : TVec3{0, 0, 0};
  // Each entry is two lines: the point name, then the position line.
  const std::string text = name + "\n" + CameraPositionLine(p.x, p.y, p.z) + "\n";
  // A short write or a failed flush both raise the error.
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0)
    throw Exception(Format("I/O error: cannot write \"%s\" (%s)", fileName.c_str(), std::strerror(errno)));
}

void TEngine::SetPhysicsPaused(bool value) {
  // Unchanged values return early, so stats are reset only when physics actually resumes.
  if (physicsPaused == value) return;
  physicsPaused = value;
  // The time spent paused must not come back as a burst of steps.
  if (!value) ResetStats();
}

// Pauses the time manager and physics together; the sound pauses only in the viewer. Resuming
// resets the frame stats, the same as for physics.
void TEngine::SetPaused(bool value) {
  if (devel_.paused == value) return;
  devel_.paused = value;
  if (timeManager_) timeManager_->SetPaused(value);
  SetPhysicsPaused(value);
  if (devel_.viewer && soundManager_) soundManager_->SetPaused(value);
  if (!value) ResetStats();
}

void TEngine::DevelRenderTargetCreating() {
  // With the "Veyra" switch on in a developer tool, the framebuffer-object capability is turned
  // off before render targets are created.
  if (devel_.enabled && DebugSwitch("Veyra")) GLCaps().EXT_framebuffer_object = false;
}

void TEngine::DbgRender() {
  // Without GL nothing is drawn, but lines are still emptied unless paused, so they do not pile
  // up.
  if (!HasGL()) {
    if (!devel_.paused) DbgClearLines();
    return;
  }
  DbgRenderView(TDbgView{solver_.get(), scene_.get(), camera_, devel_.showSceneNodes, devel_.paused,
                         &devel_.extraDrawing});
}

void DbgRenderView(const TDbgView& view) {
  DbgFont();
  // Everything is saved here and restored at the end, so the debug drawing leaves the scene's
  // state as it was.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  DbgBegin();

  // Lines are drawn with depth and stencil tests off, so they show through geometry; the inner
  // push restores those tests.
  if (!DbgLines().empty()) {
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_LINE_BIT);
    glLineWidth(1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    for (const TDbgLine& line : DbgLines()) {
      DbgSetColor(line.Colour);
      // The end point is Start + Offset.
      DbgDrawLine(line.Start, Vec3Add(line.Start, line.Offset));
    }
    glPopAttrib();
  }
  // A paused viewer keeps showing the last lines.
  if (!view.paused) DbgClearLines();

  // A procedure may register another: walk by index.
  for (size_t i = 0; i < DbgDrawProcs().size(); ++i) {
    // The procedure is copied before the call, so a registration that grows the list during the
    // call does not pull it away.
    TDbgDrawProc proc = DbgDrawProcs()[i];
    proc();
  }
  // The game scene's marks (gate orders, lanes, start boxes), every frame and behind what
  // stands in front of them.
  if (view.extraDrawing) {
    // The depth test stays on after this block for the collision shapes too.
    glEnable(GL_DEPTH_TEST);
    for (const auto& draw : *view.extraDrawing)
      if (draw) draw();
  }

  if (view.solver && view.solver->ShowCollisions) {
    // Per layer: static shapes in blue, dynamic shapes in red.
    for (int l = 0; l < view.solver->GetCollisionLayerCount(); ++l) {
      const TCollisionLayer* layer = view.solver->GetCollisionLayer(l);
      DbgSetColorRGB(0, 0, 1);
      for (TCollisionApprox* shape : layer->StaticShapes) DrawCollisionApprox(*shape, view.camera);
      DbgSetColorRGB(1, 0, 0);
      for (TCollisionApprox* shape : layer->DynamicShapes) DrawCollisionApprox(*shape, view.camera);
    }
  }

  if (view.showSceneNodes && view.scene) {
    // Nodes and envelopes are drawn over everything; the depth test is switched back on
    // afterwards.
    glDisable(GL_DEPTH_TEST);
    DrawNodeTree(*view.scene);
    TDbgEnvelopeDrawer drawer;
    DrawEnvelopes(*view.scene, drawer);
    glEnable(GL_DEPTH_TEST);
  }

  // DbgEnd comes before the outer pop, matching DbgBegin inside the saved state.
  DbgEnd();
  glPopAttrib();
}
