#include "engine/Engine.h"

#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "core/Console.h"
#include "core/FileServices.h"
#include "engine/EngineGuiTextures.h"
#include "engine/EngineShaderSource.h"
#include "engine/GLContext.h"
#include "engine/MainForm.h"
#include "engine/environment/Environment.h"
#include "engine/ground/GroundCollision.h"
#include "engine/SceneLoaders.h"
#include "engine/gui/FontManager.h"
#include "engine/gui/GuiFramework.h"
#include "engine/physics/Physics.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/GeometryRenderer.h"
#include "engine/render/MeshManager.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderCamera.h"
#include "engine/render/QuadtreeScene.h"
#include "engine/render/ShadowsRenderer.h"
#include "engine/render/GraphicClasses.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TimeManager.h"
#include "engine/sound/Sound.h"
#include "engine/water/Water.h"
#include "platform/Application.h"
#include "platform/Assert.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

namespace {
TEngine* gEngine = nullptr;

constexpr double kLogicThreshold = 0.0250025;
constexpr double kRemainderThreshold = 2.5e-6;
constexpr unsigned kColorDepthMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;  // 0x4100

double NowAsDayCount() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  double value = 0;
  TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec, value);
  return value;
}
}  // namespace

TEngine* Engine() { return gEngine; }

std::string InitializationErrorText(const std::exception& e) {
  return Format(
      "Initialization error occurred!\r\nExceptionClass: \"%s\"\r\nExceptionMessage: \"%s\"\r\n\r\n"
      "Application will be terminated. ",
      ExceptionClassName(e), e.what());
}

std::string InitializationErrorBoxText(const std::exception& e) {
  return Format("Initialization error occurred!\n\n%s\n\nApplication will be terminated.", e.what());
}

void ReportInitializationError(const std::exception& e) {
  // The exception's class is for the developer: the log has it, the box says what is wrong.
  ConsoleLog("Engine", InitializationErrorText(e));
  ShowMessageBox(InitializationErrorBoxText(e), HasApplication() ? Application().Title() : std::string(),
                 TMessageBoxKind::Error);
}

TEngine::TEngine(std::unique_ptr<TIniFile> engineIni, IIdleHost* host, std::unique_ptr<IFrameClock> clock)
    : engineIni_(std::move(engineIni)), host_(host), clock_(std::move(clock)) {
  if (!clock_ || clock_->Frequency() <= 0)
    throw EEngineError("high-resolution performance counters not supported by hardware");
  if (gEngine) throw EEngineError("can't create engine object");
  gEngine = this;
  timeManager_ = std::make_unique<TTimeManager>();
  textureManager_ = std::make_unique<TTextureManager>();
  meshManager_ = std::make_unique<TMeshManager>();
  solver_ = std::make_unique<TPhysicsSolver>();
  // Sleeping bodies near the camera wake up: the solver looks at the camera drawn from.
  solver_->CameraSource = [this]() -> const TSceneNode* { return camera_; };
  RegisterSceneLoaders();
  try {
    soundManager_ = std::make_unique<TSoundManager>();
    sampleManager_ = std::make_unique<TSoundSampleManager>();
    soundEnvironment_ = std::make_unique<TSoundEnvironment>();
    natureServices_ = std::make_unique<TEngineNatureServices>(engineIni_.get());
    nature_ = std::make_unique<TNature>(*natureServices_);
    shadowsRenderer_ = std::make_unique<TShadowsRenderer>(*engineIni_);
    // One sun for the light, the water and the shadows.
    nature_->OnSunDirection = [this](const TVec4& sun) { shadowsRenderer_->SetSunVector(sun); };
  } catch (...) {
    gEngine = nullptr;
    throw;
  }
  momentaryFrameRate_ = 25.0;
  timeScale = 1.0f;
}

