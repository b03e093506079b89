/*
 * Owns the texture cache and the limits every upload uses. Initialize fills limits_ from the
 * hardware and the ini MaxSize; the public loaders resolve a name through the file services, take
 * options from the sidecar, the plain defaults or the caller, and consult FindFileTexture before
 * LoadAndRegister decodes with TOpenILImage and registers the result. Pixel-data textures and cube
 * maps skip the registry. PathsChanged walks the registered objects and re-uploads each file
 * texture whose name now resolves to another file, into the same TTexture so references survive.
 */
#include "engine/resources/TextureManager.h"

#include <cxxabi.h>
#include <epoxy/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <vector>

#include "core/Console.h"
#include "core/FileServices.h"
#include "core/SettingsReader.h"
#include "engine/resources/ImageFile.h"
#include "engine/resources/Texture.h"
#include "engine/resources/TextureUpload.h"
#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Format.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"
#include "platform/TextCase.h"

namespace {
TTextureManager* gTextureManager = nullptr;

// With no file services installed every name counts as not found.
std::string FindDataFile(const std::string& name) {
  TFileServices* fs = FileServices();
  if (!fs) throw Exception(Format("File not found: %s", name.c_str()));
  return fs->FindFile(name);
}

// Existence is tested by reading the whole file, so an unreadable file counts as missing.
bool FileExists(const std::string& name) {
  std::string probe;
  return ReadWholeFile(name, probe);
}

// The options a file texture takes from the folder it is loaded from (not for caller options).
std::unique_ptr<TImageMetadata> FileOptions(TTextureOptionsSource source, const std::string& resolved) {
  // Only SidecarOrPlain falls back to plain options when the sidecar is absent; Sidecar always
  // goes through CreateFromFile.
  const std::string sidecar = SidecarName(resolved);
  if (source == TTextureOptionsSource::SidecarOrPlain && !FileExists(sidecar)) return TImageMetadata::CreatePlain();
  return TImageMetadata::CreateFromFile(sidecar);
}

// "\" as "/", runs of separators as one: the form resolved paths take.
std::string NormalPath(const std::string& path) {
  // For example "a\\b//c" becomes "a/b/c"; case and a trailing separator are left as they are.
  std::string p;
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c != '/' || p.empty() || p.back() != '/') p += c;
  }
  return p;
}

std::string ClassNameOf(const TManagedObject& obj) {
  // Falls back to the mangled name when demangling fails; free on a null pointer does nothing.
  const char* mangled = typeid(obj).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : mangled;
  std::free(readable);
  return name;
}

// The folder part of a path, with its trailing separator.
std::string FolderOf(const std::string& path) {
  // "tex/a.png" gives "tex/", a name without "/" gives an empty folder.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
}  // namespace

TTextureManager* TextureManager() { return gTextureManager; }

// The last constructed manager becomes the global one; the destructor clears it only while it
// still points at that manager.
TTextureManager::TTextureManager() { gTextureManager = this; }

TTextureManager::~TTextureManager() {
  if (gTextureManager == this) gTextureManager = nullptr;
}

void TTextureManager::Initialize(const TIniFile& engineIni) {
  GLint value = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
  limits_.hwMaxSize = value;
  // MaxSize defaults to the hardware maximum and is then clamped to it: an ini value of 8192 on
  // 4096 hardware gives 4096.
  limits_.maxSize = std::min(ReadMaxSize(engineIni, value), int(value));
  if (GLCaps().EXT_texture_filter_anisotropic) {
    GLfloat maxAnisotropy = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    // A maximum below 1 or implausibly large counts as no anisotropy; fractions are truncated, so
    // 16.0 gives 16.
    limits_.maxAnisotropy = maxAnisotropy >= 1 && maxAnisotropy < 1e6f ? int(maxAnisotropy) : 0;
  }
  // Reset so that a query that writes nothing leaves 0 and trips the unit check below.
  value = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &value);
  textureUnits_ = value;
  if (textureUnits_ < 2) throw EEngineError("MaxTextureUnitsARB < 2 !");
  ConsoleLog("TextureManager", Format("Initialized, MaxSize=%d, HardwareMaxSize=%d, MaxAnisotropy=%d, TextureUnits=%d",
                                      limits_.maxSize, limits_.hwMaxSize, limits_.maxAnisotropy, textureUnits_));
}

