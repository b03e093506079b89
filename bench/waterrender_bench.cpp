// The projected-grid water at 1280 x 720 on the machine's GL driver: milliseconds per frame for
// the water passes alone (textures, height, normal and surface passes) and for the whole frame
// (clear, the same passes, swap). Needs a display (run under xvfb-run); skips without one.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/FileServices.h"
#include "engine/render/MeshManager.h"
#include "engine/render/RenderCamera.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Camera.h"
#include "engine/water/Water.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"
#include "tools/assetgen/WaterAssets.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Creates the parent folders first, then writes the bytes in binary mode so nothing is translated.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Window, program folder, managers and a set-up water; torn down in reverse.
struct TWaterBench {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  fs::path folder;
  std::unique_ptr<TFileServices> files;
  std::unique_ptr<TIniFile> ini;
  std::unique_ptr<TTextureManager> textures;
  std::unique_ptr<TMeshManager> meshes;
  std::unique_ptr<TProjGridWater> water;
  TCamera camera;
  std::string error;

  // Sets up SDL, a hidden compatibility-profile window with a 24-bit depth buffer, a program
  // folder with shaders and generated water assets, the managers, the water and a camera; on
  // failure it records the SDL error through Fail and returns false, leaving cleanup to the
  // destructor.
  bool Open() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail(SDL_GetError());
    // These attributes must be set before the window and context are created to take effect.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("water bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return Fail(SDL_GetError());
    context = SDL_GL_CreateContext(window);
    if (!context) return Fail(SDL_GetError());
    // Swap interval 0 so swaps do not wait for the display's refresh.
    SDL_GL_SetSwapInterval(0);
    ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));

    folder = fs::temp_directory_path() / ("water-bench-" + std::to_string(SDL_GetTicks()));
    WriteBytes(folder / "FS.ini", "[Path]\ndata\\\n");
    fs::create_directories(folder / "data");
    // Shaders are copied from the source tree's data/data/shaders, found from this file's path.
    fs::copy(fs::path(__FILE__).parent_path().parent_path() / "data" / "data" / "shaders", folder / "data" / "shaders",
             fs::copy_options::recursive);
    // Generated fresnel and foam textures and the beach mesh are written under data at the names
    // the water setup uses.
    WriteBytes(folder / "data" / kFresnelFile, MakeFresnelTga());
    WriteBytes(folder / "data" / kTrailFoamFile, MakeTrailFoamTga());
    WriteBytes(folder / "data" / kBeachMeshFile, MakeBeachKvb());
    // Caps texture size at 2048 for the texture manager, which reads this file.
    WriteBytes(folder / "Engine.ini", "[Textures]\nMaxSize=2048\n");
    files = std::make_unique<TFileServices>("FS.ini", folder.string());
    files->SetDefaultPaths();
    ini = std::make_unique<TIniFile>((folder / "Engine.ini").string());
    textures = std::make_unique<TTextureManager>();
    textures->Initialize(*ini);
    meshes = std::make_unique<TMeshManager>();
    water = std::make_unique<TProjGridWater>(ini.get());
    water->Setup((folder / "data" / "waves.cache").string(), DefaultWavePointCount, kBeachMeshFile,
                 DefaultWaveFrameCount, DefaultWaveGridSize, 1.0f, 0.0f);

    // Looking along +y and slightly down, from y = -150 at 8 up.
    camera.SetOrientation({0, 0.99f, -0.14f}, {0, 0.14f, 0.99f});
    camera.SetPosition({0, -150, 8});
    camera.UpdateWorld(true);
    camera.SetAspect(static_cast<float>(kWidth) / kHeight);
    camera.SetFovY(60.0f);
    camera.SetNearPlane(0.5f);
    camera.SetFarPlane(1500.0f);
    glViewport(0, 0, kWidth, kHeight);
    camera.Apply();
    // The render camera is global; the destructor clears it before anything else is freed.
    SetRenderCamera(&camera);
    return true;
  }
  bool Fail(const std::string& text) {
    error = text;
    return false;
  }
  // Water textures come first, then the surface with depth testing on and depth writes off; writes
  // are turned back on so the next frame's clear covers depth.
  void WaterPasses() {
    camera.Apply();
    water->RenderTextures();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    water->Render(0.02);
    glDepthMask(GL_TRUE);
  }
  // Frees in reverse of Open: the water before the managers and file services, then the folder,
  // context and window; the null and empty checks cover an Open that stopped early.
  ~TWaterBench() {
    SetRenderCamera(nullptr);
    water.reset();
    meshes.reset();
    textures.reset();
    files.reset();
    if (!folder.empty()) fs::remove_all(folder);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

void BM_ProjGridWaterPasses(benchmark::State& state) {
  TWaterBench bench;
  if (!bench.Open()) {
    state.SkipWithError(("no GL window: " + bench.error).c_str());
    return;
  }
  for (auto _ : state) {
    bench.WaterPasses();
    // glFinish makes each iteration wait for the GPU, so driver time is counted, not just
    // submission.
    glFinish();
  }
  state.SetLabel("1280x720, grid 128x128, maps 512");
}
BENCHMARK(BM_ProjGridWaterPasses)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ProjGridWholeFrame(benchmark::State& state) {
  TWaterBench bench;
  if (!bench.Open()) {
    state.SkipWithError(("no GL window: " + bench.error).c_str());
    return;
  }
  for (auto _ : state) {
    glClearColor(0.6f, 0.7f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bench.WaterPasses();
    SDL_GL_SwapWindow(bench.window);
    glFinish();
  }
  state.SetLabel("1280x720, clear + water + swap");
}
BENCHMARK(BM_ProjGridWholeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