TEngine::~TEngine() {
  Stop();
  SetSprayFrameTimeSource(nullptr);
  // The managers are freed while the engine is still reachable: their destructors may ask for it.
  scene_.reset();
  // Its targets and blur program go while the context is current.
  shadowsRenderer_.reset();
  // After the scene: dying model parts take themselves out of it.
  quadtree_.reset();
  SetCollisionSceneExtent(0.0f, 0.0f);
  // The framework's display lists and textures go while the managers and the context are there.
  guiFramework_ = nullptr;
  ownGuiFramework_.reset();
  // Render-layer state goes while the context is still current.
  geometryRenderer_.reset();
  DbgFreeFont();
  SetRenderCamera(nullptr);
  soundEnvironment_.reset();
  sampleManager_.reset();
  soundManager_.reset();
  // The sky, flare and water hold GL objects and textures: before the context and the managers.
  nature_.reset();
  natureServices_.reset();
  graphicClasses_.reset();
  shaderSource_.reset();
  solver_.reset();
  // The ground height field the "Nature" build made lives for the whole run.
  FreeGroundCollision();
  SetGroundShaderFolder("");
  meshManager_.reset();
  // Textures still cached delete their GL objects: before the context goes.
  // The default font's atlas and lists belong to this context.
  if (FontManager()) FontManager()->DropDefaultFont();
  if (guiTextures_) SetGuiTextureLoader(nullptr);
  guiTextures_.reset();
  textureManager_.reset();
  timeManager_.reset();
  context_.reset();
  if (FontManager()) FontManager()->UnregisterFontResources();
  if (gEngine == this) gEngine = nullptr;
}

void TEngine::Initialize(TMainForm* renderControl) {
  renderControl_ = renderControl;
  if (renderControl_) renderControl_->Show();
  ConsoleLog("Engine", "Starting, GraphicVersion=0.9 18.4.2007");
  ConsoleLog("Engine", "Starting, PhysicsVersion=0.9 18.4.2007");
  ConsoleLog("Engine", "Starting, SoundVersion=0.7 10.4.2007");
  if (renderControl_ && renderControl_->Window()) {
    InitGL();
    CheckGLCapabilities();
  }
  // The renderer's path choice: without shader objects or a render-to-texture path it falls back.
  if (HasGL() && slowHardware_)
    ShowMessageBox("Slow HW detected...simple shaders will be used, bud is not fully implemented yet!", "Warning",
                   TMessageBoxKind::Warning);
  // Ended while that showed (a signal): the root ends the start, so nothing more is made.
  if (EndSignalledDuringBox()) return;
  quadtree_ = std::make_unique<TQuadtreeScene>();
  SetEngineQuadtree(quadtree_.get());
  quadtree_->Initialize(*engineIni_);
  // An emptied collision cluster waits at a random spot of the scene the quadtree covers.
  SetCollisionSceneExtent(quadtree_->Settings().SceneWidth, quadtree_->Settings().SceneHeight);
  std::string base = FileServices() ? FileServices()->BaseFolder() : std::string();
  shadersPath_ = base + engineIni_->ReadString("GraphicClasses", "ShadersPath", "");
  SetGroundShaderFolder(shadersPath_);
  clearMask_ = kColorDepthMask;
  if (HasGL()) {
    textureManager_->Initialize(*engineIni_);
    guiTextures_ = std::make_unique<TEngineGuiTextures>(*textureManager_);
    SetGuiTextureLoader(guiTextures_.get());
  }
  CreateGraphicClasses();
  // Follows the graphic-class manager, which becomes its binder.
  if (!geometryRenderer_) geometryRenderer_ = std::make_unique<TGeometryRenderer>(graphicClasses_.get());
  // Nothing can be drawn into the shadow maps without materials: a bare program folder runs
  // without them (and without their blur shaders).
  if (graphicClasses_ && graphicClasses_->ClassCount() > 0) shadowsRenderer_->Initialize(*engineIni_, shadersPath_);
  InstallSceneDrawDefaults();
  if (nature_ && HasGL()) nature_->CreateWater(*engineIni_, GLCaps());
  if (soundManager_) soundManager_->Initialize(*engineIni_);
  if (FontManager()) FontManager()->RegisterFontResources(*engineIni_, base);
  // Sprites and fonts use the most recent framework: the run manager's, made later, wins.
  ownGuiFramework_ = std::make_unique<TGuiFramework>();
  guiFramework_ = ownGuiFramework_.get();
}