int TTextureManager::ReadMaxSize(const TIniFile& engineIni, int hardwareMax) {
  // A size that is no power of 2 would make textures of that odd size; 0 or less would ask
  // DevIL for images of no size at all.
  return TSettingsReader(engineIni, "TTextureManager.Initialize").PowerOfTwo("Textures", "MaxSize", hardwareMax, 64, 65536);
}

void TTextureManager::Lock() {
  TManager::Lock();
  ConsoleLog("TextureManager", "Locked");
}

void TTextureManager::Unlock() {
  TManager::Unlock();
  ConsoleLog("TextureManager", "UnLocked");
}

TTexture* TTextureManager::FindFileTexture(const std::string& resolvedName, const TImageMetadata* options) const {
  // With no options the entry under the plain name is tried first; when that misses, or options
  // are given, every object is scanned by source name, ignoring case.
  if (!options)
    if (auto* plain = dynamic_cast<TTexture*>(Find(resolvedName))) return plain;
  for (int i = 0; i < GetCount(); ++i) {
    auto* texture = dynamic_cast<TTexture*>(GetObject(i));
    if (!texture || !SameText(texture->GetSourceName(), resolvedName)) continue;
    // Options may be compared with a null pointer, since textures made from pixels hold none.
    if (!options || options->Equals(texture->Options())) return texture;
  }
  return nullptr;
}

TRefPtr<ITexture> TTextureManager::LoadAndRegister(const std::string& requested, const std::string& resolved,
                                                   std::unique_ptr<TImageMetadata> options,
                                                   TTextureOptionsSource source) {
  // A file already cached with other options (a model and a GUI sprite sharing it) becomes a
  // second texture under a name that carries its options.
  std::string name = resolved;
  // Any texture of the file, whatever its options, forces the suffixed name, so the plain name
  // keeps pointing at the first one loaded.
  if (FindFileTexture(resolved, nullptr)) {
    name = resolved + " [" + options->Describe() + "]";
    ConsoleLog("TextureManager", "Loading " + resolved + " again with other options: " + options->Describe());
  } else {
    ConsoleLog("TextureManager", "Loading " + resolved);
  }
  // Decoding comes before registration, so a throw adds nothing; options.get() is read here before
  // the move on the next line.
  TOpenILImage image(resolved, options.get(), limits_);
  TRefPtr<TTexture> texture = TTexture::CreateFromImage(image, std::move(options), limits_);
  // Registered under the possibly suffixed name but with resolved as source name, which
  // FindFileTexture and PathsChanged compare against.
  Add(name, resolved, texture.get());
  texture->SetRequestedName(requested);
  texture->SetOptionsSource(source);
  return TRefPtr<ITexture>(texture.get());
}

TRefPtr<ITexture> TTextureManager::LoadWithOptions(const std::string& fileName,
                                                   std::unique_ptr<TImageMetadata> options,
                                                   const std::string& resolved, TTextureOptionsSource source) {
  // Unlike GetTexture, a hit here needs equal options; on a hit the new options object is dropped.
  if (TTexture* cached = FindFileTexture(resolved, options.get())) return TRefPtr<ITexture>(cached);
  return LoadAndRegister(fileName, resolved, std::move(options), source);
}

TRefPtr<ITexture> TTextureManager::GetTexture(const std::string& fileName) {
  const std::string resolved = FindDataFile(fileName);
  // Any cached texture of the file is returned, even one loaded with caller options, and no
  // sidecar is read.
  if (TTexture* cached = FindFileTexture(resolved, nullptr)) return TRefPtr<ITexture>(cached);
  return LoadAndRegister(fileName, resolved, FileOptions(TTextureOptionsSource::Sidecar, resolved),
                         TTextureOptionsSource::Sidecar);
}

