// A change of day time on a real texture manager: the new environment reuses the textures both
// day times share, the old day time's own textures are released, the objects stay.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/resources/ImageWriter.h"
#include "engine/resources/TextureManager.h"
#include "platform/GLCaps.h"
#include "platform/IniFile.h"
#include "SceneTestSupport.h"
#include "tests/support/GLTestWindow.h"

namespace {

std::string Tga(uint8_t blue) {
  std::vector<uint8_t> bgra;
  for (int i = 0; i < 16; ++i) bgra.insert(bgra.end(), {blue, 0, 0, 255});
  return EncodeTGA(4, 4, 32, bgra);
}

class DayTimeTextures : public GLTest, public TGameWorld {
protected:
  void SetUp() override {
    GLTest::SetUp();
    if (IsSkipped()) return;
    SetUpWorld();
    ReadGLCaps(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    const std::string ini = folder.WriteAt("user/Engine.ini", "[Textures]\nMaxSize=256\n");
    textures = std::make_unique<TTextureManager>();
    textures->Initialize(TIniFile(ini));
    folder.Write("sea.tga", Tga(10));
    folder.WriteAt("days/one/sky.tga", Tga(100));
    folder.WriteAt("days/two/sky.tga", Tga(200));
    folder.WriteAt("days/one/nature.xml", "<Nature/>");
    folder.WriteAt("days/two/nature.xml", "<Nature/>");
    folder.Write("static.xml", "<Scene><Root/></Scene>");
    folder.Write("days.xml", R"(<Scenery><ScenePath/><ObjectsScene>static.xml</ObjectsScene><Day>
      <DayTime Name="One"><NatureFile>nature.xml</NatureFile><Path>days\one\</Path></DayTime>
      <DayTime Name="Two"><NatureFile>nature.xml</NatureFile><Path>days\two\</Path></DayTime></Day></Scenery>)");
  }
  void TearDown() override {
    if (textures) {
      sky = nullptr;
      sea = nullptr;
      if (venue) venue.reset();
      TearDownWorld();
      textures.reset();
    }
    GLTest::TearDown();
  }

  std::unique_ptr<TTextureManager> textures;
  std::unique_ptr<TGameScene> venue;
  TRefPtr<ITexture> sky, sea;  // what the environment holds
};

}  // namespace

TEST_F(DayTimeTextures, SharedTexturesAreReusedAndTheOldDaysOwnReleased) {
  venue = std::make_unique<TGameScene>(&root, "days.xml");
  venue->BuildNature = [this](const std::string&, bool) {
    // Like the environment: drop what the last day time held, then take the new one's.
    sky = nullptr;
    sea = nullptr;
    sky = TextureManager()->GetTexture("sky.tga");
    sea = TextureManager()->GetTexture("sea.tga");
  };
  venue->LoadScene("One");
  CreateGameObject<TStartPoint>(*venue, "", "Start")->SetLayer("Ride");
  ITexture* firstSea = sea.get();
  ITexture* firstSky = sky.get();
  EXPECT_EQ(textures->GetCount(), 2);

  venue->ChangeDayTime("Two");
  EXPECT_EQ(sea.get(), firstSea);  // kept alive by the lock, found again
  EXPECT_NE(sky.get(), firstSky);
  EXPECT_EQ(textures->GetCount(), 2);  // the first sky went with the unlock
  EXPECT_FALSE(textures->IsLocked());
  EXPECT_EQ(venue->ObjectCount(), 1);
}
