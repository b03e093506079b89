/*
 * Recording fakes for what the environment loads, plus a temporary folder and the text of a sample
 * "Nature" file. TFakeNatureServices is the hub: each loader call appends one line to its public
 * log and hands back a fake object. CreateWater gives the fake water a grid or simple setup that
 * writes into the same log. A test therefore reads one ordered list of cube map, flare, sky, water
 * and ground calls. SampleNatureText splices in waves and ground paths that the caller has already
 * written into a TTempFolder.
 */
#pragma once
// Stand-ins for what the environment loads (cube map, flare atlas, sky model, water, ground),
// recording every call, and a temporary folder with a complete "Nature" file.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/environment/Environment.h"
#include "engine/water/WaterBase.h"
#include "platform/Format.h"

// A texture of a fixed size that is never bound.
class TFakeTexture : public ITexture {
public:
  TFakeTexture(int w, int h) : w_(w), h_(h) {}
  int32_t _AddRef() override { return ++refs_; }
  // The count starts at zero, so an owner must add a reference before the first release; the
  // release that brings it back to zero deletes the object and returns 0.
  int32_t _Release() override {
    if (--refs_ == 0) {
      delete this;
      return 0;
    }
    return refs_;
  }
  void Bind() override {}
  int GetWidth() override { return w_; }
  int GetHeight() override { return h_; }

private:
  // Only the size is kept: the fake has no pixels and Bind does nothing.
  int w_, h_, refs_ = 0;
};

class TFakeWater : public TWaterBase {
public:
  // Neither rendering call records anything, so the log holds only setup and tuning lines for the
  // water.
  void Render(double) override {}
  void RenderTextures() override {}
};

using TCallLog = std::vector<std::string>;

class TFakeGridSetup : public IProjGridWaterSetup {
public:
  // Both references must outlive the setup; in CreateWater the water is the Surface owned by the
  // same TNatureWater.
  TFakeGridSetup(TWaterBase& water, TCallLog& log) : water_(water), log_(log) {}
  bool Initialized() const override { return initialized_; }
  std::string WavesFileName() const override { return wavesFile_; }
  std::string BeachMeshName() const override { return beachMesh_; }
  void Setup(const std::string& WavesFile, int PointCount, const std::string& BeachMeshFile, int FrameCount,
             int GridSize, float WaveRange, float WaveBase) override {
    // WaveBase and WaveRange go on to the water's Initialize in that order, the reverse of their
    // order in the parameter list.
    water_.Initialize(WaveBase, WaveRange);
    // The names are kept so that WavesFileName and BeachMeshName report what the last Setup
    // received.
    wavesFile_ = WavesFile;
    beachMesh_ = BeachMeshFile;
    initialized_ = true;
    // Only the file name of WavesFile is logged, so the line does not depend on the temporary
    // folder, e.g. "Setup(waves.cache,40,beach.kvb,16,128,0.75,1.5)".
    log_.push_back(Format("Setup(%s,%d,%s,%d,%d,%g,%g)", std::filesystem::path(WavesFile).filename().c_str(),
                          PointCount, BeachMeshFile.c_str(), FrameCount, GridSize, WaveRange, WaveBase));
  }
  void SetDeepVisibility(float v) override { Log("DeepVisibility", v); }
  void SetDeepColor(const TColorRGBA& c) override {
    // Red, green and blue are scaled back by 255 and alpha is left as it is, so a file colour of
    // R=20 G=40 B=60 logs as "DeepColor(20,40,60,1)".
    log_.push_back(Format("DeepColor(%g,%g,%g,%g)", c.r * 255, c.g * 255, c.b * 255, c.a));
  }
  void SetWavesInvSize1(float v) override { Log("WavesInvSize1", v); }
  void SetWavesInvSize2(float v) override { Log("WavesInvSize2", v); }
  void SetWavesBlend(float v) override { Log("WavesBlend", v); }
  void SetDisortionX(float v) override { Log("DisortionX", v); }
  void SetDisortionY(float v) override { Log("DisortionY", v); }
  void SetBeachWavesInvSize(float v) override { Log("BeachWavesInvSize", v); }
  void SetBeachSurgeHeight(float v) override { Log("BeachSurgeHeight", v); }
  void SetBeachHeightWeight(float v) override { Log("BeachHeightWeight", v); }
  void SetHeightMult(float v) override { Log("HeightMult", v); }

private:
  // %g prints the shortest form, so 6 logs as "6" and 0.0016 as "0.0016", which the tests compare
  // as exact strings.
  void Log(const char* name, float v) { log_.push_back(Format("%s(%g)", name, v)); }
  TWaterBase& water_;
  TCallLog& log_;
  bool initialized_ = false;
  std::string wavesFile_, beachMesh_;
};