// The scene draw's steps that the renderer and the materials carry; a step a caller has set
// already (or a test records) stays as it is.
void TEngine::InstallSceneDrawDefaults() {
  if (geometryRenderer_) {
    TGeometryRenderer* renderer = geometryRenderer_.get();
    if (!SceneDraw.ClearGeometry) SceneDraw.ClearGeometry = [renderer] { renderer->Clear(); };
    if (!SceneDraw.DrawOpaque) SceneDraw.DrawOpaque = [renderer] { renderer->DrawOpaque(); };
    if (!SceneDraw.DrawTransparent) SceneDraw.DrawTransparent = [renderer] { renderer->DrawTransparent(); };
    if (!SceneDraw.ResetFrameStats)
      SceneDraw.ResetFrameStats = [this, renderer] {
        renderer->ResetCounters();
        if (auto* grid = dynamic_cast<TProjGridWater*>(Water())) grid->WaterTriangles = 0;
      };
  }
  // The water: its reflection and refraction early, the surface after the sky.
  if (!SceneDraw.RenderWaterTextures)
    SceneDraw.RenderWaterTextures = [this] {
      if (TWaterBase* water = Water()) water->RenderTextures();
    };
  if (!SceneDraw.RenderWater)
    SceneDraw.RenderWater = [this] {
      if (TWaterBase* water = Water()) water->Render(frameTime_);
    };
  if (graphicClasses_ && !SceneDraw.SetRenderCase) {
    TGraphicClassManager* classes = graphicClasses_.get();
    SceneDraw.SetRenderCase = [classes](TRenderCase renderCase) { classes->SetRenderCase(renderCase); };
  }
  if (shadowsRenderer_ && shadowsRenderer_->Initialized() && !SceneDraw.RenderShadows)
    SceneDraw.RenderShadows = [this] {
      // A minimised window has nothing to shade (and copy-method targets no room).
      if (vpWidth_ > 0 && vpHeight_ > 0)
        shadowsRenderer_->Render(*camera_, {quadtree_.get(), geometryRenderer_.get(), graphicClasses_.get()});
    };
  // Step 9: the particle systems and the spray bursts; the spray ages by the frame time.
  if (!SceneDraw.QueueParticles)
    SceneDraw.QueueParticles = [] {
      QueueParticleSystems();
      DrawAllSprayParticles();
    };
  SetSprayFrameTimeSource([this] { return frameTime_; });
  InstallEnvironmentDraw();
}

// The environment's steps of the scene draw: the sun first, the sky before the water, the
// lens flare last.
void TEngine::InstallEnvironmentDraw() {
  if (!nature_ || !HasGL()) return;
  TNature* nature = nature_.get();
  if (!SceneDraw.ApplyLight) SceneDraw.ApplyLight = [nature] { nature->ApplyLight(); };
  if (!SceneDraw.DrawSky) SceneDraw.DrawSky = [this, nature] { nature->Sky().Draw(*camera_); };
  // The simple water's reflection draws the sky too.
  WaterSurroundings().DrawSky = [this, nature] {
    if (camera_) nature->Sky().Draw(*camera_);
  };
  if (!SceneDraw.DrawLensFlare)
    SceneDraw.DrawLensFlare = [this, nature] {
      nature->LensFlare().Draw(*camera_, frameTime_, nature->Sky().KeepHorizon);
    };
}

void TEngine::SetWater(std::unique_ptr<TWaterBase> water) {
  if (nature_) nature_->SetWater(MakeNatureWater(std::move(water)));
}

TWaterBase* TEngine::Water() const { return nature_ ? nature_->Water() : nullptr; }

// The materials, after the rendering context and before the geometry renderer.
void TEngine::CreateGraphicClasses() {
  if (!HasGL()) return;
  const std::string defFile = engineIni_->ReadString("GraphicClasses", "GraphicClassesDefFile", "");
  ConsoleLog("GraphicClasses", "Starting, ShadersPath=" + shadersPath_ + ", GraphicClassesDefFile=" + defFile);
  shaderSource_ = std::make_unique<TEngineShaderSource>(*this);
  // Without a definition file the manager starts empty: a bare program folder still runs.
  graphicClasses_ = std::make_unique<TGraphicClassManager>(
      shadersPath_, defFile.empty() ? std::string() : shadersPath_ + defFile, shaderSource_.get(),
      UseSimpleShadersSetting(*engineIni_));
  ConsoleLog("GraphicClasses", Format("%d graphic classes loaded", graphicClasses_->ClassCount()));
}

void TEngine::InitGL() {
  multisampling_ = false;
  int wanted = AntiAliasingSetting(*engineIni_);
  int samples = 0;
  if (wanted != 0) {
    std::vector<int> supported = ProbeMultisampleCounts();
    if (!supported.empty()) {
      std::string list = "Supported AA samples count: [";
      for (int n : supported) list += " " + std::to_string(n);
      list += "]";
      ConsoleLog("Engine", list);
      samples = ChooseMultisampleCount(supported, wanted);
      ConsoleLog("Engine", "Selected AA mode: " + std::to_string(samples));
    }
    multisampling_ = samples != 0;
  }
  SetGLWindowAttributes(samples);
  // The pixel format of an X11 window is fixed when it is created: make the window anew
  // with the chosen attributes.
  if (samples != 0) renderControl_->RecreateWindow();
  context_ = std::make_unique<TGLContext>(renderControl_->Window());
  context_->MakeCurrent();
  SetDefaultGLState();
}

