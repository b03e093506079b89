// The editor's control window, property grid and variation chooser, driven through their
// handlers with scripted answers: no ImGui, no GL.
#include "devel/EditorForm.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../../game/scene/SceneTestSupport.h"
#include "RowKindsObject.h"
#include "engine/DevelAdditions.h"
#include "engine/physics/RigidBody.h"
#include "platform/IniFile.h"

namespace {

class EditorForm : public GameWorld {
protected:
  void SetUp() override {
    GameWorld::SetUp();
    SetDialogs(&dialogs);
    form = std::make_unique<TEditorForm>(folder.Base(), library.get());
    // The camera 10 m above the water looking down at 45 degrees along +y.
    form->cameraMatrix = [] {
      TMat4 m = Mat4CreateTranslation(Vec3Make(0, 0, 10));
      return m;
    };
    form->cameraViewAxis = [] {
      TVec3 axis = Vec3Make(0, 1, -1);
      Vec3Normalize(axis);
      return axis;
    };
    form->waterTop = [] { return 0.5f; };
    form->chooseVariation = [this](TSelectPropFrm& chooser) {
      if (!chooseAnswer.empty()) {
        for (size_t i = 0; i < chooser.Items().size(); ++i)
          if (chooser.Items()[i] == chooseAnswer) chooser.lbPropsDblClick(int(i));
      } else {
        chooser.btnCancelClick();
      }
      return true;
    };
  }
  void TearDown() override {
    form.reset();
    SetDialogs(nullptr);
    GameWorld::TearDown();
  }
  // Selects the class registered under name.
  void PickClass(const std::string& name) {
    for (size_t i = 0; i < form->classList.size(); ++i)
      if (form->classList[i].first == name) form->classIndex = int(i);
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    for (const auto& entry : form->instances) names.push_back(entry.first);
    return names;
  }
  void Answer(bool ok, const std::string& text = "") { dialogs.answers.push_back({ok, text}); }

  TScriptedDialogs dialogs;
  std::unique_ptr<TEditorForm> form;
  std::string chooseAnswer;
};

TEST_F(EditorForm, CreatesNavPointsInCourseOrderAtTheCross) {
  Make<TNavPoint>("Existing");  // a nav point already there counts for the name
  form->SetScene(scene.get());
  PickClass("NavPoint");
  form->btnCreateGameObjectInstanceClick();
  auto* first = dynamic_cast<TNavPoint*>(form->Selection());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "NavPoint1");
  // The camera ray meets the water's top plane 9.5 m ahead.
  EXPECT_NEAR(first->GetWorldPosition().y, 9.5f, 1e-3f);
  EXPECT_NEAR(first->GetWorldPosition().z, 0.5f, 1e-3f);
  EXPECT_EQ(first->LayerName(), "default");

  form->btnCreateGameObjectInstanceClick();
  auto* second = dynamic_cast<TNavPoint*>(form->Selection());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetName(), "NavPoint2");
  EXPECT_EQ(second->Order, first->Order + 1);
  EXPECT_EQ(form->grid.Object(), second);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Existing", "NavPoint1", "NavPoint2"}));
}

TEST_F(EditorForm, VariationChooserNamesTheObjectOrCancels) {
  form->SetScene(scene.get());
  PickClass("Jump");
  form->btnCreateGameObjectInstanceClick();  // cancelled: nothing made
  EXPECT_EQ(scene->ObjectCount(), 0);
  EXPECT_EQ(form->Selection(), nullptr);
  chooseAnswer = "ramp";
  form->btnCreateGameObjectInstanceClick();
  ASSERT_NE(form->Selection(), nullptr);
  EXPECT_EQ(form->Selection()->GetName(), "Jump0_ramp");
  EXPECT_EQ(form->Selection()->GetProp()->GetHandle(), "ramp");
}

TEST_F(EditorForm, ChooserListsTheGroupAndDoubleClickMeansOk) {
  TSelectPropFrm chooser(library.get());
  chooser.Fill("jumps");
  EXPECT_EQ(chooser.Items(), std::vector<std::string>{"ramp"});
  EXPECT_EQ(chooser.Selected(), "ramp");
  chooser.lbPropsDblClick(0);
  EXPECT_EQ(chooser.Result(), TSelectPropFrm::kOk);
  chooser.Fill("no such group");
  EXPECT_EQ(chooser.Selected(), "");
  chooser.btnOkClick();  // nothing selected: stays open
  EXPECT_EQ(chooser.Result(), TSelectPropFrm::kOpen);
  chooser.btnCancelClick();
  EXPECT_EQ(chooser.Result(), TSelectPropFrm::kCancel);
}

