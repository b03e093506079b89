#pragma once
// The engine singleton: owns the engine managers, the GL context of the main window, the
// viewport and the frame timing, and runs the frame loop as the application's idle handler:
// fixed 0.025 s logic steps, fixed 0.0125 s physics steps, the render phase in a fixed order,
// and deferred one-shot loads. Managers of subsystems that a build lacks are simply absent:
// every use of one is skipped.
//
// Lifecycle: TEngine(engineIni, host, clock) -> Initialize(renderControl) -> Run() ... Stop().
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/DevelAdditions.h"
#include "engine/FrameClock.h"
#include "engine/render/RenderCase.h"

class TIniFile;
class TScene;
class TCamera;
class TTimeManager;
class TTextureManager;
class TEngineGuiTextures;
class TPhysicsSolver;
class TMeshManager;
class TGLContext;
class TMainForm;
class TGeometryRenderer;
class TQuadtreeScene;
class IQuadtreeObject;
class TSoundManager;
class TSoundSampleManager;
class TSoundEnvironment;
class TGraphicClassManager;
class TEngineShaderSource;
class TGuiFramework;
class TNature;
class INatureServices;
class TWaterBase;
class TShadowsRenderer;

// What the engine needs from the application object: the idle-handler slot and the loop.
class IIdleHost {
public:
  virtual ~IIdleHost() = default;
  // Installs the handler called whenever the loop is idle; an empty function removes it.
  virtual void SetIdleHandler(std::function<void(bool& done)> handler) = 0;
  virtual bool HasIdleHandler() const = 0;
  // Runs the message loop until the application terminates.
  virtual void RunMessageLoop() = 0;
};

// Anything drawn after the scene (the GUI framework installs itself here).
class IEngineOverlay {
public:
  virtual ~IEngineOverlay() = default;
  virtual void Render() = 0;
};

class TEngine {
public:
  using TStepEvent = std::function<void(TEngine& sender, double dt)>;
  using TLoadEvent = std::function<void()>;

  static constexpr double kLogicStep = 0.025;
  static constexpr double kPhysicsStep = 0.0125;

  // Creates the engine and its managers. Throws EEngineError when another engine exists or the
  // clock has no high-resolution counter; callers show the initialization-error box
  // (ReportInitializationError) and end the program.
  TEngine(std::unique_ptr<TIniFile> engineIni, IIdleHost* host, std::unique_ptr<IFrameClock> clock);
  ~TEngine();
  TEngine(const TEngine&) = delete;
  TEngine& operator=(const TEngine&) = delete;

  // The context on the render control's window, capabilities, default GL state, managers.
  void Initialize(TMainForm* renderControl);
  // Installs the idle handler (unless noIdleHandler) and runs the message loop.
  void Run(bool noIdleHandler);
  // Frees the scene and empties every manager.
  void Stop();

  void StartLoading(TLoadEvent event);
  bool LoadPending() const { return static_cast<bool>(onLoadEvent_); }

  // One idle call of the frame loop, and the one-shot load handler.
  void IdleHandler(bool& done);
  void LoadIdleHandler(bool& done);

  void UpdateViewport();
  void SetViewport(int x, int y, int width, int height);
  void ApplyViewport();
  void SetCamera(TCamera* camera);
  TCamera* Camera() const { return camera_; }
  void SetDefaultGLState();
  void ResetStats();

  // The scene drawn; the engine owns it from here on and frees it in Stop or when another
  // scene replaces it. A camera inside the freed scene stops being the engine's camera.
  void SetScene(std::unique_ptr<TScene> scene);
  TScene* Scene() const { return scene_.get(); }
  void SetOverlay(IEngineOverlay* overlay) { overlay_ = overlay; }
  // The GUI framework drawn after the scene: the engine's own (made by Initialize) until the run
  // manager installs its own, which it owns; installing nullptr (before freeing its own) puts
  // the engine's back.
  void SetGuiFramework(TGuiFramework* framework) { guiFramework_ = framework ? framework : ownGuiFramework_.get(); }
  TGuiFramework* GuiFramework() const { return guiFramework_; }