void TEngine::CheckGLCapabilities() {
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  std::string extensions = text(GL_EXTENSIONS);
  ConsoleLog("ObjectRenderer", "Renderer: " + text(GL_RENDERER));
  ConsoleLog("ObjectRenderer", "Vendor: " + text(GL_VENDOR));
  ConsoleLog("ObjectRenderer", "GLExtensions: " + extensions);
  std::string version = text(GL_VERSION);
  ConsoleLog("ObjectRenderer", "GL version=" + version);
  if (!ParseGLVersion(version, glMajor_, glMinor_)) {
    ConsoleLog("ObjectRenderer", "unknown GL version string format!");
    glMinor_ = 2;
  }
  ReadGLCaps(extensions, glMajor_);
  if (!GLVersionSupported(glMajor_, glMinor_)) throw EEngineError("Uncompatible OpenGL version!");

  const TGLCapabilitySetup setup = SetUpGLCapabilities(GLCaps(), *engineIni_);
  GLCaps() = setup.caps;
  if (setup.swapInterval >= 0) context_->SetSwapInterval(setup.swapInterval);
  for (const std::string& line : setup.enabledLines) ConsoleLog("ObjectRenderer", line);
  slowHardware_ = setup.slowHardware;
}

void TEngine::SetDefaultGLState() {
  if (!HasGL()) return;
  glShadeModel(GL_SMOOTH);
  glEnable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1.0);
  glClearStencil(0);
  glColor4f(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
}

void TEngine::Run(bool noIdleHandler) {
  ConsoleLog("Engine", "Run " + DateTimeToStr(NowAsDayCount()));
  if (!noIdleHandler) host_->SetIdleHandler([this](bool& done) { IdleHandler(done); });
  host_->RunMessageLoop();
}

void TEngine::Stop() {
  // The water's GL objects go while the context is current.
  SetWater(nullptr);
  if (guiFramework_) guiFramework_->Clear();
  if (quadtree_) quadtree_->Clear();
  if (soundEnvironment_) soundEnvironment_->Clear();
  ReleaseScene();
  if (solver_) solver_->Clear();
  if (nature_) nature_->Clear();
  if (shadowsRenderer_) shadowsRenderer_->Finalize();
  if (timeManager_) timeManager_->Clear();
  ResetStats();
}

void TEngine::SetScene(std::unique_ptr<TScene> scene) {
  ReleaseScene();
  scene_ = std::move(scene);
}

// The camera normally lives in the scene: once the scene is freed it must not be drawn from,
// resized, or read by the solver's sleep tests.
void TEngine::ReleaseScene() {
  if (!scene_) return;
  // The renderer's lists point at model parts the scene is about to free.
  if (geometryRenderer_) geometryRenderer_->Clear();
  for (const TSceneNode* n = camera_; n; n = n->GetParent())
    if (n == scene_.get()) {
      SetCamera(nullptr);
      break;
    }
  scene_.reset();
}

void TEngine::UpdateViewport() {
  if (!renderControl_) return;
  SetViewport(0, 0, renderControl_->ClientWidth(), renderControl_->ClientHeight());
}

void TEngine::SetViewport(int x, int y, int width, int height) {
  vpX_ = x;
  vpY_ = y;
  vpWidth_ = width;
  vpHeight_ = height;
  SetCamera(camera_);
  ApplyViewport();
}

void TEngine::ApplyViewport() {
  if (HasGL()) glViewport(vpX_, vpY_, vpWidth_, vpHeight_);
}

void TEngine::SetCamera(TCamera* camera) {
  camera_ = camera;
  SetRenderCamera(camera_);
  if (soundManager_) soundManager_->SetListener(camera);
  if (camera_)
    camera_->SetAspect(vpHeight_ == 0 ? 0.0f : static_cast<float>(vpWidth_) / static_cast<float>(vpHeight_));
}

