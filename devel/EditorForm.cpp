/*
 * Holds the scene editor's logic apart from its ImGui drawing. TSelectPropFrm picks a prop from a
 * library group, and TPropertyEditor shows an object's published properties as text rows and
 * writes edits back. TEditorForm keeps the class, layer and instance lists, the selection, and a
 * window layout read from and written to EditorCfg.ini. The selection flows from RefreshInstances
 * into lbInstancesClick and on to the grid's FillProperties, and a value-changing grid write sets
 * Modified through the grid's changed callback. TEditorWindow supplies the form's callbacks for
 * posting, modal dialogs and file picking, and registers with the tool-window host.
 */
#include "devel/EditorForm.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "core/Console.h"
#include "devel/ColorNames.h"
#include "devel/EditorFormDraw.h"
#include "devel/ImGuiDialogs.h"
#include "devel/ImGuiLayer.h"
#include "engine/DevelAdditions.h"
#include "engine/MainForm.h"
#include "engine/Root.h"
#include "engine/render/DebugDraw.h"
#include "game/scene/GameLibrary.h"
#include "game/scene/GameObjects.h"
#include "game/scene/GameScene.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/TextCase.h"

namespace {

// False when no dialog provider exists, so every caller treats a missing dialog as a cancel.
bool Ask(const std::string& caption, const std::string& prompt, std::string& value) {
  IDialogs* dialogs = Dialogs();
  return dialogs && dialogs->InputQuery(caption, prompt, value);
}

// A yes/no question; dialogs that know only the text question take OK for yes.
bool Confirm(const std::string& question, const std::string& caption) {
  // Only an answer of 1 counts as yes; any other answer is no.
  if (IToolDialogs* dialogs = ToolDialogs()) return dialogs->MessageYesNo(caption, question, false) == 1;
  std::string ignored;
  return Ask(caption, question, ignored);
}

// Letter case is ignored. The default layer can be neither renamed nor deleted, and its name is
// refused for new or renamed layers.
bool IsDefaultLayer(const std::string& name) { return SameText(name, "default"); }

}  // namespace

// ---- TSelectPropFrm -----------------------------------------------------------------------

void TSelectPropFrm::Fill(const std::string& groupName) {
  items_.clear();
  // Reset so that an OK from an earlier use is not taken as this one's answer.
  result_ = kOpen;
  // Falls back to the global library when none was given.
  const TGameLibrary* library = library_ ? library_ : GameLibrary();
  if (library)
    if (const std::vector<std::string>* group = library->GetPropGroup(groupName)) items_ = *group;
  // The first prop is preselected; -1 when the group is unknown or empty.
  ItemIndex = items_.empty() ? -1 : 0;
}

std::string TSelectPropFrm::Selected() const {
  // An index out of range gives an empty string, which btnOkClick takes as nothing chosen.
  return ItemIndex >= 0 && ItemIndex < int(items_.size()) ? items_[size_t(ItemIndex)] : std::string();
}

void TSelectPropFrm::btnOkClick() {
  // Without a selection the result stays kOpen and the chooser keeps running.
  if (!Selected().empty()) result_ = kOk;
}

void TSelectPropFrm::lbPropsDblClick(int index) {
  if (index < 0 || index >= int(items_.size())) return;
  ItemIndex = index;
  btnOkClick();
}

// ---- TPropertyEditor ----------------------------------------------------------------------

bool TPropertyEditor::TRow::IsTrue() const {
  bool value = false;
  // True only for text that parses as a boolean and is true; unparsable text counts as false.
  return TryStrToBool(this->value, value) && value;
}

int TPropertyEditor::RowOf(const std::string& key) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].key == key) return int(i);
  return -1;
}

// The property is looked up by the row's key on each call. The result is null with no object, a
// row out of range, or a key that no property has.
const TPublishedProperty* TPropertyEditor::Property(int row) const {
  if (!object_ || row < 0 || row >= int(rows_.size())) return nullptr;
  for (const TPublishedProperty& property : object_->PublishedProperties())
    if (rows_[size_t(row)].key == property.Name) return &property;
  return nullptr;
}