TEST_F(EditorForm, DeleteSelectsTheEntryThatMovedIntoPlace) {
  struct TCase {
    std::vector<std::string> names;
    std::string deleted, selectedAfter;
  };
  const TCase cases[] = {
      {{"a"}, "a", ""},
      {{"a", "b", "c"}, "b", "c"},
      {{"a", "b", "c"}, "c", "a"},
  };
  for (const TCase& c : cases) {
    scene->ClearObjects();
    for (const std::string& name : c.names) Make<TNavPoint>(name);
    form->SetScene(scene.get());
    for (int i = 0; i < int(form->instances.size()); ++i)
      if (form->instances[size_t(i)].first == c.deleted) form->instanceIndex = i;
    form->lbInstancesClick();
    Answer(true);
    form->btnDeleteInstanceClick();
    EXPECT_EQ(scene->ObjectCount(), int(c.names.size()) - 1) << c.deleted;
    EXPECT_EQ(form->Selection() ? form->Selection()->GetName() : "", c.selectedAfter) << c.deleted;
    EXPECT_EQ(dialogs.asked.back().caption, "Delete object?");
  }
  // A refused question deletes nothing.
  Answer(false);
  form->btnDeleteInstanceClick();
  EXPECT_EQ(scene->ObjectCount(), 2);
}

TEST_F(EditorForm, LayersAddRenameDelete) {
  form->SetScene(scene.get());
  // Empty, "Default" and an existing name are asked again; cancel stops.
  Answer(true, "");
  Answer(true, "Default");
  Answer(true, "buoys");
  form->btnLayerAddClick();
  ASSERT_NE(scene->Layers().CurrentLayer, nullptr);
  EXPECT_EQ(scene->Layers().CurrentLayer->GetName(), "buoys");
  EXPECT_EQ(dialogs.asked.size(), 3u);
  Answer(true, "buoys");
  Answer(false);
  form->btnLayerAddClick();
  EXPECT_EQ(scene->Layers().Count(), 2);

  // Rename refuses empty and taken names, then lookups find the new name.
  Answer(true, "");
  Answer(true, "default");
  Answer(true, "gates");
  form->btnRenameLayerClick();
  EXPECT_EQ(dialogs.asked.back().caption, "Rename layer \"buoys\"?");
  EXPECT_EQ(scene->Layers().CurrentLayer->GetName(), "gates");
  auto* nav = Make<TNavPoint>("n", "default");
  nav->SetLayer("gates");
  EXPECT_EQ(nav->GetLayer(), scene->Layers().CurrentLayer);

  // Deleting a layer moves its members to "default", even when "default" is gone (as after
  // ClearObjects, which frees every layer).
  scene->ClearObjects();
  form->RefreshLayers();
  Answer(true, "gates");
  form->btnLayerAddClick();
  nav = Make<TNavPoint>("m", "gates");
  ASSERT_EQ(scene->Layers().FindLayer("default"), nullptr);
  Answer(true);
  form->btnLayerDeleteClick();
  EXPECT_EQ(nav->LayerName(), "default");
  EXPECT_EQ(nav->GetLayer(), scene->Layers().FindLayer("default"));
  EXPECT_EQ(scene->Layers().FindLayer("gates"), nullptr);
  EXPECT_EQ(dialogs.asked.back().caption, "Delete Layer?");

  // "default" in any letter case is never deleted nor renamed.
  form->RefreshLayers();
  const size_t asked = dialogs.asked.size();
  form->btnLayerDeleteClick();
  form->btnRenameLayerClick();
  EXPECT_EQ(dialogs.asked.size(), asked);
  EXPECT_NE(scene->Layers().FindLayer("default"), nullptr);
}

