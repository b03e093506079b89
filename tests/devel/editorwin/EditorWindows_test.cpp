// The editor's control window and property grid as the user works them: clicks and typed
// characters in a bare ImGui context (no GL), and what lands in which object.
#include <gtest/gtest.h>

#include "../../game/scene/SceneTestSupport.h"
#include "BareImGui.h"
#include "RowKindsObject.h"
#include "devel/EditorForm.h"
#include "devel/EditorFormDraw.h"
#include "platform/IniFile.h"

namespace {

// Two nav points and a floating object, read from a file so that "Save Scene" has one.
const std::string kTwoNavPoints = GameSceneText(
    GameObjectText("NavA", "NavPoint", "Course", "",
                   "<Order>0</Order><Dist>10</Dist><Track1>1</Track1><Track2>0.5</Track2><Track3>-1</Track3>") +
    GameObjectText("NavB", "NavPoint", "Course", "",
                   "<Order>1</Order><Dist>10</Dist><Track1>1</Track1><Track2>0.5</Track2><Track3>-1</Track3>") +
    GameObjectText("Ball", "FloatingObject", "Course", "Prop=\"barrel\"", "<Sleep>true</Sleep>"));

class EditorWindows : public GameWorld {
protected:
  void SetUp() override {
    GameWorld::SetUp();
    folder.Write("scene.xml", kTwoNavPoints);
    scene->LoadGameScene("scene.xml");
    form = std::make_unique<TEditorForm>(folder.Base(), library.get());
    form->SetScene(scene.get());
    imgui.draw = [this] {
      DrawEditorForm(*form);
      DrawPropertyEditor(*form, form->grid);
    };
    for (int frame = 0; frame < 2; ++frame) imgui.Frame();
  }
  void TearDown() override {
    form.reset();
    GameWorld::TearDown();
  }
  TNavPoint* Nav(const std::string& name) const {
    for (int i = 0; i < scene->ObjectCount(); ++i)
      if (scene->GetObject(i)->GetName() == name) return dynamic_cast<TNavPoint*>(scene->GetObject(i));
    return nullptr;
  }
  static ImRect Bounds(const TEditorForm::TBounds& b) {
    return ImRect(float(b.left), float(b.top), float(b.left + b.width), float(b.top + b.height));
  }
  // Where the grid's rows are, top to bottom: a point at the right end of each row's value
  // cell (a click there puts the text cursor after the text).
  std::vector<ImVec2> RowEnds() {
    std::vector<ImVec2> rows;
    const ImRect grid = Bounds(form->gridBounds);
    const float x = grid.Min.x + 150 + 170;
    ImGuiID last = 0;
    for (float y = grid.Min.y + 20; y < grid.Max.y; y += 2) {
      const ImGuiID id = imgui.HoveredAt(ImVec2(x, y));
      if (id != 0 && id != last) rows.push_back(ImVec2(x, y + 4));
      last = id;
    }
    return rows;
  }
  // The control window's "Save Scene" button.
  ImVec2 SaveSceneButton() {
    ImGuiWindow* window = ImGui::FindWindowByName((form->Caption + "###" + TEditorForm::kCaption).c_str());
    if (!window) return ImVec2(-1, -1);
    ImRect top = Bounds(form->editorBounds);
    top.Max.y = top.Min.y + 100;  // the "Global" group
    return imgui.Find(window->GetIDNoKeepAlive("Save Scene"), top);
  }
  ImVec2 EmptyGridSpace() const {
    return ImVec2(float(form->gridBounds.left + 20), float(form->gridBounds.top + form->gridBounds.height - 6));
  }
  void Select(TGameObject* object) {
    form->SelectNode(object);
    imgui.Frame();
  }