void TPropertyEditor::FillProperties(TGameObject* object, bool update) {
  // Set while the rows are rewritten, so ValListStringsChange ignores the changes that refilling
  // causes.
  busy_ = true;
  if (object_ != object) {
    // The previous object's pending text is written without failing the change of selection.
    try {
      // The commit goes to the old object_, which is replaced only after this.
      CommitRow(false);
    } catch (const std::exception&) {
    }
  }
  pending_ = -1;
  object_ = object;
  // With update, rows are kept and only their values are replaced, by position in the property
  // list.
  if (!update) rows_.clear();
  if (!object) return;
  caption_ = object->GetClass().TypeName;
  size_t index = 0;
  for (const TPublishedProperty& property : object->PublishedProperties()) {
    // A property's text is the scene file's (numbers in their shortest exact form): shown as
    // it stands, a commit of the shown text keeps the value and the grid shows what a save writes.
    std::string value = property.Get(*object);
    int32_t color = 0;
    // A Color whose text is an integer is shown through ColorToString; other text is shown as it
    // stands.
    if (property.Kind == TPropertyKind::Color && TryStrToInt(value, color)) value = ColorToString(color);
    // String properties named "...File" get the file button, and a property without Set becomes a
    // read-only row.
    const bool fileName = property.Kind == TPropertyKind::String && std::string(property.Name).ends_with("File");
    if (update && index < rows_.size())
      rows_[index].value = value;
    else
      rows_.push_back({property.Name, value, property.Kind, fileName, !property.Set});
    ++index;
  }
  busy_ = false;
}

void TPropertyEditor::Write(int row, const std::string& text, bool refresh) {
  const TPublishedProperty* property = Property(row);
  if (!property || !property->Set) return;
  // Kept so the text after Set can be compared with it.
  const std::string before = property->Get(*object_);
  try {
    // On a throw, status_ keeps the message, the pending edit is dropped, and the grid is refilled
    // from the object before the error is rethrown to the caller.
    property->Set(*object_, text);
    status_.clear();
  } catch (const std::exception& error) {
    status_ = error.what();
    pending_ = -1;
    Refresh();
    throw;
  }
  // Text that gives the value the object had (an edit taken back) changes nothing.
  if (changed && property->Get(*object_) != before) changed();
  if (refresh) Refresh();
}

void TPropertyEditor::CommitRow(bool refresh) {
  // pending_ is cleared before Write, so a Write that throws does not leave the same text to be
  // committed again.
  const int row = pending_;
  if (row < 0 || !object_ || row >= int(rows_.size()) || !rows_[size_t(row)].Typed()) {
    pending_ = -1;
    return;
  }
  pending_ = -1;
  Write(row, rows_[size_t(row)].value, refresh);
}

void TPropertyEditor::ValListStringsChange(int row, const std::string& text) {
  if (busy_ || row < 0 || row >= int(rows_.size()) || !rows_[size_t(row)].Typed()) return;
  rows_[size_t(row)].value = text;
  pending_ = row;
  // Boolean rows are written at once; other rows wait for a key, a cell change or a change of
  // selection.
  if (rows_[size_t(row)].kind == TPropertyKind::Boolean) CommitRow(true);
}

void TPropertyEditor::ValListKeyDown() { CommitRow(true); }