TRefPtr<ITexture> TTextureManager::LoadTexture(const std::string& fileName) {
  const std::string resolved = FindDataFile(fileName);
  return LoadWithOptions(fileName, FileOptions(TTextureOptionsSource::SidecarOrPlain, resolved), resolved,
                         TTextureOptionsSource::SidecarOrPlain);
}

TRefPtr<ITexture> TTextureManager::LoadTextureEx(const std::string& fileName, std::unique_ptr<TImageMetadata> options) {
  if (!options) RaiseAssertionFailed("TTextureManager.LoadTextureEx: Metadata must be assigned", __FILE__, __LINE__);
  const std::string resolved = FindDataFile(fileName);
  return LoadWithOptions(fileName, std::move(options), resolved, TTextureOptionsSource::Caller);
}

TRefPtr<ITexture> TTextureManager::LoadTextureWithOptions(const std::string& fileName, bool mipmap,
                                                          bool suppressResizing, int anisotropy,
                                                          bool disableCompression) {
  // Fields not set below keep TImageMetadata's default values.
  auto options = std::make_unique<TImageMetadata>();
  options->mipmap = mipmap;
  options->suppressResizing = suppressResizing;
  options->anisotropy = anisotropy;
  options->disableCompression = disableCompression;
  return LoadTextureEx(fileName, std::move(options));
}

TRefPtr<TTexture> TTextureManager::LoadFromFile(const std::string& resolvedName) {
  // Neither looked up nor registered: each call decodes the file again.
  auto options = TImageMetadata::CreateFromFile(SidecarName(resolvedName));
  TOpenILImage image(resolvedName, options.get(), limits_);
  return TTexture::CreateFromImage(image, std::move(options), limits_);
}

TImageFileData& TTextureManager::ResizeImage(TImageFileData& data, const std::string& name, bool keepSource,
                                             std::unique_ptr<TImageFileData>& copy) {
  const int max = limits_.maxSize;
  // Only the width is compared: with a maximum of 1024, 2048 x 512 becomes 1024 x 1024, while 512
  // x 2048 is left as it is.
  if (data.suppressResizing || data.width <= max) return data;
  RequireGLContext("TTextureManager.ResizeImage");  // the scaler reads GL's pixel-store state
  ConsoleLog("TTextureManager",
             Format("Resizing texture (%d x %d --> %d x %d): %s", data.width, data.height, max, max, name.c_str()));
  // The last image is checked because the loop below reads all imageCount images.
  CheckUploadable("TTextureManager.ResizeImage", data, data.imageCount - 1);
  static const GLenum formats[] = {0, GL_LUMINANCE, 0, GL_BGR, GL_BGRA, GL_ALPHA};
  const GLenum format = formats[data.pixelCode];
  const size_t bpp = size_t(PixelCodeBytes(data.pixelCode));
  // Per-image byte counts, e.g. 2048 x 2048 BGRA scaled to 1024 gives from = 16777216 and to =
  // 4194304.
  const size_t from = size_t(data.width) * size_t(data.height) * bpp, to = size_t(max) * size_t(max) * bpp;
  std::vector<uint8_t> scaled(to * size_t(data.imageCount));
  // Alignment 1 matches the tightly packed rows; under GL's default of 4, rows such as 3-byte BGR
  // of odd width would be read and written with padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (int i = 0; i < data.imageCount; ++i)
    gluScaleImage(format, data.width, data.height, GL_UNSIGNED_BYTE, data.pixels.data() + size_t(i) * from, max, max,
                  GL_UNSIGNED_BYTE, scaled.data() + size_t(i) * to);
  TImageFileData* target = &data;
  // With keepSource the caller's data keeps its original pixels, and the copy takes the scaled
  // pixels plus the copied flags and counts.
  if (keepSource) {
    copy = std::make_unique<TImageFileData>();
    copy->mipmap = data.mipmap;
    copy->disableCompression = data.disableCompression;
    copy->suppressResizing = data.suppressResizing;
    copy->imageCount = data.imageCount;
    copy->pixelCode = data.pixelCode;
    copy->fileName = data.fileName;
    target = copy.get();
  }
  target->pixels = std::move(scaled);
  target->width = target->height = max;
  return *target;
}