TEST_F(EditorForm, InstanceFilters) {
  Make<TNavPoint>("nav", "default");
  Make<TNavPoint>("navB", "other");
  Make<TStartPoint>("start", "default");
  form->SetScene(scene.get());
  EXPECT_EQ(Listed(), (std::vector<std::string>{"nav", "start"}));  // filter layer on at start
  form->cbFilterClass = true;
  PickClass("NavPoint");
  form->cbClassListChange();
  EXPECT_EQ(Listed(), std::vector<std::string>{"nav"});
  form->cbFilterLayer = false;
  form->RefreshInstances();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"nav", "navB"}));
  form->cbFilterView = true;
  form->inView = [](const TGameObject& o) { return o.GetName() == "navB"; };
  form->ViewChanged();
  EXPECT_EQ(Listed(), std::vector<std::string>{"navB"});

  // Names sort as they compare, without letter case.
  form->cbFilterView = false;
  for (const char* name : {"c", "a", "B"}) Make<TNavPoint>(name, "other");
  form->RefreshInstances();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "B", "c", "nav", "navB"}));

  // With "Filter layer" and no layers at all the list is empty.
  form->cbFilterClass = form->cbFilterView = false;
  form->cbFilterLayer = true;
  scene->ClearObjects();
  form->SetScene(scene.get());
  EXPECT_TRUE(form->instances.empty());
}

