#pragma once
// A program folder for the water renderers on a real context: the shipped shaders, the
// generated water assets and a wave cache, with file services, texture and mesh managers and a
// camera over the sea. Removed again after each test.
#include <epoxy/gl.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/FileServices.h"
#include "engine/render/MeshManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Camera.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/TestEngineIni.h"

class WaterGLTest : public GLTest {
protected:
  void WindowSize(int& width, int& height) override {
    width = 320;
    height = 200;
  }
  void SetUp() override;
  void TearDown() override;

  // The camera at pos looking along +Y pitched down by pitchDeg, applied and made the render
  // camera.
  void PlaceCamera(const TVec3& pos, float pitchDeg, float far = 800.0f);
  std::string WavesFile() const { return (folder_ / "data" / "waves.cache").string(); }
  // Clears to a sky colour (R 150, G 170, B 200) with depth 1.
  static void ClearToSky();

  std::filesystem::path folder_;
  std::unique_ptr<TTestEngineIni> ini_;
  std::unique_ptr<TIniFile> engineIni_;
  std::unique_ptr<TFileServices> files_;
  std::unique_ptr<TTextureManager> textures_;
  std::unique_ptr<TMeshManager> meshes_;
  TCamera camera_;
};

// Mean red, green and blue over [x0, x1) x [y0, y1) of a snapshot.
// A pixel of open sea: bluish and not the test sky's clear colour.
bool IsSea(const struct TSnapshotPixel& p);

struct TMeanColour {
  double r = 0, g = 0, b = 0;
};
TMeanColour MeanColour(const class TSnapshot& shot, int x0, int y0, int x1, int y1);
// The scene is symmetric about the view's vertical centre line: the two halves of the sea
// below the horizon must look alike (a swapped normal channel shades one side differently).
void ExpectHalvesAlike(const class TSnapshot& shot, int seaTop);

// Rows right below the island's near waterline (centre column, as the camera projects it) that
// show the island in the sea (green or sand, where open sea is bluer than green).
int IslandReflectionRows(const class TSnapshot& shot, const TCamera& camera);

// The water values the tests set up with: level 0, wave range 1, a small wave cache.
inline constexpr int kTestGridSize = 32, kTestFrames = 8, kTestPoints = 6;