void TEngine::UpdateFrameTimer() {
  int64_t counter = clock_->Counter();
  int64_t frequency = clock_->Frequency();
  timeNow_ = static_cast<double>(counter) / static_cast<double>(frequency);
  if (previousFrameTime_ != 0) frameTime_ = timeNow_ - previousFrameTime_;
  previousFrameTime_ = timeNow_;
  if (frameTime_ != 0) momentaryFrameRate_ = 1.0 / frameTime_;
  logicAccumulator_ += frameTime_;
  physicsAccumulator_ += frameTime_;
  rateWindowElapsed_ += frameTime_;
  if (timeNow_ - rateWindowStart_ > 0.9999) {
    rateWindowStart_ = timeNow_;
    if (rateWindowElapsed_ != 0)
      averageFrameRate_ = static_cast<double>(windowFrameCount_) / rateWindowElapsed_;
    rateWindowElapsed_ = 0;
    windowFrameCount_ = 0;
  } else {
    ++windowFrameCount_;
  }
}

void TEngine::IdleHandler(bool& done) {
  // Asked for again at once, even when this frame throws: the loop's error box must not leave
  // the game waiting for an event with its frame loop still installed.
  done = false;
  if (waitForMessages) {
    IdleHandlerWaiting(done);
    return;
  }
  if (!onLoadEvent_) UpdateFrameTimer();
  if (OnBeforeFrame) OnBeforeFrame(*this, frameTime_);
  if (onLoadEvent_ && OnLogicStep)
    OnLogicStep(*this, std::numeric_limits<double>::quiet_NaN());
  else
    LogicSteps();
  ClearBuffers(clearMask_);
  if (scene_ || guiOnly) RenderPhase();
  if (OnAfterFrame) OnAfterFrame(*this, frameTime_);
  if (context_) context_->Swap();
  SwitchToLoadIfPending(done);
}

// A load requested during this idle call takes over the next one.
void TEngine::SwitchToLoadIfPending(bool& done) {
  if (!loadSwitchPending_) return;
  loadSwitchPending_ = false;
  host_->SetIdleHandler([this](bool& d) { LoadIdleHandler(d); });
  done = false;
}

// Draws one frame per message and then waits: logic runs through the callback alone.
void TEngine::IdleHandlerWaiting(bool& done) {
  if (OnLogicStep) {
    UpdateFrameTimer();
    ConsumeLogicTime([this](double dt) { OnLogicStep(*this, dt); });
    logicAccumulator_ = 0;
  }
  ClearBuffers(clearMask_);
  if (scene_ || guiOnly) RenderPhase();
  if (context_) context_->Swap();
  done = true;
  SwitchToLoadIfPending(done);
}

// Whole logic steps while the accumulator exceeds one step (by a margin), then one remainder
// step when more than a trace is left; a trace stays for the next frame.
template <class Step>
void TEngine::ConsumeLogicTime(const Step& step) {
  while (logicAccumulator_ > kLogicThreshold) {
    step(kLogicStep);
    logicAccumulator_ -= kLogicStep;
  }
  if (logicAccumulator_ > kRemainderThreshold) {
    step(logicAccumulator_);
    logicAccumulator_ = 0;
  }
}

void TEngine::LogicSteps() {
  ConsumeLogicTime([this](double dt) {
    if (OnLogicStep) OnLogicStep(*this, dt);
    UpdateSound(dt);
    if (timeManager_) timeManager_->Update(1, static_cast<float>(dt));
  });
}

void TEngine::UpdateSound(double dt) {
  if (!soundManager_ || soundManager_->SoundDisabled()) return;
  if (soundEnvironment_) soundEnvironment_->Update(dt);
  soundManager_->Update(dt);
}

void TEngine::SolverStep(double dt) {
  if (solver_) solver_->Step(dt);
  if (timeManager_) timeManager_->Update(2, static_cast<float>(dt));
}

void TEngine::PhysicsSteps() {
  while (physicsAccumulator_ >= kPhysicsStep) {
    SolverStep(kPhysicsStep * timeScale);
    physicsAccumulator_ -= kPhysicsStep;
  }
  if (physicsAccumulator_ > 0) {
    SolverStep(physicsAccumulator_ * timeScale);
    physicsAccumulator_ = 0;
  }
}

void TEngine::RenderPhase() {
  if (guiOnly) {
    ClearBuffers(kColorDepthMask);
    RenderGui();
    return;
  }
  if (!physicsPaused) PhysicsSteps();
  Render(false);
}