// When the commit throws, false refuses the move to another cell and status_ shows why.
bool TPropertyEditor::ValListSelectCell(int) {
  try {
    CommitRow(true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TPropertyEditor::ValListEditButtonClick(int row) {
  const TPublishedProperty* property = Property(row);
  if (!property || !property->Set) return;
  const TRow& r = rows_[size_t(row)];
  if (r.fileName) {
    std::string file = r.value;
    // Uses pickFile when set, otherwise a text question, and writes only on confirm.
    if (pickFile ? pickFile(r.key, file) : Ask(r.key, "File name", file)) Write(row, file, true);
  } else if (r.kind == TPropertyKind::Strings) {
    TStringsEditForm form;
    form.Open(property->Get(*object_));
    // Written only when the editor ran and was closed with OK.
    if (editStrings && editStrings(form) && form.Result() == TStringsEditForm::kOk) Write(row, form.mLines, true);
  } else if (r.kind == TPropertyKind::Color) {
    // The dialog starts at the colour itself, a system colour resolved.
    const TColorRGBA start = TColorToColorRGBA(TColor(StrToIntDef(property->Get(*object_), 0)), 1.0f);
    float rgb[3] = {start.r, start.g, start.b};
    IToolDialogs* dialogs = ToolDialogs();
    const bool chosen = pickColour ? pickColour(r.key, rgb) : dialogs && dialogs->ChooseColour(r.key, rgb);
    // The chosen colour goes back as integer text, the form Set parses.
    if (chosen) Write(row, IntToStr(Color3ToTColor(ColorRGBAMake(rgb[0], rgb[1], rgb[2], 1.0f))), true);
  }
}

void TPropertyEditor::ClearFile(int row) {
  // Clearing writes empty text through the usual path, so changed fires only if a name was set.
  if (Property(row) && rows_[size_t(row)].fileName) Write(row, "", true);
}

// ---- TEditorForm --------------------------------------------------------------------------

TEditorForm::TEditorForm(const std::string& programFolder, TGameLibrary* library)
    : chooser(library), cfgFile_(programFolder + "EditorCfg.ini") {
  // Only writes that change a value reach this, via Write.
  grid.changed = [this] { Modified = true; };
}

TEditorForm::~TEditorForm() = default;

// Errors end here as LastError and a console line, so a failing button handler never leaves the
// form.
void TEditorForm::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    LastError = error.what();
    ConsoleLog("Editor", LastError);
  }
}

void TEditorForm::Later(const std::function<void()>& handler) {
  // The error line speaks of the last action only.
  auto run = [this, handler] {
    LastError.clear();
    Notice.clear();
    Guarded(handler);
  };
  // Without post the handler runs at once, inside the caller.
  if (post)
    post(run);
  else
    run();
}

void TEditorForm::SetScene(TGameScene* scene) {
  scene_ = scene;
  selection_ = nullptr;
  Modified = false;
  // Clearing the grid first commits any pending text to the old object before the lists are
  // refilled.
  grid.FillProperties(nullptr, false);
  if (physicsPaused) cbPhysPaused = physicsPaused();
  FillClasses();
  RefreshLayers();
  RefreshInstances();
  TIniFile ini(cfgFile_);
  auto bounds = [&](const char* section, TBounds& b, bool position) {
    if (position) {
      b.left = ini.ReadInteger(section, "Left", b.left);
      b.top = ini.ReadInteger(section, "Top", b.top);
    }
    b.width = ini.ReadInteger(section, "Width", b.width);
    b.height = ini.ReadInteger(section, "Height", b.height);
  };
  bounds("MainWindow", mainWindow, true);
  bounds("EditorForm", editorBounds, true);
  // Only the grid's size is read here: FormResize below docks it to the editor, and the saved left
  // and top read afterwards override that position.
  bounds("PropertyForm", gridBounds, false);
  cbStayOnTop = ini.ReadBool("EditorForm", "StayOnTop", cbStayOnTop);
  Visible = ini.ReadBool("EditorForm", "Visible", Visible);
  grid.Visible = Visible;
  FormResize();
  // Where the user last moved the grid, when the layout says.
  gridBounds.left = ini.ReadInteger("PropertyForm", "Left", gridBounds.left);
  gridBounds.top = ini.ReadInteger("PropertyForm", "Top", gridBounds.top);
  // Both windows are pulled back inside the view; a view size of 0 or less leaves them as they
  // are.
  editorBounds = KeepInside(editorBounds, viewWidth_, viewHeight_);
  gridBounds = KeepInside(gridBounds, viewWidth_, viewHeight_);
  // These flags tell the drawing code to move the windows to these bounds.
  placeEditor = placeGrid = true;
}

TEditorForm::TBounds TEditorForm::KeepInside(TBounds b, int viewWidth, int viewHeight) {
  if (viewWidth <= 0 || viewHeight <= 0) return b;
  b.width = std::min(b.width, viewWidth);
  b.height = std::min(b.height, viewHeight);
  // Width is capped first, so the clamp range is never empty. E.g. with a view 800 wide, width
  // 1000 and left 50 become 800 and 0, while width 300 and left 700 become left 500.
  b.left = std::clamp(b.left, 0, viewWidth - b.width);
  b.top = std::clamp(b.top, 0, viewHeight - b.height);
  return b;
}

void TEditorForm::FormResize() {
  TBounds docked = gridBounds;
  docked.left = editorBounds.left;
  docked.top = editorBounds.top + editorBounds.height;
  if (viewHeight_ > 0 && docked.top + docked.height > viewHeight_) {
    // No room below: beside the window, right or left, as wide as the view leaves there; when
    // neither side leaves the narrowest grid, the window gives up that width. The two never
    // cover each other.
    const int right = editorBounds.left + editorBounds.width;
    docked.top = editorBounds.top;
    if (viewWidth_ - right >= kMinGridWidth) {
      docked.left = right;
      docked.width = std::min(docked.width, viewWidth_ - right);
    } else if (editorBounds.left >= kMinGridWidth) {
      docked.width = std::min(docked.width, editorBounds.left);
      docked.left = editorBounds.left - docked.width;
    } else {
      editorBounds.left = 0;
      // At least 1 pixel wide, even when the view is narrower than kMinGridWidth.
      editorBounds.width = std::max(1, std::min(editorBounds.width, viewWidth_ - kMinGridWidth));
      placeEditor = true;
      docked.left = editorBounds.width;
      docked.width = std::min(docked.width, viewWidth_ - docked.left);
    }
  }
  gridBounds = KeepInside(docked, viewWidth_, viewHeight_);
}

void TEditorForm::SetViewSize(int width, int height) {
  // An unchanged size returns early, so the windows are not forced into place each frame.
  if (width == viewWidth_ && height == viewHeight_) return;
  viewWidth_ = width;
  viewHeight_ = height;
  editorBounds = KeepInside(editorBounds, width, height);
  // A grid the new view cannot hold, or one over the window (a layout kept from a smaller
  // view), is docked again: below, or beside when it does not fit below.
  const bool overlaps = gridBounds.left < editorBounds.left + editorBounds.width &&
                        editorBounds.left < gridBounds.left + gridBounds.width &&
                        gridBounds.top < editorBounds.top + editorBounds.height &&
                        editorBounds.top < gridBounds.top + gridBounds.height;
  // A grid that fits and clears the editor keeps where the user put it.
  if (overlaps || !(KeepInside(gridBounds, width, height) == gridBounds)) FormResize();
  placeEditor = placeGrid = true;
}

void TEditorForm::FormDestroy() {
  TIniFile ini(cfgFile_);
  auto bounds = [&](const char* section, const TBounds& b, bool position) {
    if (position) {
      ini.WriteInteger(section, "Left", b.left);
      ini.WriteInteger(section, "Top", b.top);
    }
    ini.WriteInteger(section, "Width", b.width);
    ini.WriteInteger(section, "Height", b.height);
  };
  bounds("MainWindow", mainWindow, true);
  bounds("EditorForm", editorBounds, true);
  ini.WriteBool("EditorForm", "StayOnTop", cbStayOnTop);
  ini.WriteBool("EditorForm", "Visible", Visible);
  // Unlike the read in SetScene, the grid's left and top are written here, which is what later
  // lets SetScene restore them after docking.
  bounds("PropertyForm", gridBounds, true);
}

void TEditorForm::SelectNode(TGameObject* node) {
  selection_ = node;
  // The instance row of the node is selected if the filters list it. The grid is then rebuilt for
  // the node.
  RefreshInstances();
  grid.FillProperties(node, false);
}

void TEditorForm::FillClasses() {
  classList.clear();
  for (int i = 0; i < GameObjectClassCount(); ++i) classList.emplace_back(GameObjectClassNameAt(i), GameObjectClassAt(i));
  classIndex = classList.empty() ? -1 : 0;
}

void TEditorForm::RefreshLayers() {
  layerList.clear();
  layerIndex = -1;
  if (!scene_) return;
  TGameLayerManager& layers = scene_->Layers();
  // With no current layer, the first one is made current, so the list has a selection whenever
  // layers exist.
  if (!layers.CurrentLayer && layers.Count() > 0) layers.CurrentLayer = layers.GetLayer(0);
  for (int i = 0; i < layers.Count(); ++i) {
    layerList.push_back(layers.GetLayer(i));
    if (layers.GetLayer(i) == layers.CurrentLayer) layerIndex = i;
  }
  cbLayerListChange();
}

void TEditorForm::cbLayerListChange() {
  if (scene_ && layerIndex >= 0 && layerIndex < int(layerList.size())) {
    scene_->Layers().CurrentLayer = layerList[size_t(layerIndex)];
    cbLayerVisible = layerList[size_t(layerIndex)]->GetVisible();
  }
  RefreshInstances();
}

void TEditorForm::RefreshInstances() {
  instances.clear();
  instanceIndex = -1;
  if (!scene_) return;
  // Null when no class is selected, in which case the class filter keeps no object.
  const TGameObjectClass* cls = classIndex >= 0 && classIndex < int(classList.size()) ? classList[size_t(classIndex)].second : nullptr;
  TGameLayer* current = scene_->Layers().CurrentLayer;
  for (int i = 0; i < scene_->ObjectCount(); ++i) {
    TGameObject* object = scene_->GetObject(i);
    if (cbFilterClass && &object->GetClass() != cls) continue;
    if (cbFilterLayer && (!current || current->IndexOf(object) < 0)) continue;
    // Without an inView callback, the view filter keeps no object.
    if (cbFilterView && !(inView && inView(*object))) continue;
    instances.emplace_back(object->GetName(), object);
  }
  // Names compare without letter case everywhere in the editor; so does the list.
  std::stable_sort(instances.begin(), instances.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  // With the selection filtered out, instanceIndex stays -1, and lbInstancesClick leaves the
  // selection and the grid as they were.
  for (size_t i = 0; i < instances.size(); ++i)
    if (instances[i].second == selection_) instanceIndex = int(i);
  lbInstancesClick();
}

void TEditorForm::ViewChanged() {
  if (cbFilterView) RefreshInstances();
}

void TEditorForm::lbInstancesClick() {
  if (instanceIndex < 0 || instanceIndex >= int(instances.size())) return;
  selection_ = instances[size_t(instanceIndex)].second;
  // Refilling only for a new object keeps a pending edit when the same row is clicked again.
  if (grid.Object() != selection_) grid.FillProperties(selection_, false);
}

void TEditorForm::cbPhysPausedClick() {
  if (setPhysicsPaused) setPhysicsPaused(cbPhysPaused);
}

void TEditorForm::btnSaveSceneClick() {
  if (!scene_) return;
  // What was typed into the grid belongs in the file.
  grid.CommitRow(true);
  scene_->Save();
  Modified = false;
  if (saved) saved();
  std::string empty;
  const TGameLayerManager& layers = scene_->Layers();
  for (int i = 0; i < layers.Count(); ++i) {
    const TGameLayer* layer = layers.GetLayer(i);
    // E.g. empty layers a and b give "a", "b" in the notice.
    if (layer->Count() == 0 && !IsDefaultLayer(layer->GetName()))
      empty += (empty.empty() ? "\"" : ", \"") + layer->GetName() + "\"";
  }
  if (!empty.empty()) Notice = "Saved; layers without objects are not kept in the file: " + empty;
}

void TEditorForm::cbLayerVisibleClick() {
  if (scene_ && scene_->Layers().CurrentLayer) scene_->Layers().CurrentLayer->SetVisible(cbLayerVisible);
}

void TEditorForm::btnRenameLayerClick() {
  if (!scene_) return;
  TGameLayer* layer = scene_->Layers().CurrentLayer;
  if (!layer || IsDefaultLayer(layer->GetName())) return;
  std::string name = layer->GetName();
  // Asks again until the name is accepted or the question cancelled. Keeping the layer's own name
  // is accepted.
  for (;;) {
    if (!Ask(Format("Rename layer \"%s\"?", layer->GetName().c_str()), "Enter new name: ", name)) return;
    // A rename to nothing or to another layer's name would make lookups by name ambiguous.
    TGameLayer* other = scene_->Layers().FindLayer(name);
    if (!name.empty() && !IsDefaultLayer(name) && (!other || other == layer)) break;
  }
  layer->SetName(name);
  // An empty layer is not in the file, so renaming it leaves nothing to save.
  if (layer->Count() > 0) Modified = true;
  RefreshLayers();
}

void TEditorForm::btnLayerAddClick() {
  if (!scene_) return;
  std::string name;
  for (;;) {
    name.clear();
    if (!Ask("Create layer?", "Name", name)) return;
    if (!name.empty() && !scene_->Layers().FindLayer(name) && !IsDefaultLayer(name)) break;
  }
  // The new layer becomes current, so new objects and Set Layer go to it.
  scene_->Layers().CurrentLayer = scene_->Layers().AddLayer(name);
  Notice = Format("Layer \"%s\" is saved once an object is in it: the scene file keeps layers only as its objects' Layer",
                  name.c_str());
  RefreshLayers();
  RefreshInstances();
}

void TEditorForm::btnLayerDeleteClick() {
  if (!scene_ || layerIndex < 0 || layerIndex >= int(layerList.size())) return;
  TGameLayer* layer = layerList[size_t(layerIndex)];
  const std::string name = layer->GetName();
  if (IsDefaultLayer(name)) return;
  if (!Confirm(Format("Delete layer \"%s\"?", name.c_str()), "Delete Layer?")) return;
  // SetLayer changes the member list, so the members are taken first.
  std::vector<TGameObject*> members;
  for (int i = 0; i < layer->Count(); ++i) members.push_back(layer->GetObject(i));
  for (TGameObject* member : members) member->SetLayer("default");
  // The layer is removed only once every member has left it.
  if (layer->Count() == 0) scene_->Layers().DeleteLayer(name);
  if (!members.empty()) Modified = true;
  RefreshLayers();
  RefreshInstances();
}

namespace {

// The camera ray's hit on the plane z = height, when closer than 200 m.
bool RayHit(const TVec3& origin, const TVec3& axis, float height, TVec3& hit) {
  // A ray nearly parallel to the plane never meets it.
  if (std::fabs(axis.z) < 1e-6f) return false;
  // E.g. origin z 10, axis z -0.5 and height 0 give t = 20; the axis need not be a unit vector, so
  // the distance is measured on the hit itself.
  const float t = (height - origin.z) / axis.z;
  // A negative t means the plane is behind the camera.
  if (t < 0) return false;
  hit = origin + axis * t;
  return Vec3Length(hit - origin) < 200.0f;
}

}  // namespace

void TEditorForm::DrawCross() const {
  TVec3 point;
  if (CrossPoint(point)) DbgDrawCross(Vec3Make(1, 1, 1), point);
}

bool TEditorForm::CrossPoint(TVec3& point) const {
  // All three callbacks are needed; with any one unset there is no cross point.
  if (!cameraMatrix || !cameraViewAxis || !waterTop) return false;
  return RayHit(cameraMatrix().Translation(), cameraViewAxis(), waterTop(), point);
}

void TEditorForm::btnCreateGameObjectInstanceClick() {
  if (!scene_ || classIndex < 0 || classIndex >= int(classList.size())) return;
  const std::string& className = classList[size_t(classIndex)].first;
  const TGameObjectClass* cls = classList[size_t(classIndex)].second;
  int count = 0;
  // The count of this class's objects gives the suffix: e.g. with two already in the scene, the
  // new name ends in "2".
  for (int i = 0; i < scene_->ObjectCount(); ++i)
    if (&scene_->GetObject(i)->GetClass() == cls) ++count;
  std::string name = className + std::to_string(count);
  std::string prop;
  const std::string group = cls->PropGroup ? cls->PropGroup() : std::string();
  if (!group.empty()) {
    chooser.Fill(group);
    // A cancelled chooser, or no chooser callback, creates nothing.
    if (!chooseVariation || !chooseVariation(chooser) || chooser.Result() != TSelectPropFrm::kOk) return;
    prop = chooser.Selected();
    name += "_" + prop;
  }
  TGameObject* object = cls->Create(*scene_, prop, name);
  Modified = true;
  TGameLayer* layer = scene_->Layers().CurrentLayer;
  if (!layer) {
    ConsoleLog("Editor", "Assertion failed: no current layer (GameEditForm, line 200)");
  } else {
    layer->Add(object);
  }
  const float height = waterTop ? waterTop() : 0.0f;
  if (cameraMatrix) {
    // The object takes the camera's pose and is then stood upright.
    object->GetLocalMatrixRef() = cameraMatrix();
    object->MakeUpright();
  }
  TVec3 position = object->GetPosition();
  position.z = height;
  TVec3 hit;
  // When the view ray meets the water within 200 m the object goes to the hit point; otherwise it
  // stays under the camera at water height.
  if (CrossPoint(hit)) position = hit;
  object->SetPosition(position);
  object->UpdateWorld(true);
  if (auto* nav = dynamic_cast<TNavPoint*>(object)) {
    // A new nav point or checkpoint is ordered right after a selected one of the same kind; any
    // other selection leaves the order Create gave.
    if (auto* selected = dynamic_cast<TNavPoint*>(selection_)) nav->InsertAtOrder(selected->Order + 1);
  } else if (auto* checkpoint = dynamic_cast<TCheckpoint*>(object)) {
    if (auto* selected = dynamic_cast<TCheckpoint*>(selection_)) checkpoint->InsertAtOrder(selected->Order + 1);
  }
  SelectNode(object);
}

void TEditorForm::btnDeleteInstanceClick() {
  if (!selection_) return;
  if (!Confirm(Format("Delete object \"%s\"?", selection_->GetName().c_str()), "Delete object?")) return;
  // The row index is kept so that the next row gets selected. E.g. deleting row 4 of 5 leaves 4
  // rows and selects row 4 % 4 = 0.
  const int index = std::max(instanceIndex, 0);
  TGameObject* object = selection_;
  // The list entry and the grid drop the object before it is freed, so neither points at freed
  // memory.
  std::erase_if(instances, [&](const auto& entry) { return entry.second == object; });
  grid.FillProperties(nullptr, false);
  selection_ = nullptr;
  Modified = true;
  // With a parent, the parent frees the child; without one it is deleted directly.
  if (TSceneNode* parent = object->GetParent())
    parent->FreeChild(object);
  else
    delete object;
  instanceIndex = instances.empty() ? -1 : index % int(instances.size());
  lbInstancesClick();
}

void TEditorForm::btnDuplicateInstanceClick() {
  if (!selection_ || !scene_) return;
  // The copy takes the original's prop handle, or empty text when there is no prop.
  const std::string prop = selection_->GetProp() ? selection_->GetProp()->GetHandle() : std::string();
  TGameObject* copy = selection_->GetClass().Create(*scene_, prop, selection_->GetName() + "2");
  Modified = true;
  if (TGameLayer* layer = scene_->Layers().CurrentLayer)
    layer->Add(copy);
  else
    ConsoleLog("Editor", "Assertion failed: no current layer (GameEditForm, line 200)");
  // The copy sits exactly on the original.
  copy->GetLocalMatrixRef() = selection_->GetLocalMatrixRef();
  copy->UpdateWorld(true);
  SelectNode(copy);
}

void TEditorForm::btnRenameInstanceClick() {
  if (!selection_) return;
  std::string name = selection_->GetName();
  if (!Ask(Format("Rename object \"%s\"?", name.c_str()), "Enter new name: ", name)) return;
  selection_->SetName(name);
  Modified = true;
  // The entry is renamed in place; the list is re-sorted only on the next refresh.
  if (instanceIndex >= 0 && instanceIndex < int(instances.size())) instances[size_t(instanceIndex)].first = name;
}

void TEditorForm::btnSetInstanceLayerClick() {
  if (!selection_ || !scene_ || !scene_->Layers().CurrentLayer) return;
  // The layer is set by name, and the refresh below re-applies the layer filter.
  selection_->SetLayer(scene_->Layers().CurrentLayer->GetName());
  Modified = true;
  RefreshInstances();
}

void TEditorForm::btnSetCameraPosClick() {
  if (!selection_ || !cameraMatrix) return;
  selection_->GetLocalMatrixRef() = cameraMatrix();
  selection_->UpdateWorld(true);
  Modified = true;
}

void TEditorForm::btnWaterAlignClick() {
  if (!selection_) return;
  selection_->MakeUpright();
  selection_->UpdateWorld(true);
  Modified = true;
}

// ---- TEditorWindow ------------------------------------------------------------------------

TEditorWindow::TEditorWindow(const std::string& programFolder, TGameLibrary* library) : form(programFolder, library) {
  // A button's handler may ask a question, which draws frames of its own: it runs after the
  // layer's frame.
  form.post = [](std::function<void()> handler) {
    if (TImGuiLayer* layer = ImGuiLayer())
      layer->Post(std::move(handler));
    else
      handler();
  };
  form.chooseVariation = [](TSelectPropFrm& chooser) {
    IToolDialogs* dialogs = ToolDialogs();
    // Without tool dialogs the chooser cannot run, so the create button makes nothing.
    if (!dialogs) return false;
    return dialogs->RunModal(TSelectPropFrm::kCaption, [&chooser](int) { return !DrawSelectPropFrm(chooser); });
  };
  form.grid.editStrings = [](TStringsEditForm& editor) {
    IToolDialogs* dialogs = ToolDialogs();
    if (!dialogs) return false;
    return dialogs->RunModal(TStringsEditForm::kCaption, [&editor](int) { return !DrawStringsEditForm(editor); });
  };
  form.grid.pickFile = [](const std::string& caption, std::string& file) {
    if (IToolDialogs* dialogs = ToolDialogs()) return dialogs->OpenFile(caption, file);
    // Without tool dialogs, the file name is asked as text.
    return Ask(caption, "File name", file);
  };
}

TEditorWindow::~TEditorWindow() {
  // Removed only if the host it was added to is still the current one.
  if (host_ && ToolWindowHost() == host_) host_->RemoveToolWindow(this);
}

void TEditorWindow::Attach() {
  // Adds itself at most once. With no host yet, a later SetGameScene or Show tries again.
  if (host_ || !ToolWindowHost()) return;
  host_ = ToolWindowHost();
  host_->AddToolWindow(this);
}

namespace {

// The render window, unless there is none or it fills the screen (its bounds are not the user's).
SDL_Window* MovableRenderWindow() {
  SDL_Window* window = Root() && Root()->MainForm() ? Root()->MainForm()->Window() : nullptr;
  return window && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) ? window : nullptr;
}

}  // namespace

void TEditorWindow::SetGameScene(TGameScene* scene) {
  form.SetScene(scene);
  // The render window where the layout left it.
  const TEditorForm::TBounds& bounds = form.mainWindow;
  // A layout without a positive size leaves the render window where it is.
  if (SDL_Window* window = MovableRenderWindow(); window && bounds.width > 0 && bounds.height > 0) {
    SDL_SetWindowPosition(window, bounds.left, bounds.top);
    SDL_SetWindowSize(window, bounds.width, bounds.height);
  }
  Attach();
}

void TEditorWindow::Close() {
  if (SDL_Window* window = MovableRenderWindow()) {
    // Read before FormDestroy so the layout keeps the render window's last bounds.
    SDL_GetWindowPosition(window, &form.mainWindow.left, &form.mainWindow.top);
    SDL_GetWindowSize(window, &form.mainWindow.width, &form.mainWindow.height);
  }
  form.FormDestroy();
}

void TEditorWindow::Show() {
  // Shows the editor and the grid together; the host is attached if not yet.
  form.Visible = form.grid.Visible = true;
  Attach();
}

void TEditorWindow::Draw() {
  DrawEditorForm(form);
  DrawPropertyEditor(form, form.grid);
}