  TIniFile& EngineIni() { return *engineIni_; }
  TTimeManager* TimeManager() const { return timeManager_.get(); }
  TTextureManager* TextureManager() const { return textureManager_.get(); }
  TPhysicsSolver* Solver() const { return solver_.get(); }
  // Created by Initialize; its counters are reset once per rendered frame.
  TGeometryRenderer* GeometryRenderer() const { return geometryRenderer_.get(); }
  TSoundManager* SoundManager() const { return soundManager_.get(); }
  TSoundSampleManager* SampleManager() const { return sampleManager_.get(); }
  TSoundEnvironment* SoundEnvironment() const { return soundEnvironment_.get(); }
  // The environment (sun, fog, sky, lens flare, water); its water is made by Initialize.
  TNature* Environment() const { return nature_.get(); }
  // Sun shadows: created with the engine, its targets made by Initialize (with GL).
  TShadowsRenderer* ShadowsRenderer() const { return shadowsRenderer_.get(); }
  bool HasGL() const { return static_cast<bool>(context_); }

  TStepEvent OnLogicStep, OnRender, OnBeforeFrame, OnAfterFrame;

  // ---- Scene drawing ----------------------------------------------------------------------
  // The steps of the scene draw that belong to subsystems outside the engine object (the
  // geometry renderer and the materials, light, water, shadows, sky, lens flare, particles).
  // RenderScene keeps their order and skips the empty ones.
  struct TSceneDrawHooks {
    std::function<void()> ResetFrameStats;  // renderer's draw-call and triangle counters, water's
    std::function<void()> ApplyLight;       // sun into GL light 0
    std::function<void()> RenderWaterTextures;
    std::function<void()> RenderShadows;
    std::function<void()> ClearGeometry;  // empties the geometry renderer's lists
    std::function<void(TRenderCase)> SetRenderCase;
    std::function<void()> DrawOpaque;
    std::function<void()> DrawSky;
    std::function<void()> RenderWater;
    std::function<void()> QueueParticles;  // particle systems and spray bursts
    std::function<void()> DrawTransparent;
    std::function<void()> DrawLensFlare;
  };
  TSceneDrawHooks SceneDraw;

  // The sea drawn by steps 2 and 7 of the scene draw (its textures, then the surface), or null.
  // The environment owns it (Initialize makes the one the hardware allows); it becomes the
  // current water. Freed by Stop.
  void SetWater(std::unique_ptr<TWaterBase> water);
  TWaterBase* Water() const;

  // The spatial index of model parts; created by Initialize, emptied by Stop.
  TQuadtreeScene* Quadtree() const { return quadtree_.get(); }
  // The scene draw's selection callback (data is the quadtree): queues the object's geometry.
  static void QuadtreeAddObject(void* quadtree, IQuadtreeObject* object);

  bool physicsPaused = false;
  bool guiOnly = false;
  // Wait mode: one frame per message instead of a continuous loop (no program uses it).
  bool waitForMessages = false;
  float timeScale = 1.0f;

  // Statistics.
  double FrameTime() const { return frameTime_; }
  double AverageFrameRate() const { return averageFrameRate_; }
  double MomentaryFrameRate() const { return momentaryFrameRate_; }
  double LogicAccumulator() const { return logicAccumulator_; }
  double PhysicsAccumulator() const { return physicsAccumulator_; }
  int GLMajor() const { return glMajor_; }
  int GLMinor() const { return glMinor_; }
  bool Multisampling() const { return multisampling_; }
  int ViewportWidth() const { return vpWidth_; }
  int ViewportHeight() const { return vpHeight_; }
  const std::string& ShadersPath() const { return shadersPath_; }
  // Materials; null before Initialize and without GL.
  TGraphicClassManager* GraphicClasses() const { return graphicClasses_.get(); }

  // ---- Developer tools (DevelAdditions.cpp) ------------------------------------------------
  // Switches the additions on and reads the [Debug] keys; the tools call it before Initialize.
  // toolSettings: the tools' own settings file (not owned), where the Ctrl+Alt toggles are
  // written, so the engine settings the game shares stay as they are; a switch it lacks is
  // read from "Engine.ini". Null: "Engine.ini" for both.
  void EnableDevel(bool viewer, TIniFile* toolSettings = nullptr);
  TDevelState& Devel() { return devel_; }
  // Ctrl+Alt keys; modifiers kDevelShift | kDevelAlt | kDevelCtrl. True when handled.
  bool HandleDevelKey(int key, int modifiers);
  // Asks for a point name and appends it with the camera's position to "CameraPositions.txt".
  void SaveCameraPosition();
  void SetPhysicsPaused(bool value);
  void SetPaused(bool value);
  bool Paused() const { return devel_.paused; }
  // The debug view, last of the scene drawing; only while the additions are on.
  void DbgRender();
  // Called by every render target as it is created: [Debug] Veyra forces the older paths.
  void DevelRenderTargetCreating();

