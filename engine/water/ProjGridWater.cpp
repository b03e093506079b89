/*
 * Renders water as a projected grid: each frame a projector matrix is derived from a camera, the
 * grid's eight near and far corner points are projected through it, and several off-screen passes
 * build the maps that the final surface draw samples. Setup loads the shader programs, wave frame
 * textures, the Fresnel ramp, the beach mesh and the render targets, and sets initialized_ only
 * once every step has succeeded; Clear releases them all. Render computes the projector and the
 * corner uniforms first, then fills the wake, wave height, vertex height, screen height and normal
 * maps in that order, and finally calls MainDraw. The tuning setters store their value and also
 * push it into whichever programs exist, so they work both before Setup and during drawing.
 */
#include "engine/water/ProjGridWater.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "core/FileServices.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/MeshManager.h"
#include "engine/render/RenderCamera.h"
#include "engine/render/RenderableMesh.h"
#include "engine/resources/ImageFile.h"
#include "engine/resources/TextureManager.h"
#include "engine/resources/TextureUpload.h"
#include "engine/scene/Camera.h"
#include "engine/water/WaterSurroundings.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"

// ---- Files and grids ----------------------------------------------------------------------

std::string ResolveWaterFile(const std::string& name) {
  // With no file services the name comes back unresolved, and no lookup error is raised.
  TFileServices* fs = FileServices();
  if (!fs) return name;
  // The plain name is tried first and then the same name under "shaders\\". Each failed lookup's
  // Exception is swallowed so the next one can run, and a new Exception naming the file is thrown
  // only when both fail.
  try {
    return fs->FindFile(name);
  } catch (const Exception&) {
  }
  try {
    return fs->FindFile("shaders\\" + name);
  } catch (const Exception&) {
  }
  throw Exception("File not found: " + name);
}

void ApplyWaterAnisotropy(int anisotropy, const TTextureLimits& limits) {
  // This acts on whatever GL_TEXTURE_2D is currently bound, so the caller must bind first. A
  // request of zero or less, or limits reporting no anisotropy, leaves the texture untouched.
  if (anisotropy > 0 && limits.maxAnisotropy >= 1) SetTextureAnisotropy(GL_TEXTURE_2D, anisotropy, limits);
}

void TWaterGrid::Create(int sizeX, int sizeY, bool dynamic) {
  // Freeing first lets Create run again without leaking the previous buffers.
  Free();
  const std::vector<float> vertices = MakeGridVertices(sizeX, sizeY);
  const std::vector<uint32_t> indices = MakeGridStripIndices(sizeX, sizeY);
  glGenBuffers(1, &VertexBuffer);
  glGenBuffers(1, &IndexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, VertexBuffer);
  // The draw functions read this buffer with a 16-byte stride. A dynamic buffer is asked for when
  // the CPU rewrites the vertices every frame, as ReadBackVertexHeights does.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, IndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  SizeX = sizeX;
  SizeY = sizeY;
  // Kept for glDrawElements and for the triangle counter in the draw functions.
  IndexCount = static_cast<int>(indices.size());
}

void TWaterGrid::Free() {
  // Deleting needs a current context. Without one, the names are only forgotten, and the zeroed
  // sizes make ReadBackVertexHeights' size check fail.
  if ((VertexBuffer || IndexBuffer) && SDL_GL_GetCurrentContext() != nullptr) {
    glDeleteBuffers(1, &VertexBuffer);
    glDeleteBuffers(1, &IndexBuffer);
  }
  VertexBuffer = IndexBuffer = 0;
  SizeX = SizeY = IndexCount = 0;
}

namespace {

bool HasContext() { return SDL_GL_GetCurrentContext() != nullptr; }

std::unique_ptr<TShaderProgramObject> LoadWaterProgram(const std::string& vs, const std::string& fs,
                                                       const TStringArr& defines) {
  auto program = std::make_unique<TShaderProgramObject>();
  // Both paths go through ResolveWaterFile, so a missing shader file throws before any compile
  // starts.
  program->LoadWithDefines(ResolveWaterFile(vs), ResolveWaterFile(fs), defines);
  return program;
}

// Puts a program in use for a few uniform writes. A program already in use (a tuning slider
// moved while something draws) steps aside for the writes and is in use again afterwards.
template <class Body>
void WithProgram(TShaderProgramObject* program, Body body) {
  // A null program means the value is not written anywhere. This is how setters called before
  // Setup or after Clear behave.
  if (!program) return;
  if (program->InUse()) return body(*program);
  // The destructor runs on every exit, including a throw from body. Because `use` is declared
  // after `resume`, it is destroyed first: the target program is released before the previous
  // program is put back.
  struct TResume {
    TShaderProgramObject* previous;
    ~TResume() {
      // The previous program is restored only if nothing else is current by then.
      if (previous && !CurrentShaderProgram()) previous->Use();
    }
  } resume{CurrentShaderProgram()};
  if (resume.previous) resume.previous->Unuse();
  TShaderProgramUse use(*program);
  body(*program);
}

// One unit's texture binding for the main draw: active unit, enable, bind; undone in reverse.
void ActiveUnit(int unit) { glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit)); }