TRefPtr<ITexture> TTextureManager::CreateFromImageData(TImageFileData& data) {
  std::unique_ptr<TImageFileData> copy;
  // keepSource leaves the caller's data unscaled; the scaled copy lives in the local copy until
  // Create has uploaded it.
  const TImageFileData& resized = ResizeImage(data, "", true, copy);
  return TRefPtr<ITexture>(TTexture::Create(resized, limits_).get());
}

TRefPtr<ITexture> TTextureManager::LoadCubeMap(const std::string& n1, const std::string& n2, const std::string& n3,
                                               const std::string& n4, const std::string& n5, const std::string& n6) {
  // Faces in the order given, each to its target: the fifth is -Z and the sixth +Z.
  const std::string* names[6] = {&n1, &n2, &n3, &n4, &n5, &n6};
  // Name i goes to face faces[i]: the fifth name to face 5 (-Z), the sixth to face 4 (+Z).
  static const int faces[6] = {0, 1, 2, 3, 5, 4};
  TRefPtr<TCubeMap> cube = MakeManaged<TCubeMap>();
  for (int i = 0; i < 6; ++i) {
    const std::string resolved = FindDataFile(*names[i]);
    std::unique_ptr<TImageFileData> face = LoadImageFile(resolved);
    // The resolved path labels the face in size errors; the first name's face fixes the size and
    // sampler state.
    cube->Load(faces[i], *face, limits_, resolved);
  }
  return TRefPtr<ITexture>(cube.get());
}

void TTextureManager::PathsChanged() {
  std::vector<std::string> folders;
  // Search folders are normalized so they can be compared with FolderOf of source names.
  if (TFileServices* fs = FileServices())
    for (const std::string& entry : fs->SearchList()) folders.push_back(NormalPath(entry));
  // All objects are collected before any rebuild starts.
  std::vector<TManagedObject*> objects;
  for (int i = 0; i < GetCount(); ++i) objects.push_back(GetObject(i));
  for (TManagedObject* obj : objects) {
    auto* texture = dynamic_cast<TTexture*>(obj);
    if (!texture) {
      // An object of another kind is only checked: one whose folder is still searched is skipped,
      // while one whose folder left ends the whole change, with textures seen before it already
      // rebuilt.
      const std::string folder = FolderOf(obj->GetSourceName());
      if (std::none_of(folders.begin(), folders.end(), [&](const std::string& f) { return SameText(f, folder); }))
        throw EEngineError("TTextureManager.PathsChanged: Can't rebuild texture type " + ClassNameOf(*obj));
      continue;
    }
    // Every texture shows the file its name resolves to now: a folder that left, and one that
    // came back (a day time left and taken again), both change what that is.
    const std::string& requested = texture->RequestedName();
    // Without a requested name the part after the source name's last "/" is looked up; with no
    // "/", rfind gives npos, npos + 1 wraps to 0 and the whole name is used.
    const std::string lookup =
        requested.empty() ? obj->GetSourceName().substr(obj->GetSourceName().rfind('/') + 1) : requested;
    std::string resolved;
    try {
      resolved = FindDataFile(lookup);
    } catch (const Exception&) {
      // Found only through a folder that left: the old pixels stay rather than ending the
      // change half-way with the other textures not yet looked at.
      ConsoleLog("TextureManager", "Keeping texture " + obj->GetName() + ": " + lookup + " is no longer found");
      continue;
    }
    // Compared after normalizing separators but with case kept; the same file means no rebuild.
    if (NormalPath(resolved) == NormalPath(texture->ShownFile())) continue;
    // Caller options are copied from the texture's current ones; file options are read again from
    // the sidecar beside the new file.
    auto options = texture->OptionsSource() == TTextureOptionsSource::Caller
                       ? std::make_unique<TImageMetadata>(*texture->Options())
                       : FileOptions(texture->OptionsSource(), resolved);
    // A decode failure here propagates and ends the change with later textures not visited; Upload
    // keeps this texture's old pixels when it fails.
    TOpenILImage image(resolved, options.get(), limits_);
    texture->Upload(image, std::move(options), true, limits_);
  }
}