// Every change the window makes marks the scene modified, so leaving asks first; "Save Scene"
// clears the mark. Showing a layer or picking a class changes nothing in the file.
TEST_F(EditorForm, EveryChangeMarksTheSceneModifiedAndSaveClearsIt) {
  struct TCase {
    const char* change;
    std::vector<TScriptedDialogs::TAnswer> answers;
    std::function<void()> act;
    bool modifies;
  };
  auto selectFirst = [&] {
    form->instanceIndex = 0;
    form->lbInstancesClick();
  };
  const TCase cases[] = {
      {"create instance", {}, [&] { PickClass("NavPoint"); form->btnCreateGameObjectInstanceClick(); }, true},
      {"delete", {{true, ""}}, [&] { selectFirst(); form->btnDeleteInstanceClick(); }, true},
      {"duplicate", {}, [&] { selectFirst(); form->btnDuplicateInstanceClick(); }, true},
      {"rename", {{true, "m"}}, [&] { selectFirst(); form->btnRenameInstanceClick(); }, true},
      {"set layer", {{true, "extra"}}, [&] { selectFirst(); form->btnLayerAddClick(); form->Modified = false; form->btnSetInstanceLayerClick(); }, true},
      {"rename layer", {{true, "extra"}, {true, "renamed"}}, [&] { selectFirst(); form->btnLayerAddClick(); form->btnSetInstanceLayerClick(); form->Modified = false; form->btnRenameLayerClick(); }, true},
      {"delete layer", {{true, "extra"}, {true, ""}}, [&] { selectFirst(); form->btnLayerAddClick(); form->btnSetInstanceLayerClick(); form->Modified = false; form->btnLayerDeleteClick(); }, true},
      // The file keeps a layer only as its objects' Layer: an empty one changes nothing in it.
      {"empty layer added", {{true, "extra"}}, [&] { form->btnLayerAddClick(); }, false},
      {"empty layer renamed", {{true, "extra"}, {true, "renamed"}}, [&] { form->btnLayerAddClick(); form->btnRenameLayerClick(); }, false},
      {"empty layer deleted", {{true, "extra"}, {true, ""}}, [&] { form->btnLayerAddClick(); form->btnLayerDeleteClick(); }, false},
      {"set camera position", {}, [&] { selectFirst(); form->btnSetCameraPosClick(); }, true},
      {"water align", {}, [&] { selectFirst(); form->btnWaterAlignClick(); }, true},
      {"property edit", {}, [&] { selectFirst(); form->grid.ValListStringsChange(1, "12"); form->grid.ValListKeyDown(); }, true},
      {"property typed back to its value", {}, [&] { selectFirst(); form->grid.ValListStringsChange(1, "10"); form->grid.ValListKeyDown(); }, false},
      {"layer hidden", {}, [&] { form->cbLayerVisible = false; form->cbLayerVisibleClick(); }, false},
      {"class picked", {}, [&] { PickClass("Jump"); form->cbClassListChange(); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.change);
    folder.Write("marks.xml", GameSceneText(GameObjectText("n", "NavPoint", "default")));
    scene->LoadGameScene("marks.xml");
    form->SetScene(scene.get());
    EXPECT_FALSE(form->Modified);
    dialogs.answers = c.answers;
    c.act();
    EXPECT_EQ(form->Modified, c.modifies);
    form->btnSaveSceneClick();
    EXPECT_FALSE(form->Modified);
  }
}

// A "GameScene" file holds a layer only as the Layer of its objects, so a new layer is saved
// once an object is in it. Until then the window says so, when the layer is made and when the
// scene is saved; "default" is made again whenever it is asked for and goes unmentioned.
TEST_F(EditorForm, AnEmptyLayerIsNotSavedAndTheWindowSaysSo) {
  folder.Write("layers.xml", GameSceneText(GameObjectText("n", "NavPoint", "default")));
  auto reopen = [&] {
    form->SelectNode(nullptr);
    scene->LoadGameScene("layers.xml");
    form->SetScene(scene.get());
    form->instanceIndex = 0;
    form->lbInstancesClick();
    ASSERT_NE(form->Selection(), nullptr);
  };
  reopen();
  Answer(true, "buoys");
  form->Later([&] { form->btnLayerAddClick(); });
  EXPECT_FALSE(form->Modified);
  EXPECT_NE(form->Notice.find("\"buoys\""), std::string::npos) << form->Notice;
  form->Later([&] { form->btnSaveSceneClick(); });
  EXPECT_NE(form->Notice.find("buoys"), std::string::npos) << form->Notice;
  reopen();
  EXPECT_EQ(scene->Layers().FindLayer("buoys"), nullptr);

  // The object moved into it: saved and read back; "default", empty now, is not named.
  Answer(true, "buoys");
  form->Later([&] { form->btnLayerAddClick(); });
  form->Later([&] { form->btnSetInstanceLayerClick(); });
  EXPECT_TRUE(form->Modified);
  EXPECT_EQ(form->Notice, "");
  form->Later([&] { form->btnSaveSceneClick(); });
  EXPECT_EQ(form->Notice, "");
  EXPECT_EQ(form->LastError, "");
  reopen();
  ASSERT_NE(scene->Layers().FindLayer("buoys"), nullptr);
  EXPECT_EQ(scene->GetObject(0)->LayerName(), "buoys");
}

TEST_F(EditorForm, ConfigRoundTrip) {
  form->SetScene(scene.get());
  form->editorBounds = {10, 20, 435, 461};
  form->FormResize();  // as moving the window does
  form->mainWindow = {1, 2, 800, 600};
  form->gridBounds.width = 333;
  form->cbStayOnTop = true;
  form->Visible = false;
  form->FormDestroy();

  TEditorForm again(folder.Base(), library.get());
  again.SetScene(scene.get());
  EXPECT_EQ(again.editorBounds.left, 10);
  EXPECT_EQ(again.mainWindow.width, 800);
  EXPECT_EQ(again.gridBounds.width, 333);
  EXPECT_TRUE(again.cbStayOnTop);
  EXPECT_FALSE(again.Visible);
  EXPECT_FALSE(again.grid.Visible);
  // The grid docks below the window.
  EXPECT_EQ(again.gridBounds.left, 10);
  EXPECT_EQ(again.gridBounds.top, 20 + 461);
  TIniFile ini(folder.Base() + "EditorCfg.ini");
  EXPECT_EQ(ini.ReadInteger("MainWindow", "Height", 0), 600);
}

TEST_F(EditorForm, AHandlerErrorIsKeptAndTheEditorGoesOn) {
  form->SetScene(scene.get());
  form->Guarded([&] { form->btnSaveSceneClick(); });  // no file loaded
  EXPECT_FALSE(form->LastError.empty());
}

TEST_F(EditorForm, PropertyRowsCommitAndStatus) {
  auto* nav = Make<TNavPoint>("n");
  nav->Dist = 10;
  nav->Track1 = -1;
  TPropertyEditor grid;
  grid.FillProperties(nav, false);
  ASSERT_EQ(grid.Rows().size(), 5u);
  EXPECT_EQ(grid.Caption(), "TNavPoint");
  EXPECT_EQ(grid.Rows()[0].key, "Order");
  EXPECT_EQ(grid.Rows()[1].value, "10");
  EXPECT_EQ(grid.Rows()[2].value, "-1");
  nav->Dist = 0.12345f;
  grid.Refresh();
  EXPECT_EQ(grid.Rows()[1].value, "0.12345");

  // Bad text: the value stays, the status line names the error, the cell keeps the cursor.
  grid.ValListStringsChange(1, "abc");
  EXPECT_FALSE(grid.ValListSelectCell(2));
  EXPECT_FLOAT_EQ(nav->Dist, 0.12345f);
  EXPECT_NE(grid.Status().find("abc"), std::string::npos) << grid.Status();
  EXPECT_EQ(grid.Rows()[1].value, "0.12345");
  grid.ValListStringsChange(1, "2.5");
  grid.ValListKeyDown();
  EXPECT_FLOAT_EQ(nav->Dist, 2.5f);
  EXPECT_TRUE(grid.Status().empty());

  // A pending row is written when another object is shown.
  grid.ValListStringsChange(1, "4");
  grid.FillProperties(nullptr, false);
  EXPECT_FLOAT_EQ(nav->Dist, 4.0f);
  EXPECT_TRUE(grid.Rows().empty());
}

// A number shows as the scene file writes it: an edit typed back to the shown text and
// committed keeps the value to the last bit, and what the grid shows is what a save writes.
TEST_F(EditorForm, NumbersShowAsTheFileWritesThemAndSurviveACommit) {
  auto* nav = Make<TNavPoint>("n");
  const std::string file = folder.Base() + "data/numbers.xml";
  TPropertyEditor grid;
  for (const float value : {1234.5678f, 0.1f, -1.0f, 123456792.0f, 0.000012345f}) {
    SCOPED_TRACE(value);
    nav->Dist = value;
    grid.FillProperties(nav, false);
    const int row = grid.RowOf("Dist");
    const std::string shown = grid.Rows()[size_t(row)].value;
    scene->Save(file);
    EXPECT_NE(ReadSceneFileText(file).find("<Dist>" + shown + "</Dist>"), std::string::npos) << shown;
    grid.ValListStringsChange(row, shown);
    grid.ValListKeyDown();
    EXPECT_EQ(nav->Dist, value) << shown;
  }
}

TEST_F(EditorForm, CheckpointOrderIsClampedAndShownAsSet) {
  std::vector<TLeftCheckpoint*> gates;
  for (int i = 0; i < 4; ++i) {
    gates.push_back(Make<TLeftCheckpoint>("g" + std::to_string(i), "default", "checkpoint_left"));
    gates.back()->Order = i;
  }
  TPropertyEditor grid;
  grid.FillProperties(gates[0], false);
  grid.ValListStringsChange(0, "7");
  grid.ValListKeyDown();
  EXPECT_EQ(gates[0]->Order, 3);
  EXPECT_EQ(gates[3]->Order, 0);
  EXPECT_EQ(grid.Rows()[0].value, "3");
}

// A skin the boat cannot wear (no craft yet, or none of that Id or number) is refused with the
// reason on the grid's status line and the window's error line; the boat keeps its skin and
// the scene is not modified.
TEST_F(EditorForm, ASkinTheBoatCannotWearIsRefusedWithTheReason) {
  BoatCraftLoader() = [](TSceneNode* parent, const std::string& name, const std::string&) -> IBoatCraft* {
    return parent->CreateChild<TFakeCraft>(name);
  };
  struct TCase {
    bool craft;
    const char *key, *text;
    const char* reason;  // empty: taken
    const char* skinAfter;
  };
  const TCase cases[] = {
      {false, "SkinID", "Red", "BoatFile", ""},
      {false, "SkinNum", "0", "BoatFile", ""},
      {false, "SkinID", "", "", ""},  // what it has: nothing to refuse
      {true, "SkinID", "red", "\"red\"", "Blue"},  // Ids compare exactly
      {true, "SkinNum", "2", "0 to 1", "Blue"},
      {true, "SkinID", "Red", "", "Red"},
      {true, "SkinNum", "-1", "", ""},
      {true, "SkinID", "", "", ""},
  };
  form->SetScene(scene.get());
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " := \"" + c.text + "\"");
    form->SelectNode(nullptr);
    scene->ClearObjects();
    auto* boat = Make<TBoat>("Boat1");
    if (c.craft) {
      boat->SetBoatFile("racer.xml");
      boat->SetSkinID("Blue");
    }
    form->SelectNode(boat);
    form->Modified = false;
    TPropertyEditor& grid = form->grid;
    grid.ValListStringsChange(grid.RowOf(c.key), c.text);
    form->Later([&] { grid.ValListKeyDown(); });  // Enter, as the window runs it
    EXPECT_EQ(boat->SkinID, c.skinAfter);
    if (*c.reason) {
      EXPECT_NE(grid.Status().find(c.reason), std::string::npos) << grid.Status();
      EXPECT_EQ(form->LastError, grid.Status());
      EXPECT_FALSE(form->Modified);
    } else {
      EXPECT_EQ(grid.Status(), "");
      EXPECT_EQ(form->LastError, "");
    }
  }
  form->SelectNode(nullptr);
  BoatCraftLoader() = nullptr;
}