  // Test seams: put time straight into the accumulators.
  void AddTime(double seconds) { logicAccumulator_ += seconds; physicsAccumulator_ += seconds; }

  void UpdateFrameTimer();
  void LogicSteps();
  void PhysicsSteps();
  void RenderPhase();
  void Render(bool skipTimeList);

private:
  void InitGL();
  void CheckGLCapabilities();
  void RenderScene();
  void SelectSceneObjects();
  void IdleHandlerWaiting(bool& done);
  void SwitchToLoadIfPending(bool& done);
  template <class Step>
  void ConsumeLogicTime(const Step& step);
  void UpdateSound(double dt);
  void ClearBuffers(unsigned mask);
  void SolverStep(double dt);
  void CreateGraphicClasses();
  void InstallSceneDrawDefaults();
  void InstallEnvironmentDraw();
  void ReleaseScene();
  void RenderGui();

  std::unique_ptr<TIniFile> engineIni_;
  TIniFile* toolSettings_ = nullptr;  // the tools' [Debug] switches (DevelAdditions.cpp)
  bool DebugSwitch(const char* name) const;
  IIdleHost* host_;
  std::unique_ptr<IFrameClock> clock_;
  TMainForm* renderControl_ = nullptr;
  std::unique_ptr<TGLContext> context_;

  int glMajor_ = 0, glMinor_ = 0;
  std::string shadersPath_;
  int vpX_ = 0, vpY_ = 0, vpWidth_ = 0, vpHeight_ = 0;
  double logicAccumulator_ = 0, physicsAccumulator_ = 0;
  TLoadEvent onLoadEvent_;
  bool loadSwitchPending_ = false;
  unsigned clearMask_ = 0;
  bool multisampling_ = false;
  bool slowHardware_ = false;

  double timeNow_ = 0, previousFrameTime_ = 0, rateWindowStart_ = 0, frameTime_ = 0;
  double rateWindowElapsed_ = 0, averageFrameRate_ = 0, momentaryFrameRate_ = 25.0;
  int64_t windowFrameCount_ = 0;

  std::unique_ptr<TTimeManager> timeManager_;
  std::unique_ptr<TMeshManager> meshManager_;
  std::unique_ptr<TTextureManager> textureManager_;
  std::unique_ptr<TEngineGuiTextures> guiTextures_;  // the GUI toolkit's way to the textures
  std::unique_ptr<TPhysicsSolver> solver_;
  std::unique_ptr<TScene> scene_;
  std::unique_ptr<TGeometryRenderer> geometryRenderer_;
  std::unique_ptr<TQuadtreeScene> quadtree_;
  // Sound: the device opens in Initialize.
  std::unique_ptr<TSoundManager> soundManager_;
  std::unique_ptr<TSoundSampleManager> sampleManager_;
  std::unique_ptr<TSoundEnvironment> soundEnvironment_;
  std::unique_ptr<TShadowsRenderer> shadowsRenderer_;
  TCamera* camera_ = nullptr;
  IEngineOverlay* overlay_ = nullptr;
  // Materials and the engine values their programs read.
  std::unique_ptr<TEngineShaderSource> shaderSource_;
  std::unique_ptr<TGraphicClassManager> graphicClasses_;
  std::unique_ptr<TGuiFramework> ownGuiFramework_;
  TGuiFramework* guiFramework_ = nullptr;
  // The environment and its loaders.
  std::unique_ptr<INatureServices> natureServices_;
  std::unique_ptr<TNature> nature_;
  TDevelState devel_;
};

// The engine of the process, or nullptr.
TEngine* Engine();

// The report of an exception raised while creating the engine, with its class, for the log.
std::string InitializationErrorText(const std::exception& e);
// What the initialization-error box tells the player: the message, without the class.
std::string InitializationErrorBoxText(const std::exception& e);
// Logs the report and shows the box (error icon, the program's name as caption).
void ReportInitializationError(const std::exception& e);
