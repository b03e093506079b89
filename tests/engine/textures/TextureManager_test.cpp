// The texture manager on a real GL context (skipped without a display): the cache, options,
// lifetimes under lock, resizing, cube maps, path changes, and a textured quad on screen.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/FileServices.h"
#include "engine/resources/ImageFile.h"
#include "engine/resources/ImageWriter.h"
#include "engine/resources/Texture.h"
#include "engine/resources/TextureManager.h"
#include "engine/resources/TextureUpload.h"
#include "platform/Exception.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"
#include "tests/core/TempFolder_support.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Snapshot.h"

namespace {

class TLogCapture : public IConsoleOutListener {
public:
  void WriteLine(const std::string& text) override { lines += text + "\n"; }
  std::string lines;
};

// width x height BGRA pixels of one colour.
std::vector<uint8_t> Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> p;
  for (int i = 0; i < w * h; ++i) p.insert(p.end(), {b, g, r, 255});
  return p;
}

// The BGRA texels of level 0 of what is bound to target (a 2D target or a cube face).
std::vector<uint8_t> Texels(GLenum target, int w, int h) {
  std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(target, 0, GL_BGRA, GL_UNSIGNED_BYTE, p.data());
  return p;
}

GLint Param(GLenum name) {
  GLint v = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
  return v;
}

GLint LevelWidth(int level) {
  GLint v = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &v);
  return v;
}

// Clears the 256 x 256 window to a colour and draws the texture on a quad from -half to half
// in clip space, texture coordinates 0..1, in white.
void DrawTexturedQuad(ITexture& texture, float half, float clearR, float clearG, float clearB) {
  glViewport(0, 0, 256, 256);
  glClearColor(clearR, clearG, clearB, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  texture.Bind();
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0), glVertex2f(-half, -half);
  glTexCoord2f(1, 0), glVertex2f(half, -half);
  glTexCoord2f(1, 1), glVertex2f(half, half);
  glTexCoord2f(0, 1), glVertex2f(-half, half);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

class TextureManagerTest : public GLTest {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    // As "Engine.ini" has it by default: exact texels to compare.
    GLCaps().ARB_texture_compression = false;
    dir_.Write("FS.ini", "[Path]\ndata\\\n");
    dir_.Write("Engine.ini", "[Textures]\nMaxSize=256\n");
    fs_ = std::make_unique<TFileServices>("FS.ini", dir_.Path());
    fs_->SetDefaultPaths();
    console_ = std::make_unique<TConsole>(false, dir_.Path(), "Test", false);
    console_->SetOutListener(&log_);
    manager_ = std::make_unique<TTextureManager>();
    manager_->Initialize(TIniFile(dir_.Path() + "Engine.ini"));
  }
  void TearDown() override {
    manager_.reset();
    console_.reset();
    fs_.reset();
    GLTest::TearDown();
  }
  void WriteTga(const std::string& name, int w, int h, const std::vector<uint8_t>& bgra) {
    dir_.Write(name, EncodeTGA(w, h, 32, bgra));
    fs_->Refresh();
  }
  static TTexture* AsTexture(const TRefPtr<ITexture>& t) { return dynamic_cast<TTexture*>(t.get()); }
  std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }

  TTempFolder dir_{"textures"};
  std::unique_ptr<TFileServices> fs_;
  std::unique_ptr<TConsole> console_;
  TLogCapture log_;
  std::unique_ptr<TTextureManager> manager_;
};

TEST_F(TextureManagerTest, InitializeReadsLimits) {
  EXPECT_EQ(manager_->Limits().maxSize, 256);
  EXPECT_GE(manager_->Limits().hwMaxSize, 256);
  EXPECT_GE(manager_->TextureUnits(), 2);
  EXPECT_NE(log_.lines.find("TextureManager: Initialized, MaxSize=256"), std::string::npos) << log_.lines;
}