TEST_F(EditorForm, BooleanPickSleepsTheBodyAtOnce) {
  auto* floating = Make<TFloatingObject>("f", "default", "barrel");
  TPropertyEditor grid;
  grid.FillProperties(floating, false);
  ASSERT_FALSE(grid.Rows().empty());
  EXPECT_EQ(grid.Rows()[0].kind, TPropertyKind::Boolean);
  grid.ValListStringsChange(0, "True");
  EXPECT_TRUE(floating->Sleep);
  EXPECT_TRUE(floating->GetProp()->GetBody()->Asleep);
  EXPECT_EQ(grid.PendingRow(), -1);
}

// A string list is edited in the strings editor, opened on the list's text: "Cancel" keeps the
// list, "Okay" gives it the memo's lines. Typed text never reaches it.
TEST_F(EditorForm, AStringListRowEditsInTheStringsEditor) {
  auto* object = CreateGameObject<TRowKindsObject>(*scene, "", "kinds");
  form->SetScene(scene.get());
  form->SelectNode(object);
  TPropertyEditor& grid = form->grid;
  EXPECT_EQ(grid.Caption(), "TRowKindsObject");
  const int row = grid.RowOf("Notes");
  ASSERT_GE(row, 0);
  EXPECT_EQ(grid.Rows()[size_t(row)].value, "first\nsecond\n");
  EXPECT_TRUE(grid.Rows()[size_t(row)].Ellipsis());
  grid.ValListStringsChange(row, "typed");
  grid.ValListKeyDown();
  EXPECT_EQ(object->Notes, (std::vector<std::string>{"first", "second"}));

  grid.ValListEditButtonClick(row);  // no editor to run: cancelled
  EXPECT_EQ(object->Notes, (std::vector<std::string>{"first", "second"}));
  std::vector<std::string> opened;
  bool okay = false;
  grid.editStrings = [&](TStringsEditForm& editor) {
    opened.push_back(editor.mLines);
    editor.mLines = "one\r\ntwo\nthree";
    okay ? editor.btnOkayClick() : editor.btnCancelClick();
    return true;
  };
  grid.ValListEditButtonClick(row);
  EXPECT_EQ(object->Notes, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(form->Modified);
  okay = true;
  grid.ValListEditButtonClick(row);
  EXPECT_EQ(opened, (std::vector<std::string>{"first\nsecond\n", "first\nsecond\n"}));
  EXPECT_EQ(object->Notes, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(grid.Rows()[size_t(row)].value, "one\ntwo\nthree\n");
  EXPECT_TRUE(form->Modified);
}

// A colour shows by its name, or as "$" and eight hex digits; the colour dialog starts at it
// (a system colour resolved) and OK writes the chosen colour, Cancel nothing.
TEST_F(EditorForm, AColourRowShowsItsNameAndEditsInTheColourDialog) {
  auto* object = CreateGameObject<TRowKindsObject>(*scene, "", "kinds");
  TPropertyEditor& grid = form->grid;
  grid.FillProperties(object, false);
  const int row = grid.RowOf("Tint");
  struct TShown {
    TColor color;
    const char* text;
  };
  for (const TShown& c : {TShown{clRed, "clRed"}, TShown{clBtnFace, "clBtnFace"}, TShown{clNone, "clNone"},
                          TShown{0x408040, "$00408040"}, TShown{clSystemColor | 99, "$FF000063"}}) {
    object->Tint = c.color;
    grid.Refresh();
    EXPECT_EQ(grid.Rows()[size_t(row)].value, c.text);
  }
  grid.ValListStringsChange(row, "clBlue");  // typed text is not taken
  grid.ValListKeyDown();
  EXPECT_EQ(object->Tint, clSystemColor | 99);

  struct TPick {
    TColor before;
    float start[3];  // where the dialog starts
    bool ok;
    float chosen[3];
    TColor after;
    const char* shown;
  };
  const TPick picks[] = {
      {clRed, {1, 0, 0}, true, {0, 0, 1}, clBlue, "clBlue"},
      {clBtnFace, {240 / 255.0f, 240 / 255.0f, 240 / 255.0f}, true, {0.25f, 0.5f, 0.25f}, 0x408040, "$00408040"},
      {clRed, {1, 0, 0}, false, {0, 1, 0}, clRed, "clRed"},
  };
  for (const TPick& p : picks) {
    SCOPED_TRACE(p.shown);
    object->Tint = p.before;
    grid.Refresh();
    float started[3] = {-1, -1, -1};
    grid.pickColour = [&](const std::string& caption, float rgb[3]) {
      EXPECT_EQ(caption, "Tint");
      std::copy_n(rgb, 3, started);
      std::copy_n(p.chosen, 3, rgb);
      return p.ok;
    };
    grid.ValListEditButtonClick(row);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(started[i], p.start[i]);
    EXPECT_EQ(object->Tint, p.after);
    EXPECT_EQ(grid.Rows()[size_t(row)].value, p.shown);
  }
}

// Another object shows by its name, "nil" for none; the row has no editor and takes no text.
TEST_F(EditorForm, AnObjectRowShowsTheNameAndCannotBeChanged) {
  auto* object = CreateGameObject<TRowKindsObject>(*scene, "", "kinds");
  TPropertyEditor& grid = form->grid;
  grid.FillProperties(object, false);
  const int row = grid.RowOf("Target");
  EXPECT_EQ(grid.Rows()[size_t(row)].value, "nil");
  EXPECT_TRUE(grid.Rows()[size_t(row)].readOnly);
  object->Target = Make<TNavPoint>("Gate7");
  grid.Refresh();
  EXPECT_EQ(grid.Rows()[size_t(row)].value, "Gate7");
  int asked = 0;
  grid.editStrings = [&](TStringsEditForm&) { return ++asked, false; };
  grid.pickColour = [&](const std::string&, float*) { return ++asked, false; };
  grid.pickFile = [&](const std::string&, std::string&) { return ++asked, false; };
  grid.ValListEditButtonClick(row);
  grid.ValListStringsChange(row, "other");
  EXPECT_EQ(grid.PendingRow(), -1);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(grid.Rows()[size_t(row)].value, "Gate7");
  object->Target = nullptr;
}

}  // namespace

// ---- Drawing without GL}  // namespace

// ---- Drawing without GL: every window for a few frames in a bare ImGui context ------------
#include "BareImGui.h"
#include "devel/EditorFormDraw.h"

namespace {

TEST_F(EditorForm, DrawsEveryWindowForThreeFrames) {
  // ImGui asserts on clashing ids and unbalanced Begin/End, so drawing through is the check.
  Make<TNavPoint>("n");
  form->SetScene(scene.get());
  form->instanceIndex = 0;
  form->lbInstancesClick();
  form->chooser.Fill("jumps");
  TBareImGui imgui;
  for (int frame = 0; frame < 3; ++frame) {
    ImGui::NewFrame();
    DrawEditorForm(*form);
    DrawPropertyEditor(*form, form->grid);
    EXPECT_TRUE(DrawSelectPropFrm(form->chooser));
    ImGui::Render();
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
  }
  EXPECT_EQ(form->grid.Rows().size(), 5u);
  EXPECT_TRUE(form->LastError.empty()) << form->LastError;
}

}  // namespace

namespace {

TEST_F(EditorForm, SessionSideOfTheWindow) {
  TEditorWindow window(folder.Base(), library.get());
  auto* nav = Make<TNavPoint>("n");
  window.SetGameScene(scene.get());
  window.Select(nav);
  EXPECT_EQ(window.Selection(), nav);
  EXPECT_EQ(window.form.grid.Object(), nav);
  EXPECT_EQ(window.form.instanceIndex, 0);
}

}  // namespace