  TBareImGui imgui;
  std::unique_ptr<TEditorForm> form;
};

// "-15" typed into NavA's Track3 (the "5" after its "-1"), then the next click: the edit lands
// in NavA's Track3 and nowhere else, whatever that click is.
TEST_F(EditorWindows, AnEditLandsInTheRowAndObjectItWasTypedFor) {
  struct TCase {
    const char* next;
    std::function<void()> act;
    bool saves;
  };
  const TCase cases[] = {
      {"empty grid space", [&] { imgui.Click(EmptyGridSpace()); }, false},
      {"Save Scene", [&] { imgui.Click(SaveSceneButton()); }, true},
      {"the Order cell above", [&] { imgui.Click(RowEnds().at(0)); }, false},
      {"another nav point picked", [&] { Select(Nav("NavB")); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.next);
    for (const char* name : {"NavA", "NavB"}) Nav(name)->Track3 = -1.0f;
    Select(Nav("NavA"));
    const std::vector<ImVec2> rows = RowEnds();
    ASSERT_EQ(rows.size(), 5u) << form->gridBounds.left << "," << form->gridBounds.top << " " << form->gridBounds.width << "x" << form->gridBounds.height;  // Order, Dist, Track1, Track2, Track3
    imgui.Click(rows[4]);
    imgui.Type("5");
    EXPECT_EQ(Nav("NavA")->Track3, -1.0f);  // not written while typing
    c.act();
    imgui.Frame();
    EXPECT_EQ(Nav("NavA")->Track3, -15.0f);
    EXPECT_EQ(Nav("NavA")->Track2, 0.5f);
    EXPECT_EQ(Nav("NavA")->Order, 0);
    EXPECT_EQ(Nav("NavB")->Track3, -1.0f);
    EXPECT_TRUE(form->LastError.empty()) << form->LastError;
    EXPECT_EQ(form->Modified, !c.saves);
  }
  // The save wrote the edit made before it.
  EXPECT_NE(ReadSceneFileText(scene->GameSceneFile()).find("<Track3>-15</Track3>"), std::string::npos);
}

// A value that does not convert: the status says why, the object keeps its value, and the row
// goes on showing its own value (the next edit starts from it) for this and every object; the
// next action clears the control window's error line.
TEST_F(EditorWindows, ARejectedValueLeavesEveryRowItsOwnText) {
  Select(Nav("NavA"));
  std::vector<ImVec2> rows = RowEnds();
  ASSERT_EQ(rows.size(), 5u);
  imgui.Click(rows[1]);  // Dist, "10"
  imgui.Type("x");
  imgui.PressEnter();
  EXPECT_EQ(Nav("NavA")->Dist, 10.0f);
  EXPECT_NE(form->grid.Status().find("10x"), std::string::npos) << form->grid.Status();
  EXPECT_FALSE(form->LastError.empty());
  for (const char* name : {"NavB", "NavA"}) {
    SCOPED_TRACE(name);
    Select(Nav(name));
    rows = RowEnds();
    ASSERT_EQ(rows.size(), 5u);
    imgui.Click(rows[1]);
    imgui.Type("1");
    imgui.Click(EmptyGridSpace());
    EXPECT_EQ(Nav(name)->Dist, 101.0f);  // "10" and the typed "1"
    EXPECT_TRUE(form->LastError.empty()) << form->LastError;
  }
}

// A Boolean row shows the value it has: "true" is the second entry of the pick list.
TEST_F(EditorWindows, BooleanRowsShowTheirValue) {
  auto* ball = dynamic_cast<TFloatingObject*>(scene->GetObject(2));
  ASSERT_NE(ball, nullptr);
  for (const bool sleep : {true, false}) {
    ball->Sleep = sleep;
    Select(ball);
    ASSERT_EQ(form->grid.Rows().size(), 1u);
    EXPECT_EQ(form->grid.Rows()[0].value, sleep ? "true" : "false");
    EXPECT_EQ(form->grid.Rows()[0].IsTrue(), sleep);
  }
}

// The ellipsis buttons as clicked: a string list's opens the strings editor (the answer is
// written), another object's is disabled. In the editor, what is typed into the memo is what
// "Okay" hands back; "Cancel" says so.
TEST_F(EditorWindows, EllipsisButtonsAndTheStringsEditorAsClicked) {
  auto* kinds = CreateGameObject<TRowKindsObject>(*scene, "", "kinds");
  int opened = 0;
  form->grid.editStrings = [&](TStringsEditForm& editor) {
    ++opened;
    editor.mLines = "picked\n";
    editor.btnOkayClick();
    return true;
  };
  Select(kinds);
  ImGuiWindow* grid = ImGui::FindWindowByName("TRowKindsObject###PropertyEditor");
  ASSERT_NE(grid, nullptr);
  auto button = [&](const char* key) {
    // The id the grid gives a row's button: inside the table, the object, the row's key.
    const void* object = kinds;
    const ImGuiID table = grid->GetIDNoKeepAlive("ValList");
    return ImHashStr("...", 0, ImHashStr(key, 0, ImHashData(&object, sizeof object, table)));
  };
  const ImVec2 notes = imgui.Find(button("Notes"), Bounds(form->gridBounds));
  ASSERT_GE(notes.x, 0);
  imgui.Click(notes);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(kinds->Notes, std::vector<std::string>{"picked"});
  EXPECT_TRUE(form->Modified);
  // Another object's button is there, disabled: a click opens nothing and changes nothing.
  const ImVec2 target = imgui.Find(button("Target"), Bounds(form->gridBounds));
  ASSERT_GE(target.x, 0);
  imgui.Click(target);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(form->LastError, "");

  for (const bool okay : {true, false}) {
    SCOPED_TRACE(okay ? "Okay" : "Cancel");
    TBareImGui modal;
    TStringsEditForm editor;
    editor.Open("first\n");
    modal.draw = [&] { DrawStringsEditForm(editor); };
    for (int frame = 0; frame < 2; ++frame) modal.Frame();  // placed in the second
    ImGuiWindow* window = ImGui::FindWindowByName(TStringsEditForm::kCaption);
    ASSERT_NE(window, nullptr);
    const ImRect area = window->Rect();
    ASSERT_GT(area.GetWidth(), 100) << area.Min.x << "," << area.Min.y;
    // Into the memo below its text, then typed: the text goes after the last line.
    modal.Click(ImVec2(area.Min.x + 40, area.Min.y + 120));
    modal.Type("second");
    modal.Click(modal.Find(window->GetIDNoKeepAlive(okay ? "Okay" : "Cancel"), area));
    EXPECT_EQ(editor.Result(), okay ? TStringsEditForm::kOk : TStringsEditForm::kCancel);
    EXPECT_EQ(editor.mLines, "first\nsecond");
  }
}

// At the default 640 x 480 both windows open inside the render window; the grid can be moved,
// stays where it was moved, and the layout file keeps it there.
TEST_F(EditorWindows, ToolWindowsOpenInsideASmallWindowAndCanBeMoved) {
  TBareImGui small(640, 480);
  small.draw = imgui.draw;
  TEditorForm& f = *form;
  f.SetScene(scene.get());
  for (int frame = 0; frame < 3; ++frame) small.Frame();
  auto inside = [](const TEditorForm::TBounds& b) {
    return b.left >= 0 && b.top >= 0 && b.left + b.width <= 640 && b.top + b.height <= 480;
  };
  for (const char* name : {"Tessaloure###Tessaloure", "Properties###PropertyEditor"}) {
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    ASSERT_NE(window, nullptr) << name;
    EXPECT_TRUE(inside({int(window->Pos.x), int(window->Pos.y), int(window->Size.x), int(window->Size.y)})) << name;
  }
  EXPECT_TRUE(inside(f.editorBounds));
  EXPECT_TRUE(inside(f.gridBounds));

  // Dragged by its title bar, 60 to the left and 30 down.
  const TEditorForm::TBounds before = f.gridBounds;
  small.mouse = ImVec2(float(before.left + 40), float(before.top + 8));
  small.Frame();
  small.down = true;
  small.Frame();
  for (int step = 1; step <= 6; ++step) {
    small.mouse = ImVec2(float(before.left + 40 - 10 * step), float(before.top + 8 + 5 * step));
    small.Frame();
  }
  small.down = false;
  for (int frame = 0; frame < 3; ++frame) small.Frame();
  EXPECT_EQ(f.gridBounds.left, before.left - 60);
  EXPECT_EQ(f.gridBounds.top, before.top + 30);

  f.FormDestroy();
  TEditorForm again(folder.Base(), library.get());
  again.SetScene(scene.get());
  EXPECT_EQ(again.gridBounds.left, before.left - 60);
  EXPECT_EQ(again.gridBounds.top, before.top + 30);
}

// A layout kept from a smaller render window, where the grid had to sit over the control
// window, opens in a larger one with the grid docked again beside the window, not over it.
TEST_F(EditorWindows, ALayoutFromASmallerViewIsFittedWithoutOverlap) {
  folder.WriteAt("EditorCfg.ini",
               "[MainWindow]\nLeft=0\nTop=0\nWidth=640\nHeight=480\n"
               "[EditorForm]\nLeft=0\nTop=0\nWidth=435\nHeight=461\n"
               "[PropertyForm]\nLeft=300\nTop=80\nWidth=340\nHeight=400\n");
  TBareImGui large(1280, 720);
  large.draw = imgui.draw;
  form->SetScene(scene.get());
  for (int frame = 0; frame < 3; ++frame) large.Frame();
  const TEditorForm::TBounds& e = form->editorBounds;
  const TEditorForm::TBounds& g = form->gridBounds;
  EXPECT_EQ(e, (TEditorForm::TBounds{0, 0, 435, 461}));
  EXPECT_GE(g.left, e.left + e.width) << g.left << "," << g.top;
  EXPECT_EQ(g.width, 340);
  EXPECT_LE(g.left + g.width, 1280);
  EXPECT_LE(g.top + g.height, 720);
}

}  // namespace