TEST_F(TextureManagerTest, CacheByFileAndOptions) {
  WriteTga("data/Wall.tga", 4, 4, Solid(4, 4, 0, 0, 255));
  // Two spellings of one file are one texture.
  TRefPtr<ITexture> a = manager_->GetTexture("wall.TGA");
  TRefPtr<ITexture> b = manager_->GetTexture("WALL.tga");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(manager_->GetCount(), 1);
  // The defaults without a sidecar: trilinear with all mipmap levels.
  a->Bind();
  EXPECT_EQ(Param(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(LevelWidth(1), 2);

  // LoadTexture without a sidecar: linear, level 0 only. The file is cached with other
  // options, so this is a second texture, and the log says why.
  TRefPtr<ITexture> plain = manager_->LoadTexture("wall.tga");
  EXPECT_NE(plain.get(), a.get());
  EXPECT_EQ(manager_->GetCount(), 2);
  EXPECT_NE(log_.lines.find("again with other options"), std::string::npos) << log_.lines;
  plain->Bind();
  EXPECT_EQ(Param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(LevelWidth(1), 0);
  // Asked again with the same options: shared; GetTexture shares any of them.
  EXPECT_EQ(manager_->LoadTexture("wall.tga").get(), plain.get());
  TRefPtr<ITexture> sprite = manager_->LoadTextureWithOptions("wall.tga", false, true, 0, true);
  EXPECT_EQ(manager_->LoadTextureWithOptions("Wall.tga", false, true, 0, true).get(), sprite.get());
  EXPECT_NE(sprite.get(), plain.get());  // trilinear where the plain options are bilinear
  EXPECT_EQ(manager_->GetCount(), 3);
  EXPECT_EQ(AsTexture(manager_->GetTexture("wall.tga"))->GetSourceName(), AsTexture(plain)->GetSourceName());

  // Null options are a programming error.
  EXPECT_THROW(manager_->LoadTextureEx("wall.tga", nullptr), EAssertionFailed);
  EXPECT_EQ(ErrorOf([&] { manager_->GetTexture("nowhere.tga"); }), "File not found: nowhere.tga");
}

TEST_F(TextureManagerTest, SidecarOptionsAndUploadErrors) {
  WriteTga("data/near.tga", 4, 4, Solid(4, 4, 1, 2, 3));
  dir_.Write("data/near.metadata", " filter = NEAREST \nmipmap=0\nwrap_s=clamp_to_edge\n");
  TRefPtr<ITexture> t = manager_->GetTexture("near.tga");
  t->Bind();
  EXPECT_EQ(Param(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(Param(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(Param(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(Param(GL_TEXTURE_WRAP_T), GL_REPEAT);

  // A bad wrap name loads from the sidecar and fails at upload; nothing stays registered.
  WriteTga("data/bad.tga", 4, 4, Solid(4, 4, 1, 2, 3));
  dir_.Write("data/bad.metadata", "wrap_t=sideways\n");
  const std::string resolved = fs_->FindFile("bad.tga");
  EXPECT_EQ(ErrorOf([&] { manager_->GetTexture("bad.tga"); }),
            "TOpenILImage(Filename=\"" + resolved + "\").LoadGLTexture: unknown texture wrap t mode");
  EXPECT_EQ(manager_->GetCount(), 1);

  // An undecodable file names DevIL's side of the failure.
  dir_.Write("data/junk.png", "not a png at all");
  fs_->Refresh();
  EXPECT_EQ(ErrorOf([&] { manager_->GetTexture("junk.png"); }),
            "TOpenILImage.Create(Filename=\"" + fs_->FindFile("junk.png") + "\"): OpenIL error \"not a PNG file\"");
}

// Model textures come through DevIL; their sidecar's colour key must give them alpha as the
// engine's own readers do (key bytes in storage order: blue first).
TEST_F(TextureManagerTest, SidecarColourKeyMakesAlphaOnFileTextures) {
  // 2 x 1, 24 bits: black, then pure red (B, G, R).
  const std::vector<uint8_t> blackRed = {0, 0, 0, 0, 0, 255};
  struct TCase {
    const char* name;
    const char* sidecar;
    uint8_t alphaBlack, alphaRed;
  } cases[] = {
      {"superblack", "alpha_mask = superblack\nalpha_value = 0\n", 0, 255},
      {"hexred", "alpha_value=128\nalpha_mask=0000FF\n", 255, 128},
      {"valueonly", "alpha_value=128\n", 255, 255},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write(std::string("data/") + c.name + ".tga", EncodeTGA(2, 1, 24, blackRed));
    dir_.Write(std::string("data/") + c.name + ".metadata", c.sidecar);
    fs_->Refresh();
    TRefPtr<ITexture> t = manager_->GetTexture(std::string(c.name) + ".tga");
    t->Bind();
    const std::vector<uint8_t> texels = Texels(GL_TEXTURE_2D, 2, 1);
    EXPECT_EQ(texels[3], c.alphaBlack);
    EXPECT_EQ(texels[7], c.alphaRed);
    EXPECT_EQ(texels[6], 255);  // colours stay
  }
  // Drawn with alpha testing, as the gates' banners are: the keyed black is not there.
  {
    TRefPtr<ITexture> keyed = manager_->GetTexture("superblack.tga");
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    DrawTexturedQuad(*keyed, 1.0f, 0, 1, 0);
    glDisable(GL_ALPHA_TEST);
    const TSnapshot shot = TSnapshot::Read(256, 256);
    shot.WritePng("textures_colour_key");
    const TSnapshotPixel left = shot.At(64, 128), right = shot.At(192, 128);
    EXPECT_TRUE(left.g >= 252 && left.r <= 3) << int(left.r) << "," << int(left.g);  // the background shows
    EXPECT_TRUE(right.r >= 252 && right.g <= 3) << int(right.r) << "," << int(right.g);  // the red half is drawn
  }
  // A key on a grey image has no colour to compare: refused with the file named.
  dir_.Write("data/grey.tga", EncodeTGA(2, 1, 8, {0, 200}));
  dir_.Write("data/grey.metadata", "alpha_mask=superblack\n");
  fs_->Refresh();
  const std::string grey = fs_->FindFile("grey.tga");
  EXPECT_EQ(ErrorOf([&] { manager_->GetTexture("grey.tga"); }),
            "TOpenILImage.Create(Filename=\"" + grey + "\"): CreateAlpha may be used only for RGB and RGBA images");
  EXPECT_EQ(manager_->GetCount(), 0);  // the refused load left nothing registered
  dir_.Write("data/badkey.tga", EncodeTGA(2, 1, 24, blackRed));
  dir_.Write("data/badkey.metadata", "alpha_mask=zz\n");
  fs_->Refresh();
  EXPECT_EQ(ErrorOf([&] { manager_->GetTexture("badkey.tga"); }),
            "Bad color format zz (in file " + SidecarName(fs_->FindFile("badkey.tga")) + ")");
}

TEST_F(TextureManagerTest, LockKeepsDroppedTexturesUntilUnlock) {
  WriteTga("data/keep.tga", 2, 2, Solid(2, 2, 9, 9, 9));
  manager_->Lock();
  ITexture* first = manager_->GetTexture("keep.tga").get();  // the reference is dropped at once
  EXPECT_EQ(manager_->GetCount(), 1);
  TRefPtr<ITexture> again = manager_->GetTexture("keep.tga");
  EXPECT_EQ(again.get(), first);  // reused, not reloaded
  again = nullptr;
  manager_->Unlock();
  EXPECT_EQ(manager_->GetCount(), 0);
  EXPECT_NE(log_.lines.find("TextureManager: Locked\n"), std::string::npos);
  EXPECT_NE(log_.lines.find("TTexture: Destroying texture: " + fs_->FindFile("keep.tga")), std::string::npos);
  EXPECT_NE(log_.lines.find("TextureManager: UnLocked\n"), std::string::npos);
  // Unlocked, the last reference frees at once.
  manager_->GetTexture("keep.tga");
  EXPECT_EQ(manager_->GetCount(), 0);
}

TEST_F(TextureManagerTest, ImageDataIsScaledByWidthOnly) {
  const struct {
    int w, h;
    int tw, th;
  } cases[] = {{512, 256, 256, 256}, {256, 512, 256, 512}, {64, 32, 64, 32}};
  for (const auto& c : cases) {
    TImageFileData data;
    data.width = c.w;
    data.height = c.h;
    data.pixelCode = kPixelBGRA;
    data.mipmap = false;
    data.pixels = Solid(c.w, c.h, 0, 255, 0);
    TRefPtr<ITexture> t = manager_->CreateFromImageData(data);
    EXPECT_EQ(t->GetWidth(), c.tw);
    EXPECT_EQ(t->GetHeight(), c.th);
    EXPECT_EQ(data.width, c.w);  // the source is kept
    t->Bind();
    EXPECT_EQ(Texels(GL_TEXTURE_2D, c.tw, c.th)[1], 255);  // still green after scaling
  }
  EXPECT_NE(log_.lines.find("TTextureManager: Resizing texture (512 x 256 --> 256 x 256): "), std::string::npos);
}

// The same refusals for pictures read from files are data errors that name the file.
TEST_F(TextureManagerTest, ImageFilesThatCannotBeUploadedNameTheFile) {
  std::string depth16 = EncodeTGA(2, 2, 32, Solid(2, 2, 0, 0, 0));
  depth16[16] = 16;  // a depth the reader keeps as pixel code 0
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"empty.tga", EncodeTGA(0, 4, 32, {}), "TTexture.Create: empty image (0 x 4): "},
      {"depth16.tga", depth16, "TTexture.Create: pixel code 0 cannot be uploaded: "},
      {"odd.tga", EncodeTGA(3, 4, 32, Solid(3, 4, 0, 0, 0)), "UploadImageData: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write(c.name, c.bytes);
    const std::string file = dir_.Path() + c.name;
    std::unique_ptr<TImageFileData> image = LoadImageFile(file);
    const std::string message = ErrorOf([&] { manager_->CreateFromImageData(*image); });
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_NE(message.find(file), std::string::npos) << message;
  }
}

TEST_F(TextureManagerTest, ImageDataThatCannotBeUploaded) {
  TImageFileData data;
  data.width = 0;
  data.height = 4;
  data.pixelCode = kPixelBGRA;
  EXPECT_EQ(ErrorOf([&] { manager_->CreateFromImageData(data); }), "TTexture.Create: empty image (0 x 4)");
  data.width = 4;
  data.pixelCode = kPixelTwoBytes;
  data.pixels.assign(32, 0);
  EXPECT_EQ(ErrorOf([&] { manager_->CreateFromImageData(data); }), "TTexture.Create: pixel code 2 cannot be uploaded");
  data.pixelCode = kPixelBGRA;
  data.pixels.assign(63, 0);
  EXPECT_EQ(ErrorOf([&] { manager_->CreateFromImageData(data); }),
            "TTexture.Create: image 0 lies outside the pixel block");
  data.width = 3;
  data.pixels.assign(48, 0);
  EXPECT_THROW(manager_->CreateFromImageData(data), EAssertionFailed);  // not 2^n, and made in code
  // QTEX code 5 keeps five bytes a pixel; one byte a pixel is uploaded.
  TImageFileData alpha;
  alpha.width = alpha.height = 2;
  alpha.pixelCode = kPixelAlpha;
  alpha.mipmap = false;
  alpha.pixels = {10, 20, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  TRefPtr<ITexture> t = manager_->CreateFromImageData(alpha);
  t->Bind();
  std::vector<uint8_t> a(4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, a.data());
  EXPECT_EQ(a, (std::vector<uint8_t>{10, 20, 30, 40}));
}

TEST_F(TextureManagerTest, CubeMapFacesAndErrors) {
  const char* names[6] = {"left.tga", "right.tga", "top.tga", "bottom.tga", "front.tga", "back.tga"};
  for (int i = 0; i < 6; ++i) WriteTga(std::string("data/") + names[i], 4, 4, Solid(4, 4, uint8_t(i * 40), 0, 0));
  dir_.Write("data/left.metadata", "mipmap=0\n");
  TRefPtr<ITexture> cube = manager_->LoadCubeMap(names[0], names[1], names[2], names[3], names[4], names[5]);
  EXPECT_EQ(cube->GetWidth(), 4);
  cube->Bind();
  GLint minFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &minFilter);
  EXPECT_EQ(minFilter, GL_LINEAR);  // from the first face's sidecar
  // n1..n6 land on +X, -X, +Y, -Y, -Z, +Z.
  const GLenum targets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                             GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, GL_TEXTURE_CUBE_MAP_POSITIVE_Z};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Texels(targets[i], 4, 4)[0], i * 40) << names[i];
  EXPECT_EQ(manager_->GetCount(), 0);  // never registered

  WriteTga("data/big.tga", 8, 8, Solid(8, 8, 0, 0, 0));
  WriteTga("data/wide.tga", 8, 4, Solid(8, 4, 0, 0, 0));
  const std::string big = fs_->FindFile("big.tga"), wide = fs_->FindFile("wide.tga");
  EXPECT_EQ(ErrorOf([&] { manager_->LoadCubeMap("left.tga", "right.tga", "big.tga", "a", "b", "c"); }),
            "TCubeMap.Load: different cube map side sizes. (8 x 8, first side 4 x 4): " + big);
  EXPECT_EQ(ErrorOf([&] { manager_->LoadCubeMap("wide.tga", "right.tga", "top.tga", "a", "b", "c"); }),
            "TCubeMap.Load: cube map side is not square (8 x 4): " + wide);
  EXPECT_EQ(ErrorOf([&] { manager_->LoadCubeMap("left.tga", "right.tga", "top.tga", "bottom.tga", "front.tga",
                                                "missing.tga"); }),
            "File not found: missing.tga");
}

// Day-time folders a and b hold their own versions of the same names; "data" is always searched.
TEST_F(TextureManagerTest, PathsChangedFollowsTheFoldersBothWays) {
  WriteTga("a/sub/x.tga", 2, 2, Solid(2, 2, 255, 0, 0));
  WriteTga("b/sub/x.tga", 4, 4, Solid(4, 4, 0, 0, 255));
  WriteTga("a/day.tga", 2, 2, Solid(2, 2, 0, 255, 0));
  dir_.Write("a/day.metadata", "mipmap=0\n");
  WriteTga("b/day.tga", 2, 2, Solid(2, 2, 0, 0, 255));
  WriteTga("a/only.tga", 2, 2, Solid(2, 2, 7, 7, 7));  // in a alone
  WriteTga("data/stay.tga", 2, 2, Solid(2, 2, 1, 1, 1));
  auto toFolder = [&](const char* folder) {
    fs_->SetDefaultPaths();
    fs_->AddPath(folder, true);
    manager_->PathsChanged();
  };
  auto firstTexel = [](const TRefPtr<ITexture>& t) {
    t->Bind();
    const std::vector<uint8_t> p = Texels(GL_TEXTURE_2D, t->GetWidth(), t->GetHeight());
    return std::vector<uint8_t>(p.begin(), p.begin() + 3);  // B, G, R
  };
  const std::vector<uint8_t> blue{255, 0, 0}, red{0, 0, 255}, green{0, 255, 0};

  fs_->AddPath("a\\", true);
  TRefPtr<ITexture> x = manager_->LoadTextureWithOptions("sub\\x.tga", false, true, 0, true);
  TRefPtr<ITexture> day = manager_->GetTexture("day.tga");
  TRefPtr<ITexture> only = manager_->GetTexture("only.tga");
  TRefPtr<ITexture> stay = manager_->GetTexture("stay.tga");
  const std::string oldSource = AsTexture(x)->GetSourceName();
  const unsigned stayName = AsTexture(stay)->GLName();
  day->Bind();
  EXPECT_EQ(LevelWidth(1), 0);  // a's sidecar: no mipmaps

  toFolder("b\\");
  EXPECT_EQ(x->GetWidth(), 4);  // the same handle shows the new file
  EXPECT_EQ(firstTexel(x), red);
  EXPECT_EQ(Param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);  // caller options are kept
  EXPECT_EQ(LevelWidth(1), 0);
  EXPECT_EQ(AsTexture(x)->GetSourceName(), oldSource);
  // b has no sidecar for day.tga: the defaults, with mipmaps, replace a's.
  EXPECT_EQ(firstTexel(day), red);
  EXPECT_EQ(LevelWidth(1), 1);
  // Found nowhere now: kept, and the textures after it in the list were still rebuilt.
  EXPECT_EQ(firstTexel(only), (std::vector<uint8_t>{7, 7, 7}));
  EXPECT_EQ(AsTexture(stay)->GLName(), stayName);  // still found through a search folder
  EXPECT_NE(log_.lines.find("TTexture: Rebuilding texture: " + oldSource), std::string::npos);
  EXPECT_EQ(log_.lines.find("Rebuilding texture: " + AsTexture(stay)->GetSourceName()), std::string::npos);

  // Back to a: the textures held throughout show a's pixels again, and asking for the file
  // in a gives a's pixels.
  toFolder("a\\");
  EXPECT_EQ(x->GetWidth(), 2);
  EXPECT_EQ(firstTexel(x), blue);
  EXPECT_EQ(firstTexel(day), green);
  EXPECT_EQ(LevelWidth(1), 0);
  EXPECT_EQ(firstTexel(manager_->GetTexture("day.tga")), green);
  EXPECT_EQ(firstTexel(manager_->LoadTextureWithOptions("sub\\x.tga", false, true, 0, true)), blue);
  EXPECT_EQ(AsTexture(stay)->GLName(), stayName);
}

TEST_F(TextureManagerTest, TexturedQuadOnScreen) {
  // 2 x 2: bottom row red, green; top row blue, white (BGRA, bottom row first).
  std::vector<uint8_t> p = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  WriteTga("data/quad.tga", 2, 2, p);
  dir_.Write("data/quad.metadata", "filter=nearest\nmipmap=0\n");
  TRefPtr<ITexture> t = manager_->GetTexture("quad.tga");
  DrawTexturedQuad(*t, 0.5f, 0, 0, 0);
  const TSnapshot shot = TSnapshot::Read(256, 256);
  shot.WritePng("textures_quad");
  auto is = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    const TSnapshotPixel px = shot.At(x, y);
    return px.r == r && px.g == g && px.b == b;
  };
  EXPECT_TRUE(is(96, 96, 255, 0, 0));      // bottom left
  EXPECT_TRUE(is(160, 96, 0, 255, 0));     // bottom right
  EXPECT_TRUE(is(96, 160, 0, 0, 255));     // top left
  EXPECT_TRUE(is(160, 160, 255, 255, 255));
  EXPECT_TRUE(is(10, 10, 0, 0, 0));        // outside the quad
  EXPECT_NEAR(shot.Coverage([](TSnapshotPixel px) { return px.r || px.g || px.b; }), 0.25, 0.01);
}

}  // namespace