class TFakeSimpleSetup : public ISimpleWaterSetup {
public:
  explicit TFakeSimpleSetup(TCallLog& log) : log_(log) {}
  void Setup(const std::string& WavesFile, int GridSize, int FrameCount, int PointCount, float AnimSpeed,
             float InvSize, float HeightMult, float WaveRange, float WaveBase) override {
    // The simple setup only logs: unlike the grid setup, it never calls Initialize on the water.
    log_.push_back(Format("SimpleSetup(%s,%d,%d,%d,%g,%g,%g,%g,%g)",
                          std::filesystem::path(WavesFile).filename().c_str(), GridSize, FrameCount, PointCount,
                          AnimSpeed, InvSize, HeightMult, WaveRange, WaveBase));
  }

private:
  TCallLog& log_;
};

class TFakeSkyModel : public ISkyModel {
public:
  explicit TFakeSkyModel(float radius) : radius_(radius) {}
  // Reports the radius it was given and draws nothing.
  float BoundingRadius() const override { return radius_; }
  void DrawSubObjects(TRenderCase) override {}

private:
  float radius_;
};

class TFakeNatureServices : public INatureServices {
public:
  TRefPtr<ITexture> LoadCubeMap(const std::array<std::string, 6>& faces) override {
    std::string text = "CubeMap(";
    // Comparing addresses finds the last face even when two face names are equal; commas separate
    // the names and ")" closes the list.
    for (const std::string& f : faces) text += f + (&f == &faces.back() ? ")" : ",");
    log.push_back(text);
    // Each call returns a new 64 x 64 fake texture.
    return TRefPtr<ITexture>(new TFakeTexture(64, 64));
  }
  TRefPtr<ITexture> LoadFlareTexture(const std::string& file, bool disableCompression) override {
    log.push_back(Format("Flare(%s,%d)", file.c_str(), disableCompression ? 1 : 0));
    // The 256 x 256 size is what the build divides the frame sizes by, and the compression flag is
    // logged as 1 or 0.
    return TRefPtr<ITexture>(new TFakeTexture(256, 256));
  }
  std::unique_ptr<ISkyModel> LoadSkyModel(const std::string& file) override {
    log.push_back("Sky(" + file + ")");
    return std::make_unique<TFakeSkyModel>(450.0f);
  }
  TNatureWater CreateWater(TWaterKind kind) override {
    TNatureWater w;
    // With makeWater false the result is empty, with no surface and no setup.
    if (!makeWater) return w;
    w.Surface = std::make_unique<TFakeWater>();
    if (kind == TWaterKind::ProjectedGrid)
      w.ProjGrid = std::make_unique<TFakeGridSetup>(*w.Surface, log);
    else
      w.Simple = std::make_unique<TFakeSimpleSetup>(log);
    return w;
  }
  void BuildGround(const std::string& cacheFile, const std::string& meshFile, int size, const TMat4&) override {
    // The placement matrix is not logged; only the two file names and the size are.
    log.push_back(Format("Ground(%s,%s,%d)", cacheFile.c_str(), meshFile.c_str(), size));
  }

