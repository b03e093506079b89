// Every reader of our XML that follows nested elements by recursion ("Scene" nodes, "Gui"
// components, model nodes and bones) refuses a file nested far deeper than any real one with
// an error that names the reader, the file and the element, instead of running out of stack;
// the flat "GameScene" reader takes such a file in its stride. Every recursive reader takes
// exactly 100 levels and refuses 101.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/gui/Gui.h"
#include "engine/gui/GuiRegistry.h"
#include "engine/resources/ModelFile.h"
#include "engine/scene/SceneBuilder.h"
#include "platform/Exception.h"
#include "platform/Xml.h"
#include "SceneTestSupport.h"

namespace {

std::string Repeat(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * size_t(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// open repeated depth times, then inner, then close as often.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int depth) {
  return Repeat(open, depth) + inner + Repeat(close, depth);
}

const char* const kPlacement =
    "<Translation X=\"0\" Y=\"0\" Z=\"1\"/><Rotation AxisX=\"0\" AxisY=\"0\" AxisZ=\"1\" Angle=\"0\"/>";
const char* const kBounds =
    "<BoundingObjects SphereRadius=\"1\"><Mins X=\"-1\" Y=\"-1\" Z=\"-1\"/><Maxs X=\"1\" Y=\"1\" Z=\"1\"/>"
    "</BoundingObjects>";

std::string SceneFile(int depth) {
  return "<Scene><Root>" + Nested("<Node Name=\"n\">", "", "</Node>", depth) + "</Root></Scene>";
}
// The frame is a component too, read the same way: the first of the depth levels.
std::string GuiFile(int depth) {
  return "<Gui Width=\"800\" Height=\"600\" ActiveFrame=\"\"><Frame Name=\"F\"><Visible>1</Visible>" +
         Nested("<Component ClassName=\"TGuiComponent\" Name=\"c\"><Visible>1</Visible>", "", "</Component>",
                depth - 1) +
         "</Frame></Gui>";
}
std::string ModelNodes(int depth) {
  return std::string("<NerevistaModel><TopNode>") + kBounds +
         Nested(std::string("<Node Name=\"n\">") + kPlacement + kBounds, "", "</Node>", depth) +
         "</TopNode></NerevistaModel>";
}
std::string ModelBones(int depth) {
  return std::string("<NerevistaModel><Bones>") +
         Nested(std::string("<Bone Name=\"b\" ID=\"0\">") + kPlacement, "", "</Bone>", depth) + "</Bones><TopNode>" +
         kBounds + "</TopNode></NerevistaModel>";
}
std::string GameSceneFile(int depth) {
  return GameSceneText(GameObjectText("J", "Jump", "L", "", Nested("<Deep>", "1", "</Deep>", depth)));
}

using GameSceneNesting = GameWorld;

TEST_F(GameSceneNesting, DeepFilesAreRefusedByNameAndShallowOnesRead) {
  RegisterGuiToolkitClasses();
  const struct {
    const char* reader;
    std::function<std::string(int)> file;
    std::function<void(const std::string& path)> read;
    const char* refusedBy;  // null: the reader does not recurse and reads the file
  } cases[] = {
      {"Scene", SceneFile,
       [](const std::string& path) {
         TSceneNode parent;
         TSceneBuilder().BuildScene(path, &parent);
       },
       "TSceneBuilder.ParseNode: "},
      {"Gui", GuiFile,
       [](const std::string& path) {
         TGuiFramework framework(800, 600);
         TGuiViewport viewport(800, 600);
         framework.LoadFromFile(path);
       },
       "TGuiComponent.ReadFromXml: "},
      {"model nodes", ModelNodes,
       [](const std::string& path) {
         TXmlDocument document;
         document.LoadFromFile(path);
         ParseModelDocument(document);
       },
       "ParseModelDocument: "},
      {"model bones", ModelBones,
       [](const std::string& path) {
         TXmlDocument document;
         document.LoadFromFile(path);
         ParseModelDocument(document);
       },
       "ParseModelDocument: "},
      {"GameScene", GameSceneFile, [this](const std::string& path) { scene->LoadGameScene(path); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reader);
    EXPECT_NO_THROW(c.read(folder.Write("shallow.xml", c.file(kMaxXmlNesting))));
    scene->ClearObjects();
    for (const int depth : {kMaxXmlNesting + 1, 100000}) {
      SCOPED_TRACE(depth);
      const std::string deep = folder.Write("deep.xml", c.file(depth));
      if (!c.refusedBy) {
        EXPECT_NO_THROW(c.read(deep));
        scene->ClearObjects();
        continue;
      }
      try {
        c.read(deep);
        ADD_FAILURE() << "read";
      } catch (const EEngineError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.find(c.refusedBy), 0u) << message;
        EXPECT_NE(message.find(deep), std::string::npos) << message;
        EXPECT_NE(message.find("nested more than 100 levels deep"), std::string::npos) << message;
        // The element is named without spelling out a hundred levels.
        EXPECT_LT(message.size(), 600u) << message;
      }
    }
  }
}

}  // namespace