void TEngine::Render(bool skipTimeList) {
  if (camera_ && HasGL()) camera_->Apply();
  if (!skipTimeList && timeManager_) timeManager_->Update(0, static_cast<float>(frameTime_));
  if (OnRender) OnRender(*this, frameTime_);
  if (SceneDraw.ResetFrameStats) SceneDraw.ResetFrameStats();
  // Without a camera there is no frustum to select the scene with.
  if (camera_) RenderScene();
  RenderGui();
}

void TEngine::RenderGui() {
  if (guiFramework_ && HasGL()) guiFramework_->Render();
  if (overlay_) overlay_->Render();
}

namespace {

template <class... Args>
void CallHook(const std::function<void(Args...)>& hook, Args... args) {
  if (hook) hook(args...);
}

// Colour or depth writes off for one step; back on however the step ends.
struct TColorWritesOff {
  explicit TColorWritesOff(bool gl) : gl(gl) { if (gl) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); }
  ~TColorWritesOff() { if (gl) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }
  bool gl;
};
struct TDepthWritesOff {
  explicit TDepthWritesOff(bool gl) : gl(gl) { if (gl) glDepthMask(GL_FALSE); }
  ~TDepthWritesOff() { if (gl) glDepthMask(GL_TRUE); }
  bool gl;
};

}  // namespace

void TEngine::QuadtreeAddObject(void*, IQuadtreeObject* object) { object->QueueGeometry(); }

// Empties the renderer's lists and queues what the camera sees, for the normal case.
void TEngine::SelectSceneObjects() {
  CallHook(SceneDraw.ClearGeometry);
  CallHook(SceneDraw.SetRenderCase, rcAboveWater);
  if (quadtree_) {
    static const TQuadtreeScene::TAddObjectCallback add = &TEngine::QuadtreeAddObject;
    quadtree_->SelectObjects(camera_->GetFrustum(), false, add, quadtree_.get());
  }
}

void TEngine::RenderScene() {
  CallHook(SceneDraw.ApplyLight);
  if (HasGL()) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
  }
  CallHook(SceneDraw.RenderWaterTextures);
  CallHook(SceneDraw.RenderShadows);
  SelectSceneObjects();
  CallHook(SceneDraw.DrawOpaque);
  {
    // The opaque list once more into the depth buffer only, as the water clips it.
    TColorWritesOff colorOff(HasGL());
    CallHook(SceneDraw.SetRenderCase, rcWaterClip);
    CallHook(SceneDraw.DrawOpaque);
  }
  CallHook(SceneDraw.DrawSky);
  {
    TDepthWritesOff depthOff(HasGL());
    CallHook(SceneDraw.RenderWater);
  }
  // The sky is drawn alone and empties the lists: select again for the transparent pass.
  SelectSceneObjects();
  CallHook(SceneDraw.QueueParticles);
  CallHook(SceneDraw.DrawTransparent);
  CallHook(SceneDraw.DrawLensFlare);
  if (devel_.enabled) DbgRender();
}

void TEngine::ClearBuffers(unsigned mask) {
  if (HasGL() && mask) glClear(mask);
}

void TEngine::StartLoading(TLoadEvent event) {
  if (onLoadEvent_) return;
  if (!event) RaiseAssertionFailed("TEngine.StartLoading: OnLoadEvent must be assigned.", __FILE__, __LINE__);
  onLoadEvent_ = std::move(event);
  if (host_ && host_->HasIdleHandler()) {
    loadSwitchPending_ = true;
  } else {
    bool done = false;
    LoadIdleHandler(done);
  }
}

void TEngine::LoadIdleHandler(bool& done) {
  // A failed load still hands over to the frame loop, at once.
  done = false;
  if (host_) host_->SetIdleHandler(nullptr);
  // Whatever the load does, the loop goes back to normal frames: a failed load must not
  // leave the program stuck in the load handler.
  struct Restore {
    TEngine* e;
    ~Restore() {
      e->onLoadEvent_ = nullptr;
      if (e->host_) e->host_->SetIdleHandler([eng = e](bool& d) { eng->IdleHandler(d); });
      e->ResetStats();
    }
  } restore{this};
  TLoadEvent event = onLoadEvent_;
  event();
}

void TEngine::ResetStats() {
  timeNow_ = previousFrameTime_ = rateWindowStart_ = frameTime_ = 0;
  logicAccumulator_ = physicsAccumulator_ = 0;
  rateWindowElapsed_ = averageFrameRate_ = momentaryFrameRate_ = 0;
}