  // One log shared by the services and every setup they create.
  TCallLog log;
  bool makeWater = true;
};

// A temporary folder, removed with everything in it.
class TTempFolder {
public:
  TTempFolder() {
    // The process id and a per-process counter give each folder a distinct name, both within one
    // run and across runs going on at the same time.
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("nature-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  ~TTempFolder() {
    std::error_code e;
    // Owner permissions are added back first so that remove_all can enter a folder a test made
    // unreadable; the error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, e);
    std::filesystem::remove_all(path_, e);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path p = path_ / name;
    // Missing parent folders are made, so nested names such as "elsewhere/deeper/day.xml" work.
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement; binary mode writes the bytes unchanged.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

// A complete "Nature" file whose every value differs from its neighbours. wavesFile and
// groundMesh must name existing files (no search paths are set up in these tests).
inline std::string SampleNatureText(const std::string& wavesFile, const std::string& groundMesh) {
  // Direction (0, 3, 4) has length 5, so it normalises to (0, 0.6, 0.8), and Ambient 51, 102, 153
  // divided by 255 gives 0.2, 0.4, 0.6: the numbers the build tests expect.
  return R"(<?xml version="1.0" encoding="utf-8"?>
<!-- test environment -->
<Nature>
	<EnvCubeMap>
		<Front>f.tga</Front>
		<Back>b.tga</Back>
		<Left>l.tga</Left>
		<Right>r.tga</Right>
		<Top>t.tga</Top>
		<Bottom>d.tga</Bottom>
	</EnvCubeMap>
	<FogColor R="10" G="20" B="30" />
	<Sun>
		<!-- towards the sun -->
		<Direction X="0" Y="3" Z="4" />
		<Ambient R="51" G="102" B="153" />
		<Diffuse R="255" G="204" B="0" />
		<Specular R="1" G="2" B="3" />
	</Sun>
	<Sky>
		<MeshFilename>sky.sob</MeshFilename>
		<TextureFilename>unused.tga</TextureFilename>
		<KeepHorizont>True</KeepHorizont>
	</Sky>
	<LensEffect TextureFile="flare.tga" FrameSizeX="64" FrameSizeY="32">
		<Dummy />
		<Flare LengthScale="0" SizeScale="0.25" />
		<Flare LengthScale="-1" SizeScale="0.5" />
		<Flare LengthScale="-2" SizeScale="0.125" />
	</LensEffect>
	<Water>
		<WaveBase>1.5</WaveBase>
		<WaveRange>0.75</WaveRange>
		<DeepVisibility>6</DeepVisibility>
		<DeepColor R="20" G="40" B="60" />
		<Waves0AnimSpeed>12</Waves0AnimSpeed>
		<Waves1AnimSpeed>20</Waves1AnimSpeed>
		<WavesBaseAnimSpeed>0.01</WavesBaseAnimSpeed>
		<WavesInvSize1>0.05</WavesInvSize1>
		<WavesInvSize2>0.125</WavesInvSize2>
		<WavesBlend>0.35</WavesBlend>
		<WavesImageSize>128</WavesImageSize>
		<WavesPointCount>40</WavesPointCount>
		<WavesFrameCount>16</WavesFrameCount>
		<DisortionX>0.02</DisortionX>
		<DisortionY>0.03</DisortionY>
		<WavesFile>)" + wavesFile + R"(</WavesFile>
		<BeachMeshFile>beach.kvb</BeachMeshFile>
		<BeachWavesInvSize>0.0016</BeachWavesInvSize>
		<BeachSurgeHeight>3</BeachSurgeHeight>
		<BeachHeightWeight>0.6</BeachHeightWeight>
		<HeightMult>2</HeightMult>
	</Water>
	<GroundCollisionMeshFile>)" + groundMesh + R"(</GroundCollisionMeshFile>
	<GroundCollisionStorageFile>ground.cache</GroundCollisionStorageFile>
	<GroundCollisionSize>256</GroundCollisionSize>
</Nature>
)";
}