// Pixel rows of any width: grids need not be multiples of 4 wide.
struct TPixelAlignment {
  // These defaults are GL's initial values and hold only if the queries write nothing. For
  // example, a 101-wide RGB8 row is 303 bytes; at alignment 4, glReadPixels would pad it to 304
  // and overrun a buffer sized at exactly 3 bytes a texel.
  GLint pack = 4, unpack = 4;
  TPixelAlignment() {
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    // Setting both pack and unpack covers uploads (wave frames, ramp) as well as the read-back.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }
  ~TPixelAlignment() {
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
  }
};

// Linear filtering for a map the driver can filter (8-bit, or float where the driver filters
// float); false leaves the shaders that read it to blend four nearest samples themselves.
bool FilterLinearly(TTextureRenderTarget& target) {
  // RGBA8 always passes this check; the float formats pass only when GLCaps reports float
  // filtering. The texture is bound on whatever unit is active and then unbound again.
  if (target.Format() != rtfRGBA8 && !GLCaps().FloatLinearFilter) return false;
  target.Bind();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------

TProjGridWater::TProjGridWater(const TIniFile* engineIni)
    : engineIni_(engineIni), projectorCamera_(std::make_unique<TGameCamera>("$waterprojector")) {}

TProjGridWater::~TProjGridWater() {
  Clear();
  // The global current-water pointer is cleared only if it still points at this object.
  if (CurrentWater() == this) SetCurrentWater(nullptr);
}

void TProjGridWater::Setup(const std::string& WavesFile, int PointCount, const std::string& BeachMeshFile,
                           int FrameCountValue, int GridSizeValue, float WaveRangeValue, float WaveBase) {
  // A second setup (the day-time change) must not keep the first one's GL objects.
  Clear();
  try {
    // Any step can throw partway, leaving some GL objects created.
    SetupSteps(WavesFile, PointCount, BeachMeshFile, FrameCountValue, GridSizeValue, WaveRangeValue, WaveBase);
  } catch (...) {
    initialized_ = true;  // so Clear frees what the failed setup made
    Clear();
    throw;
  }
}

void TProjGridWater::SetupSteps(const std::string& wavesFile, int pointCount, const std::string& beachMeshFile,
                                int frameCount, int gridSize, float waveRange, float waveBase) {
  // This must come first: the uniform writes below read Level and WaveRange.
  Initialize(waveBase, waveRange);
  BeachMeshName = beachMeshFile;
  WavesFileName = wavesFile;

  // Without an engine ini, the default settings are used.
  settings_ = engineIni_ ? TProjGridSettings::Read(*engineIni_) : TProjGridSettings{};
  GLint vertexUnits = 0;
  glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexUnits);
  // Vertex texturing needs the capability, at least one vertex texture unit, and no suppression in
  // settings.
  vertexTexturesAvailable_ = GLCaps().VertexTextureFetch && vertexUnits > 0 && !settings_.SuppressShaderModel3;
  HeightMult = 1.0f;

  const TWaterSurroundings& env = WaterSurroundings();
  // When heights are wanted at the vertices but vertex texturing is missing, they are read back to
  // the CPU each frame and written into the fine grid's vertex colours instead.
  const bool readBack = settings_.VertexTextureFetch && !vertexTexturesAvailable_;
  TStringArr waterDefines;
  if (vertexTexturesAvailable_ && settings_.VertexTextureFetch) waterDefines.push_back("_VertexTexture 1");
  if (!env.WaterShadowsDisabled) waterDefines.push_back("_EngDef_WaterShadowsEnabled 1");
  if (settings_.ReflectionsEnabled) waterDefines.push_back("_EngDef_ReflectionsEnabled 1");
  if (readBack) waterDefines.push_back("_VertexHeightsFromColor 1");
  WaterProgram = LoadWaterProgram("water\\WaterShader.vs", "water\\WaterShader.fs", waterDefines);
  if (TTextureManager* textures = TextureManager()) {
    // The foam texture stays empty when there is no texture manager. Both draws check it before
    // binding.
    foamTexture_ = textures->GetTexture("TrailFoam.tga");
  }
  // These units match MainDraw's bindings: normal map 0, reflection 1, refraction 2, sky cube 3,
  // Fresnel 4, foam 5 and vertex heights 6.
  WithProgram(WaterProgram.get(), [&](TShaderProgramObject& p) {
    p.SetUniform("NormalMap", 0);
    p.SetUniform("ReflectionMap", 1);
    p.SetUniform("RefractionMap", 2);
    p.SetUniform("SkyCubeMap", 3);
    p.SetUniform("Fresnel", 4);
    p.SetUniform("Foam", 5);
    if (vertexTexturesAvailable_) p.SetUniform("VertexTexture", 6);
    p.SetUniform("Base", Level);
    // The full swing is twice the range: a WaveRange of 1.5 gives a WaveHeight of 3.0.
    p.SetUniform("WaveHeight", 2.0f * WaveRange);
  });
  // These run after the program exists so the uniform writes reach it; they also overwrite any
  // value set earlier.
  SetDisortionX(0.2f);
  SetDisortionY(0.2f);

  WavesNMapProgram = LoadWaterProgram("water\\WaterWavesNMap.vs", "water\\WaterWavesNMap.fs", {});
  WavesProgram = LoadWaterProgram("water\\WaterWaves.vs", "water\\WaterWaves.fs", {});
  // Both wave programs take the four wave samplers on units 0-3, which is where SetWaveFrames
  // binds each channel's floor and ceiling frames.
  for (TShaderProgramObject* program : {WavesNMapProgram.get(), WavesProgram.get()})
    WithProgram(program, [&](TShaderProgramObject& p) {
      p.SetUniform("WavesTex0", 0);
      p.SetUniform("WavesTex01", 1);
      p.SetUniform("WavesTex1", 2);
      p.SetUniform("WavesTex11", 3);
      p.SetUniform("Base", Level);
      p.SetUniform("HeightMult", HeightMult);
    });
  // These setters write into both wave programs, so they must follow the loop above.
  SetWavesInvSize1(0.02f);
  SetWavesInvSize2(0.12f);
  SetWavesBlend(0.1f);

  // The grid sizes come from the settings. The gridSize argument is only passed to LoadWaveFrames
  // below, as the frame size.
  const int gx = settings_.GridSizeX, gy = settings_.GridSizeY;
  // The fine grid gets a dynamic buffer exactly when heights are read back into it.
  fineGrid_.Create(gx, gy, readBack);
  halfGrid_.Create(HalfGridSize(gx), HalfGridSize(gy), false);

  // The screen height pass reads the vertex heights, so reflections need the target too.
  if (settings_.VertexTextureFetch || settings_.ReflectionsEnabled) {
    if (vertexTexturesAvailable_) {
      VertexHeightTarget = std::make_unique<TTextureRenderTarget>(gx, gy, false, rtfRGBA32F, false, false);
      VertexHeightTarget->Bind();
      // Nearest filtering means each vertex reads its own texel, unblended with its neighbours.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glBindTexture(GL_TEXTURE_2D, 0);
    } else {
      // This 8-bit RGB layout is the one ReadBackVertexHeights reads with GL_RGB and unsigned
      // bytes.
      VertexHeightTarget = std::make_unique<TTextureRenderTarget>(gx, gy, false, rtfRGB8, false, true);
    }
    // The buffer holds three bytes per grid vertex: a 128x128 grid gives 49152 bytes.
    // ReadBackVertexHeights does nothing unless the size matches exactly.
    if (readBack) cpuHeights_.assign(static_cast<size_t>(gx) * gy * 3, 0);
  }

  const int nm = settings_.NormalMapSize;
  // With SuppressPrecision the target is RGBA8, so the FilterLinearly call below always succeeds.
  WaveHeightTarget = std::make_unique<TTextureRenderTarget>(nm, nm, false,
                                                            settings_.SuppressPrecision ? rtfRGBA8 : rtfRGBA16F, false, true);
  NormalMapTarget = std::make_unique<TTextureRenderTarget>(nm, nm, false, rtfRGBA8, false, false);
  TStringArr normalDefines;
  // A float map that the driver filters saves the normal pass three of every four reads.
  if (FilterLinearly(*WaveHeightTarget)) normalDefines.push_back("_LINEAR_FILTER_ENABLED");
  // This target exists only when reflections are on; BindScreenHeightMap throws otherwise.
  if (settings_.ReflectionsEnabled)
    ScreenHeightTarget = std::make_unique<TTextureRenderTarget>(gx, gy, false, rtfRGB8, false, true);
  // The wakes' own map, laid out as the wave height map is; the vertex heights read it filtered.
  WakeMapTarget = std::make_unique<TTextureRenderTarget>(nm, nm, false, settings_.SuppressPrecision ? rtfRGBA8 : rtfRGBA16F,
                                                         false, true);
  TStringArr wakeDefines;
  if (FilterLinearly(*WakeMapTarget)) wakeDefines.push_back("_LINEAR_FILTER_ENABLED");
  WakeMapProgram = LoadWaterProgram("water\\WakeMapAdd.vs", "water\\WakeMapAdd.fs", wakeDefines);
  WithProgram(WakeMapProgram.get(), [&](TShaderProgramObject& p) {
    p.SetUniform("WakeMap", 0);
    p.SetUniform("Base", Level);
    // StepSize is one texel: a 512-wide map gives about 0.00195.
    p.SetUniform("StepSize", 1.0f / static_cast<float>(WakeMapTarget->GetWidth()));
    p.SetUniform("GridSize", TVec2{static_cast<float>(gx), static_cast<float>(gy)});
  });

  Textures.Initialize(settings_.ReflectionMapSize, settings_.RefractionMapSize, WaveRange, Level, true,
                      settings_.ReflectionsEnabled);
  // The reflection is offset down by a full wave range.
  Textures.ReflectionOffset = -WaveRange;
  // The clear colour follows DeepColor; SetDeepColor keeps the two in step later on.
  Textures.ClearColor = DeepColor;
  Textures.ReflectSky = false;

  NormalMapGenProgram = LoadWaterProgram("water\\WaterNormalMapGen.vs", "water\\WaterNormalMapGen.fs", normalDefines);
  WithProgram(NormalMapGenProgram.get(), [&](TShaderProgramObject& p) {
    // The target is square (nm by nm), so the width serves for both axes. At width 256, GridSizeX
    // and GridSizeY are 3/256 ≈ 0.0117 and StepSize is 1/256 ≈ 0.0039.
    const float w = static_cast<float>(WaveHeightTarget->GetWidth());
    p.SetUniform("Heightmap", 0);
    p.SetUniform("Fresnel", 1);
    p.SetUniform("Foam", 2);
    p.SetUniform("GridSizeX", 3.0f / w);
    p.SetUniform("GridSizeY", 3.0f / w);
    p.SetUniform("StepSize", 1.0f / w);
    p.SetUniform("WaveHeight", 2.0f * WaveRange);
    p.SetUniform("Base", Level);
  });

  // The frames must be loaded before CreateWaveTextures uploads Frames[i] for each of FrameCount
  // frames.
  LoadWaveFrames(wavesFile, gridSize, frameCount, pointCount);
  CreateWaveTextures(settings_.WavesAnisotropy);
  CreateFresnelTexture();

  if (TMeshManager* meshes = MeshManager()) beachMesh_ = meshes->GetMesh(beachMeshFile);
  BeachProgram = LoadWaterProgram("water\\Beach.vs", "water\\Beach.fs", {});
  // These defaults are set after BeachProgram so that they reach its uniforms.
  SetBeachSurgeHeight(3.0f);
  SetBeachWavesInvSize(1.0f / 600.0f);
  SetBeachHeightWeight(0.6f);

  if (settings_.ReflectionsEnabled) {
    ScreenWavesProgram = LoadWaterProgram("water\\ScreenWaves.vs", "water\\ScreenWaves.fs", {});
    WithProgram(ScreenWavesProgram.get(), [&](TShaderProgramObject& p) {
      p.SetUniform("Base", Level);
      p.SetUniform("HeightMap", 0);
    });
  }
  drawnFrames_ = 0;
  // Set last, so only a complete setup enables Render and RenderTextures.
  initialized_ = true;
}

void TProjGridWater::CreateWaveTextures(int anisotropy) {
  TPixelAlignment alignment;
  // The source frames are floats, stored at 8 or 16 bits of alpha depending on SuppressPrecision.
  const GLint internal = settings_.SuppressPrecision ? GL_ALPHA8 : GL_ALPHA16;
  const TTextureLimits limits = TextureManager() ? TextureManager()->Limits() : TTextureLimits{};
  for (int i = 0; i < FrameCount; ++i) {
    GLuint id = 0;
    glGenTextures(1, &id);
    // Each name is recorded as soon as it exists, so Clear deletes every texture made.
    frameTextures_.push_back(id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    ApplyWaterAnisotropy(anisotropy, limits);
    // Set before the upload, so the upload builds the mip chain that the mipmapped minifying
    // filter samples.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, GridSize, GridSize, 0, GL_ALPHA, GL_FLOAT,
                 Frames[static_cast<size_t>(i)].data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void TProjGridWater::CreateFresnelTexture() {
  const std::unique_ptr<TImageFileData> image = LoadImageFile(ResolveWaterFile("Fresnel.tga"));
  const int bytes = PixelCodeBytes(image->pixelCode);
  // Taking the larger side reads the same number of texels whether the ramp is stored as one row
  // or one column, because the pixels are consecutive either way.
  const int width = std::max(image->width, image->height);
  // A missing pixel format, an empty image or too few bytes for the ramp is rejected before
  // anything is read.
  if (bytes < 1 || width < 1 || image->pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(bytes))
    throw EEngineError("TProjGridWater.Setup: Fresnel.tga holds no usable ramp");
  // One byte a texel: the alpha of a four-byte image, else its first channel.
  std::vector<uint8_t> ramp(static_cast<size_t>(width));
  // For four-byte pixels, texel i comes from byte i*4+3: texel 2 reads byte 11.
  const int channel = bytes == 4 ? 3 : 0;
  for (int i = 0; i < width; ++i) ramp[static_cast<size_t>(i)] = image->pixels[static_cast<size_t>(i * bytes + channel)];
  TPixelAlignment alignment;
  glGenTextures(1, &fresnelTexture_);
  glBindTexture(GL_TEXTURE_1D, fresnelTexture_);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  // The ramp is a one-dimensional alpha texture clamped at both ends, so lookups outside 0..1 take
  // the end values.
  glTexImage1D(GL_TEXTURE_1D, 0, GL_ALPHA, width, 0, GL_ALPHA, GL_UNSIGNED_BYTE, ramp.data());
  glBindTexture(GL_TEXTURE_1D, 0);
}

void TProjGridWater::Clear() {
  // The guard makes a second Clear free nothing twice; the base class Clear runs either way.
  if (initialized_) {
    initialized_ = false;
    Textures.Finalize();
    cpuHeights_.clear();
    cpuHeights_.shrink_to_fit();
    // Without a context, the texture names are dropped rather than deleted.
    if (HasContext()) {
      if (!frameTextures_.empty())
        glDeleteTextures(static_cast<GLsizei>(frameTextures_.size()), frameTextures_.data());
      if (fresnelTexture_) glDeleteTextures(1, &fresnelTexture_);
    }
    frameTextures_.clear();
    fresnelTexture_ = 0;
    ScreenWavesProgram.reset();
    NormalMapGenProgram.reset();
    WavesProgram.reset();
    WavesNMapProgram.reset();
    WaterProgram.reset();
    VertexHeightTarget.reset();
    WaveHeightTarget.reset();
    ScreenHeightTarget.reset();
    NormalMapTarget.reset();
    WakeMapTarget.reset();
    WakeMapProgram.reset();
    BeachProgram.reset();
    foamTexture_.reset();
    if (beachMesh_) {
      // The beach mesh goes back to the manager it came from, when one exists.
      if (TMeshManager* meshes = MeshManager()) meshes->ReleaseMesh(beachMesh_);
      beachMesh_ = nullptr;
    }
    halfGrid_.Free();
    fineGrid_.Free();
    // The projector result is reset so no stale visibility or matrices survive.
    projector_ = TProjectorResult{};
  }
  TWaterBase::Clear();
}

// ---- Tuning -------------------------------------------------------------------------------

void TProjGridWater::SetProgramUniform(TShaderProgramObject* program, const char* name, float value) {
  // A null program makes this a no-op; the callers have already stored their value.
  WithProgram(program, [&](TShaderProgramObject& p) { p.SetUniform(name, value); });
}

void TProjGridWater::SetDisortionX(float value) {
  DisortionX = value;
  SetProgramUniform(WaterProgram.get(), "kDisortionX", value);
}
void TProjGridWater::SetDisortionY(float value) {
  DisortionY = value;
  SetProgramUniform(WaterProgram.get(), "kDisortionY", value);
}
void TProjGridWater::SetWavesInvSize1(float value) {
  WavesInvSize1 = value;
  SetProgramUniform(WavesNMapProgram.get(), "WavesInvSize1", value);
  SetProgramUniform(WavesProgram.get(), "WavesInvSize1", value);
}
void TProjGridWater::SetWavesInvSize2(float value) {
  WavesInvSize2 = value;
  SetProgramUniform(WavesNMapProgram.get(), "WavesInvSize2", value);
  SetProgramUniform(WavesProgram.get(), "WavesInvSize2", value);
}
void TProjGridWater::SetWavesBlend(float value) {
  WavesBlend = value;
  // The blend weight goes to the shader uniform named "b".
  SetProgramUniform(WavesNMapProgram.get(), "b", value);
  SetProgramUniform(WavesProgram.get(), "b", value);
}
void TProjGridWater::SetHeightMult(float value) {
  HeightMult = value;
  SetProgramUniform(WavesNMapProgram.get(), "HeightMult", value);
  SetProgramUniform(WavesProgram.get(), "HeightMult", value);
}
void TProjGridWater::SetBeachSurgeHeight(float value) {
  BeachSurgeHeight = value;
  SetProgramUniform(BeachProgram.get(), "SurgeHeight", value);
}
void TProjGridWater::SetBeachHeightWeight(float value) {
  BeachHeightWeight = value;
  SetProgramUniform(BeachProgram.get(), "HeightWeight", value);
}
void TProjGridWater::SetBeachWavesInvSize(float value) {
  BeachWavesInvSize = value;
  SetProgramUniform(BeachProgram.get(), "WavesInvSize", value);
}
void TProjGridWater::SetDeepColor(const TColorRGBA& color) {
  DeepColor = color;
  // DeepColor is not written to any program here; MainDraw sends it every frame.
  Textures.ClearColor = color;
}

// ---- Engine maps --------------------------------------------------------------------------

void TProjGridWater::BindWaveHeightMap() {
  // Before Setup there are no frames, so nothing is bound.
  if (frameTextures_.empty()) return;
  int ceilFrame = 0, floorFrame = 0;
  float fraction = 0;
  // Only channel 1's ceiling frame is bound, on the active unit; the floor frame and fraction go
  // unused.
  GetFramePair(1, ceilFrame, floorFrame, fraction);
  glBindTexture(GL_TEXTURE_2D, frameTextures_[static_cast<size_t>(ceilFrame)]);
}

void TProjGridWater::BindScreenHeightMap() {
  // The screen height map exists only with reflections, so asking for it otherwise is an error.
  if (!settings_.ReflectionsEnabled || !ScreenHeightTarget)
    throw EEngineError(
        "TProjGridWater.BindScreenHeightMap: ScreenHeightMap is available only if water reflections enabled");
  ScreenHeightTarget->Bind();
}

void TProjGridWater::UnbindScreenHeightMap() {
  if (ScreenHeightTarget) ScreenHeightTarget->Unbind();
}

void TProjGridWater::RenderTextures() {
  if (initialized_) Textures.Render();
}

// ---- Per-frame helpers --------------------------------------------------------------------

void TProjGridWater::SetCornerUniforms(TShaderProgramObject& p) {
  // These are the grid's four corners projected at the near (n) and far (f) ends, computed in
  // Render before any pass uses them.
  p.SetUniform("n00", n00);
  p.SetUniform("n10", n10);
  p.SetUniform("n11", n11);
  p.SetUniform("n01", n01);
  p.SetUniform("f00", f00);
  p.SetUniform("f10", f10);
  p.SetUniform("f11", f11);
  p.SetUniform("f01", f01);
}

// The two wave channels' frame pairs on units 0-3 and their blend weights.
void TProjGridWater::SetWaveFrames(TShaderProgramObject& p) {
  // Channel c puts its floor frame on unit 2c and its ceiling frame on unit 2c+1, and its fraction
  // (t0 or t1) blends the two.
  p.SetUniform("anim", Drift);
  for (int channel = 0; channel < 2; ++channel) {
    int ceilFrame = 0, floorFrame = 0;
    float fraction = 0;
    GetFramePair(channel, ceilFrame, floorFrame, fraction);
    ActiveUnit(channel * 2);
    glBindTexture(GL_TEXTURE_2D, frameTextures_[static_cast<size_t>(floorFrame)]);
    ActiveUnit(channel * 2 + 1);
    glBindTexture(GL_TEXTURE_2D, frameTextures_[static_cast<size_t>(ceilFrame)]);
    p.SetUniform(channel == 0 ? "t0" : "t1", fraction);
  }
  // Unit 0 is left active for the caller's next binding.
  ActiveUnit(0);
}

void TProjGridWater::DrawHalfGrid() {
  glBindBuffer(GL_ARRAY_BUFFER, halfGrid_.VertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, halfGrid_.IndexBuffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  // Half-grid vertices are four floats each, filling the 16-byte stride.
  glVertexPointer(4, GL_FLOAT, 16, nullptr);
  glDrawElements(GL_TRIANGLE_STRIP, halfGrid_.IndexCount, GL_UNSIGNED_INT, nullptr);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // The triangle counter adds IndexCount / 3: 3000 indices add 1000.
  WaterTriangles += halfGrid_.IndexCount / 3;
}

void TProjGridWater::DrawFineGrid() {
  glBindBuffer(GL_ARRAY_BUFFER, fineGrid_.VertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fineGrid_.IndexBuffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // Fine-grid vertices are three floats of position, then four colour bytes at offset 12.
  // ReadBackVertexHeights writes exactly this layout.
  glVertexPointer(3, GL_FLOAT, 16, nullptr);
  glColorPointer(4, GL_UNSIGNED_BYTE, 16, reinterpret_cast<const void*>(12));
  glDrawElements(GL_TRIANGLE_STRIP, fineGrid_.IndexCount, GL_UNSIGNED_INT, nullptr);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  WaterTriangles += fineGrid_.IndexCount / 3;
}

void TProjGridWater::AddWakeMap(bool onGridTexels, float rangeCorrection, const TMat4& camAlignedProj) {
  if (!WakeMapTarget || !WakeMapProgram) return;
  // The pushed bits restore blending and enables afterwards.
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // With additive blending, the wake map's values are added onto whatever target the caller has
  // bound.
  glBlendFunc(GL_ONE, GL_ONE);
  {
    TShaderProgramUse use(*WakeMapProgram);
    SetCornerUniforms(*WakeMapProgram);
    WakeMapProgram->SetUniform("OnGridTexels", onGridTexels ? 1.0f : 0.0f);
    WakeMapProgram->SetUniform("RangeCorrection", rangeCorrection);
    WakeMapProgram->SetUniformMatrix("CamAlignedProj", camAlignedProj);
    ActiveUnit(0);
    // The wake map is read as input on unit 0, which is the WakeMap sampler set in Setup.
    WakeMapTarget->Bind();
    DrawHalfGrid();
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glPopAttrib();
}

void TProjGridWater::DrawBeach(float rangeCorrection) {
  if (!beachMesh_ || !BeachProgram) return;
  int ceilFrame = 0, floorFrame = 0;
  float fraction = 0;
  // The beach uses wave channel 2: floor frame on unit 0, ceiling on unit 1, blended by t0.
  GetFramePair(2, ceilFrame, floorFrame, fraction);
  ActiveUnit(1);
  glBindTexture(GL_TEXTURE_2D, frameTextures_[static_cast<size_t>(ceilFrame)]);
  ActiveUnit(0);
  glBindTexture(GL_TEXTURE_2D, frameTextures_[static_cast<size_t>(floorFrame)]);
  // The beach is alpha-blended over the heights with culling off; glPopAttrib undoes both.
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  {
    TShaderProgramUse use(*BeachProgram);
    BeachProgram->SetUniform("RangeCorrection", rangeCorrection);
    BeachProgram->SetUniform("WavesTex0", 0);
    BeachProgram->SetUniform("WavesTex01", 1);
    BeachProgram->SetUniform("t0", fraction);
    beachMesh_->BeginDraw();
    beachMesh_->Draw();
    beachMesh_->EndDraw();
  }
  glPopAttrib();
}

void TProjGridWater::ReadBackVertexHeights() {
  const int gx = fineGrid_.SizeX, gy = fineGrid_.SizeY;
  // This is skipped unless read-back storage was allocated for this exact grid size.
  if (cpuHeights_.size() != static_cast<size_t>(gx) * gy * 3) return;
  {
    TPixelAlignment alignment;
    // This reads whatever framebuffer is bound, so it must run while VertexHeightTarget is in
    // scope.
    glReadPixels(0, 0, gx, gy, GL_RGB, GL_UNSIGNED_BYTE, cpuHeights_.data());
  }
  glBindBuffer(GL_ARRAY_BUFFER, fineGrid_.VertexBuffer);
  auto* v = static_cast<uint8_t*>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
  if (v) {
    // Whole vertices are written: a write-only mapping promises nothing about the old bytes.
    for (int r = 0; r < gy; ++r)
      for (int c = 0; c < gx; ++c) {
        const size_t i = static_cast<size_t>(r) * gx + c;
        // Positions are the grid's 0..1 coordinates: with gx=65, column 32 gives 0.5.
        const float xyz[3] = {static_cast<float>(c) / static_cast<float>(gx - 1),
                              static_cast<float>(r) / static_cast<float>(gy - 1), 0.0f};
        std::memcpy(v + i * 16, xyz, 12);
        // Only the red byte carries the height, matching the red-only colour mask of the vertex
        // height pass; alpha is set opaque.
        const uint8_t rgba[4] = {cpuHeights_[i * 3], 0, 0, 255};
        std::memcpy(v + i * 16 + 12, rgba, 4);
      }
    glUnmapBuffer(GL_ARRAY_BUFFER);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ---- Projector camera ---------------------------------------------------------------------

const TCamera& TProjGridWater::ProjectorSource(const TCamera& view) {
  TGameCamera& projector = *projectorCamera_;
  // While the projector is held, any other camera sees the water projected from the frozen
  // projector.
  if (projectorHeld_ && &view != &projector) {
    projector.Apply();
    // Apply loaded the projector's matrices: the frame goes on with the view's.
    LoadProjectionMatrixGL(view.GetProjectionMatrix());
    view.LoadViewMatrix();
    return projector;
  }
  // Otherwise the projector copies the view each frame, so releasing it later starts from the
  // current view.
  FollowView(view);
  return view;
}

void TProjGridWater::FollowView(const TCamera& view) {
  TGameCamera& projector = *projectorCamera_;
  projector.SetFovY(view.GetFovY());
  projector.SetNearPlane(view.GetNearPlane());
  projector.SetFarPlane(view.GetFarPlane());
  projector.SetAspect(view.GetAspect());
  TMat4& m = projector.GetLocalMatrixRef();
  view.GetCameraWorldMatrix(m);
  // A projector inside the waves projects nothing useful.
  m.m[3][2] = std::max(m.m[3][2], MaxLevel + projector.GetNearPlane() + 0.1f);
  projector.UpdateWorld(true);
}

void TProjGridWater::DrawProjectorFrustums(const TCamera& source) {
  TMat4 viewProjection;
  source.GetViewProjectionMatrix(viewProjection);
  const std::array<TVec3, 8> seen = FrustumCorners(viewProjection);
  const std::array<TVec3, 8> projected = FrustumCorners(projector_.ProjectorViewProj);
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  DbgBegin();
  // The seen frustum is drawn green and the projected one red.
  for (const auto& [corners, r, g] : {std::tuple{&seen, 0.0f, 1.0f}, std::tuple{&projected, 1.0f, 0.0f}}) {
    DbgSetColorRGB(r, g, 0.0f);
    for (const auto& e : kFrustumEdges) DbgDrawLine((*corners)[size_t(e[0])], (*corners)[size_t(e[1])]);
  }
  DbgEnd();
  glPopAttrib();
}

// ---- Per frame ----------------------------------------------------------------------------

void TProjGridWater::Render(double FrameTime) {
  if (!initialized_) return;
  const TCamera* camera = RenderCamera();
  if (!camera) return;
  // The grid is projected from the source; the surface is seen from the view camera.
  const TCamera& source = ProjectorSource(*camera);
  TProjectorView view;
  view.Position = source.GetWorldPosition();
  source.GetCameraWorldMatrix(view.World);
  view.Projection = source.GetProjectionMatrix();
  source.GetViewProjectionMatrix(view.ViewProjection);
  view.FovY = DegToRadSingle(source.GetFovY());
  // The last effective far is used when positive; otherwise, for example before any frame has set
  // it, the current effective far is used.
  view.Far = source.GetLastEffectiveFar() > 0 ? source.GetLastEffectiveFar() : source.GetEffectiveFar();
  projector_ = UpdateProjector(view, {Level, MinLevel, MaxLevel});
  // The two cameras differ only while the projector is held.
  const bool apart = &source != camera;
  // Out of view: nothing drawn, and the waves wait.
  if (!projector_.Visible) {
    if (apart) DrawProjectorFrustums(source);
    return;
  }
  ProjectorMatrix = projector_.ProjectorMatrix;
  ViewNoRoll = projector_.ViewNoRoll;
  // The corner arguments span the grid's 0..1 square, with -1 picking the near end and +1 the far
  // end.
  n00 = ProjectGridPoint(ProjectorMatrix, 0, 0, -1);
  n10 = ProjectGridPoint(ProjectorMatrix, 1, 0, -1);
  n11 = ProjectGridPoint(ProjectorMatrix, 1, 1, -1);
  n01 = ProjectGridPoint(ProjectorMatrix, 0, 1, -1);
  f00 = ProjectGridPoint(ProjectorMatrix, 0, 0, 1);
  f10 = ProjectGridPoint(ProjectorMatrix, 1, 0, 1);
  f11 = ProjectGridPoint(ProjectorMatrix, 1, 1, 1);
  f01 = ProjectGridPoint(ProjectorMatrix, 0, 1, 1);

  Animate(FrameTime);
  const TWaterSurroundings& env = WaterSurroundings();
  if (!env.WaterShadowsDisabled) Textures.RenderWaterShadowMap(env.SunDirection);

  // Every attribute and both matrices are saved here and restored before MainDraw.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixf(view.Projection.Data());
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The off-screen passes write plain colour, with no depth test or write, no culling, no blending
  // and no lighting.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);

  // The wakes, each band drawn where it lies in the wave height map's layout; overlapping bands
  // (a craft circling over its own track) keep the larger churn and foam (DrawAllWakes), so the
  // passes never pile up into a saturated sheet.
  const TMat4 camAlignedProj = Mat4Multiply(ViewNoRoll, view.Projection);
  // The wake passes run only when a wake-drawing callback is set and the wake target and program
  // exist.
  const bool wakes = env.DrawAllWakes && WakeMapTarget && WakeMapProgram;
  if (wakes) {
    TRenderTargetScope scope(*WakeMapTarget);
    // Cleared to zero so the additive bands start from nothing.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadMatrixf(ViewNoRoll.Data());
    // The same 1.8 range correction is used when the wakes are added to the height map below.
    env.DrawAllWakes(1.8f);
  }

  // Wave height map in the roll-free camera's screen space, with wakes and beach waves.
  {
    TRenderTargetScope scope(*WaveHeightTarget);
    // Green is the wakes' foam: none beyond the grid, where the normal pass's filter may reach.
    glClearColor(0.5f, 0.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadMatrixf(ViewNoRoll.Data());
    {
      TShaderProgramUse use(*WavesNMapProgram);
      SetCornerUniforms(*WavesNMapProgram);
      SetWaveFrames(*WavesNMapProgram);
      DrawHalfGrid();
    }
    // Wakes are added onto the waves, and then the beach is blended on top.
    if (wakes) AddWakeMap(false, 1.8f, camAlignedProj);
    DrawBeach(1.8f);
  }

  // Heights of the fine grid's vertices, one texel each.
  if (VertexHeightTarget) {
    TRenderTargetScope scope(*VertexHeightTarget);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Only red is written: one height per vertex texel.
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Front-face winding is flipped for this pass and restored to counter-clockwise right after
    // it.
    glFrontFace(GL_CW);
    glLoadMatrixf(ViewNoRoll.Data());
    {
      TShaderProgramUse use(*WavesProgram);
      SetCornerUniforms(*WavesProgram);
      SetWaveFrames(*WavesProgram);
      WavesProgram->SetUniform("GridSize", TVec2{static_cast<float>(fineGrid_.SizeX), static_cast<float>(fineGrid_.SizeY)});
      DrawHalfGrid();
    }
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    TMat4 ortho;
    // From here on the wakes and beach are drawn through the inverse projector times a 0..1
    // orthographic matrix rather than ViewNoRoll, with a range correction of 1.0.
    Mat4CreateOrtho(0, 1, 0, 1, -1, 1, ortho);
    TMat4 inverseProjector = ProjectorMatrix;
    Mat4Invert(inverseProjector);
    glLoadMatrixf(Mat4Multiply(inverseProjector, ortho).Data());
    glColor4f(1, 1, 1, 1);
    // Sampled from the wake map at each vertex: drawn at the grid's coarse resolution, the
    // bands' borders came out stair-stepped.
    if (wakes) AddWakeMap(true, 1.0f, camAlignedProj);
    DrawBeach(1.0f);
    // Read while the target is bound: its pixels are what the read sees.
    if (settings_.VertexTextureFetch && !vertexTexturesAvailable_) ReadBackVertexHeights();
    // The render projection is put back for the passes that follow.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(view.Projection.Data());
    glMatrixMode(GL_MODELVIEW);
  }

  // Heights in the camera's screen space, for materials clipped at the surface.
  if (settings_.ReflectionsEnabled && ScreenHeightTarget && VertexHeightTarget) {
    TRenderTargetScope scope(*ScreenHeightTarget);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // In the view camera's screen space, whatever the grid was projected from.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(camera->GetProjectionMatrix().Data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(camera->GetViewMatrix().Data());
    TShaderProgramUse use(*ScreenWavesProgram);
    SetCornerUniforms(*ScreenWavesProgram);
    ActiveUnit(0);
    // The vertex heights are sampled on unit 0, the HeightMap sampler.
    VertexHeightTarget->Bind();
    DrawHalfGrid();
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(view.Projection.Data());
    glMatrixMode(GL_MODELVIEW);
  }

  // Normal map from the wave height map.
  {
    TRenderTargetScope scope(*NormalMapTarget);
    // Outside the grid: the normal straight up, full reflection (the far edge is seen grazing),
    // no foam.
    glClearColor(0.5f, 0.5f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadMatrixf(ViewNoRoll.Data());
    TShaderProgramUse use(*NormalMapGenProgram);
    SetCornerUniforms(*NormalMapGenProgram);
    NormalMapGenProgram->SetUniformMatrix("CamAlignedProj", camAlignedProj);
    NormalMapGenProgram->SetUniform("cameraPos", view.Position);
    ActiveUnit(1);
    // Fresnel on unit 1, foam on unit 2 and the height map on unit 0, matching NormalMapGen's
    // samplers.
    glBindTexture(GL_TEXTURE_1D, fresnelTexture_);
    ActiveUnit(2);
    if (foamTexture_) foamTexture_->Bind();
    ActiveUnit(0);
    WaveHeightTarget->Bind();
    if (NormalMapOnFineGrid)
      DrawFineGrid();
    else
      DrawHalfGrid();
    // Units are unbound in reverse, ending with unit 0 active.
    glBindTexture(GL_TEXTURE_2D, 0);
    ActiveUnit(2);
    glBindTexture(GL_TEXTURE_2D, 0);
    ActiveUnit(1);
    glBindTexture(GL_TEXTURE_1D, 0);
    ActiveUnit(0);
  }

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();

  // MainDraw runs after the pops and receives the same projection the normal map was made with, so
  // its CamAlignedProj matches.
  MainDraw(*camera, view.Projection);
  if (apart) DrawProjectorFrustums(source);
  // This counts only frames where the surface was drawn; invisible frames return earlier.
  ++drawnFrames_;
}

void TProjGridWater::MainDraw(const TCamera& camera, const TMat4& sourceProjection) {
  const TWaterSurroundings& env = WaterSurroundings();
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // The light's position is taken through the model-view matrix in force: the camera's view.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The sun is given with w = 0, as a direction, and transformed by the view matrix loaded here.
  camera.LoadViewMatrix();
  const TVec3 sun = Vec3Normalized(env.SunDirection);
  const float position[4] = {sun.x, sun.y, sun.z, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glPushAttrib(GL_TEXTURE_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT);
  glDisable(GL_CULL_FACE);
  {
    TShaderProgramUse use(*WaterProgram);
    TShaderProgramObject& p = *WaterProgram;
    p.SetUniform("cameraPos", camera.GetWorldPosition());
    SetCornerUniforms(p);
    // The far clip uses the same fallback as the projector's Far value in Render.
    p.SetUniform("FarClip", camera.GetLastEffectiveFar() > 0 ? camera.GetLastEffectiveFar() : camera.GetEffectiveFar());
    p.SetUniform("FogColor", TVec4{env.FogColor.r, env.FogColor.g, env.FogColor.b, env.FogColor.a});
    p.SetUniform("SkyCubeAvailable", env.SkyCubeMap != 0 ? 1.0f : 0.0f);
    p.SetUniform("SunDir", sun);
    p.SetUniform("DeepColor", TVec4{DeepColor.r, DeepColor.g, DeepColor.b, DeepColor.a});
    // The normal map lies in the projecting camera's roll-free screen space.
    p.SetUniformMatrix("CamAlignedProj", Mat4Multiply(ViewNoRoll, sourceProjection));
    p.SetUniform("GridSize", TVec2{static_cast<float>(fineGrid_.SizeX), static_cast<float>(fineGrid_.SizeY)});
    ActiveUnit(0);
    NormalMapTarget->Bind();
    ActiveUnit(1);
    // A reflection is used only if reflections are on and the bind succeeds; the shader is told
    // which.
    const bool reflection = settings_.ReflectionsEnabled && Textures.BindReflection();
    p.SetUniform("ReflectionAvailable", reflection ? 1.0f : 0.0f);
    ActiveUnit(2);
    Textures.BindRefraction();
    ActiveUnit(3);
    glBindTexture(GL_TEXTURE_CUBE_MAP, env.SkyCubeMap);
    ActiveUnit(4);
    glBindTexture(GL_TEXTURE_1D, fresnelTexture_);
    ActiveUnit(5);
    if (foamTexture_) foamTexture_->Bind();
    // Vertex heights go on unit 6 only when vertex fetch is wanted, supported and the target
    // exists.
    const bool vertexTexture = settings_.VertexTextureFetch && vertexTexturesAvailable_ && VertexHeightTarget;
    if (vertexTexture) {
      ActiveUnit(6);
      VertexHeightTarget->Bind();
    }
    DrawFineGrid();
    // Bindings are undone in reverse unit order, finishing on unit 0.
    if (vertexTexture) {
      ActiveUnit(6);
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    ActiveUnit(5);
    glBindTexture(GL_TEXTURE_2D, 0);
    ActiveUnit(4);
    glBindTexture(GL_TEXTURE_1D, 0);
    ActiveUnit(3);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    ActiveUnit(2);
    Textures.UnbindRefraction();
    glBindTexture(GL_TEXTURE_2D, 0);
    ActiveUnit(1);
    if (reflection) Textures.UnbindReflection();
    glBindTexture(GL_TEXTURE_2D, 0);
    ActiveUnit(0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glPopAttrib();
  glPopMatrix();
}
