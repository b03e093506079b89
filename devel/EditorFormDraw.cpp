#include "devel/EditorFormDraw.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "devel/EditorForm.h"
#include "engine/math/Color.h"
#include "game/scene/GameScene.h"
#include "platform/Convert.h"
#include "platform/TextLines.h"

namespace {

// An ImGui text buffer for one edited cell.
struct TCellBuffer {
  std::array<char, 256> text{};
  void Set(const std::string& value) {
    std::strncpy(text.data(), value.c_str(), text.size() - 1);
    text.back() = 0;
  }
};

bool Combo(const char* label, int& index, int count, const std::function<std::string(int)>& name) {
  const std::string preview = index >= 0 && index < count ? name(index) : std::string();
  bool changed = false;
  if (ImGui::BeginCombo(label, preview.c_str())) {
    for (int i = 0; i < count; ++i) {
      ImGui::PushID(i);
      if (ImGui::Selectable(name(i).c_str(), i == index)) {
        index = i;
        changed = true;
      }
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  return changed;
}

// "Stay on top": the window stays above the other tool windows without taking their focus.
void StayOnTop(const TEditorForm& form) {
  if (form.cbStayOnTop) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

// The next window at bounds: at once when placed (layout read, view changed, grid docked),
// else only when it first appears, so the user moves and sizes it from then on.
void PlaceNextWindow(const TEditorForm::TBounds& bounds, bool& place) {
  const ImGuiCond cond = place ? ImGuiCond_Always : ImGuiCond_Appearing;
  ImGui::SetNextWindowPos(ImVec2(float(bounds.left), float(bounds.top)), cond);
  ImGui::SetNextWindowSize(ImVec2(float(bounds.width), float(bounds.height)), cond);
  place = false;
}

TEditorForm::TBounds CurrentWindowBounds() {
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  return {int(pos.x), int(pos.y), int(size.x), int(size.y)};
}

// A string list's text on one line: its lines joined by " | ".
std::string OneLine(const std::string& text) {
  std::string line;
  for (const std::string& part : SplitLines(text)) line += (line.empty() ? "" : " | ") + part;
  return line;
}

// A square of the row's colour (a system colour resolved), beside its name.
void ColorSwatch(const TPropertyEditor& grid, int row) {
  const TPublishedProperty* property = nullptr;
  for (const TPublishedProperty& p : grid.Object()->PublishedProperties())
    if (grid.Rows()[size_t(row)].key == p.Name) property = &p;
  if (!property) return;
  const TColorRGBA c = TColorToColorRGBA(TColor(StrToIntDef(property->Get(*grid.Object()), 0)), 1.0f);
  const float size = ImGui::GetTextLineHeight();
  ImGui::ColorButton("##swatch", ImVec4(c.r, c.g, c.b, 1.0f),
                     ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop | ImGuiColorEditFlags_NoPicker,
                     ImVec2(size, size));
}

// An ImGui text edit on a std::string that grows as the user types.
bool EditText(const char* label, std::string& text, const ImVec2& size) {
  auto resize = [](ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
      auto* string = static_cast<std::string*>(data->UserData);
      string->resize(size_t(data->BufTextLen));
      data->Buf = string->data();
    }
    return 0;
  };
  return ImGui::InputTextMultiline(label, text.data(), text.capacity() + 1, size, ImGuiInputTextFlags_CallbackResize,
                                   resize, &text);
}

// The modal window of that caption, opened when it is not, centred on the screen at that size
// when it appears; true while it is drawn (then end it with EndPopup).
bool BeginCentredModal(const char* caption, const ImVec2& size, ImGuiWindowFlags flags) {
  if (!ImGui::IsPopupOpen(caption)) ImGui::OpenPopup(caption);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(size, ImGuiCond_Appearing);
  return ImGui::BeginPopupModal(caption, nullptr, flags);
}

}  // namespace

void DrawEditorForm(TEditorForm& form) {
  if (!form.Visible) return;
  // Handlers run after the frame (they may ask questions), guarded.
  auto run = [&form](void (TEditorForm::*handler)()) { form.Later([&form, handler] { (form.*handler)(); }); };
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  form.SetViewSize(int(display.x), int(display.y));
  PlaceNextWindow(form.editorBounds, form.placeEditor);
  if (form.FocusNext) ImGui::SetNextWindowFocus();
  form.FocusNext = false;
  const std::string title = form.Caption + "###" + TEditorForm::kCaption;
  if (!ImGui::Begin(title.c_str(), &form.Visible, ImGuiWindowFlags_NoCollapse)) {
    ImGui::End();
    return;
  }
  StayOnTop(form);
  if (ImGui::CollapsingHeader("Global", ImGuiTreeNodeFlags_DefaultOpen)) {
    if (ImGui::Checkbox("Physics Paused", &form.cbPhysPaused)) run(&TEditorForm::cbPhysPausedClick);
    ImGui::SameLine();
    if (ImGui::Checkbox("Stay on top", &form.cbStayOnTop)) run(&TEditorForm::cbStayOnTopClick);
    ImGui::SameLine();
    if (ImGui::Button("Save Scene")) run(&TEditorForm::btnSaveSceneClick);
  }
  if (ImGui::CollapsingHeader("Layers", ImGuiTreeNodeFlags_DefaultOpen)) {
    ImGui::PushID("Layers");
    ImGui::TextUnformatted("Layer: ");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(140);
    if (Combo("##layer", form.layerIndex, int(form.layerList.size()),
              [&](int i) { return form.layerList[size_t(i)]->GetName(); }))
      run(&TEditorForm::cbLayerListChange);
    ImGui::SameLine();
    if (ImGui::Checkbox("Visible", &form.cbLayerVisible)) run(&TEditorForm::cbLayerVisibleClick);
    ImGui::SameLine();
    if (ImGui::Button("Rename")) run(&TEditorForm::btnRenameLayerClick);
    ImGui::SameLine();
    if (ImGui::Button("+")) run(&TEditorForm::btnLayerAddClick);
    ImGui::SameLine();
    if (ImGui::Button("-")) run(&TEditorForm::btnLayerDeleteClick);
    ImGui::PopID();
  }
  if (ImGui::CollapsingHeader("Classes", ImGuiTreeNodeFlags_DefaultOpen)) {
    ImGui::TextUnformatted("Available Classes: ");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(140);
    if (Combo("##class", form.classIndex, int(form.classList.size()),
              [&](int i) { return form.classList[size_t(i)].first; }))
      run(&TEditorForm::cbClassListChange);
    ImGui::SameLine();
    if (ImGui::Button("Create instance")) run(&TEditorForm::btnCreateGameObjectInstanceClick);
  }
  if (ImGui::CollapsingHeader("Instances", ImGuiTreeNodeFlags_DefaultOpen)) {
    ImGui::PushID("Instances");
    if (ImGui::Checkbox("Filter class", &form.cbFilterClass)) run(&TEditorForm::RefreshInstances);
    ImGui::SameLine();
    if (ImGui::Checkbox("Filter layer", &form.cbFilterLayer)) run(&TEditorForm::RefreshInstances);
    ImGui::SameLine();
    if (ImGui::Checkbox("Filter View", &form.cbFilterView)) run(&TEditorForm::RefreshInstances);
    if (ImGui::BeginListBox("##instances", ImVec2(-1, 160))) {
      for (int i = 0; i < int(form.instances.size()); ++i) {
        ImGui::PushID(i);
        if (ImGui::Selectable(form.instances[size_t(i)].first.c_str(), i == form.instanceIndex)) {
          form.instanceIndex = i;
          run(&TEditorForm::lbInstancesClick);
        }
        ImGui::PopID();
      }
      ImGui::EndListBox();
    }
    const std::pair<const char*, void (TEditorForm::*)()> buttons[] = {
        {"Delete", &TEditorForm::btnDeleteInstanceClick},       {"Duplicate", &TEditorForm::btnDuplicateInstanceClick},
        {"Rename", &TEditorForm::btnRenameInstanceClick},       {"Set Layer", &TEditorForm::btnSetInstanceLayerClick},
        {"Set CamPos", &TEditorForm::btnSetCameraPosClick},     {"Water Align", &TEditorForm::btnWaterAlignClick},
        {"Properties", &TEditorForm::btnPropertyEditorClick},
    };
    for (size_t i = 0; i < std::size(buttons); ++i) {
      if (i % 4 != 0) ImGui::SameLine();
      if (ImGui::Button(buttons[i].first)) run(buttons[i].second);
    }
    ImGui::PopID();
  }
  if (!form.LastError.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", form.LastError.c_str());
  if (!form.Notice.empty()) ImGui::TextWrapped("%s", form.Notice.c_str());
  // Moving or resizing the window docks the grid again.
  if (const TEditorForm::TBounds now = CurrentWindowBounds(); !(now == form.editorBounds)) {
    form.editorBounds = now;
    form.FormResize();
    form.placeGrid = true;
  }
  ImGui::End();
}

void DrawPropertyEditor(TEditorForm& form, TPropertyEditor& grid) {
  if (!form.Visible || !grid.Visible) return;
  PlaceNextWindow(form.gridBounds, form.placeGrid);
  const std::string title = (grid.Caption().empty() ? std::string("Properties") : grid.Caption()) + "###PropertyEditor";
  if (!ImGui::Begin(title.c_str(), &grid.Visible)) {
    ImGui::End();
    return;
  }
  StayOnTop(form);
  form.gridBounds = CurrentWindowBounds();
  // What the user does in the grid is a new action: the last error goes first.
  auto act = [&form](const std::function<void()>& action) {
    form.Guarded([&] {
      form.LastError.clear();
      action();
    });
  };
  if (ImGui::BeginTable("ValList", 2, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg)) {
    // Keys 150 wide and the values the rest; a grid made narrow (docked beside the window in a
    // small view) shares its width between the two, so no value is cut off at the edge.
    ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthFixed,
                            std::min(150.0f, ImGui::GetContentRegionAvail().x * 0.5f));
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch);
    // Cells are widgets of their object and property: an edit never moves to another row or
    // another object, whatever is clicked or picked meanwhile.
    ImGui::PushID(grid.Object());
    for (int row = 0; row < int(grid.Rows().size()); ++row) {
      const TPropertyEditor::TRow& r = grid.Rows()[size_t(row)];
      ImGui::PushID(r.key.c_str());
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::TextUnformatted(r.key.c_str());
      ImGui::TableSetColumnIndex(1);
      ImGui::SetNextItemWidth(-1);
      if (r.kind == TPropertyKind::Boolean) {
        int index = r.IsTrue() ? 1 : 0;
        static const char* names[] = {"False", "True"};
        if (ImGui::Combo("##v", &index, names, 2)) act([&] { grid.ValListStringsChange(row, names[index]); });
      } else if (r.Ellipsis()) {
        // The button first, at the cell's left, so a long value cannot push it out of sight.
        // Another object's row has no editor: its button is shown, disabled.
        ImGui::BeginDisabled(r.readOnly || r.kind == TPropertyKind::Object);
        // The editor runs after the frame: on this object's row of that name, if still shown.
        if (ImGui::SmallButton("..."))
          form.Later([&grid, object = grid.Object(), key = r.key] {
            if (grid.Object() == object) grid.ValListEditButtonClick(grid.RowOf(key));
          });
        ImGui::EndDisabled();
        if (r.fileName && !r.readOnly) {
          ImGui::SameLine();
          if (ImGui::SmallButton("x")) act([&] { grid.ClearFile(row); });
        }
        ImGui::SameLine();
        if (r.kind == TPropertyKind::Color) {
          ColorSwatch(grid, row);
          ImGui::SameLine();
        }
        ImGui::TextUnformatted(r.kind == TPropertyKind::Strings ? OneLine(r.value).c_str() : r.value.c_str());
      } else if (r.readOnly) {
        ImGui::TextUnformatted(r.value.c_str());
      } else {
        // The row's own text is the buffer; while the cell is active ImGui keeps what is typed.
        TCellBuffer buffer;
        buffer.Set(r.value);
        const bool enter =
            ImGui::InputText("##v", buffer.text.data(), buffer.text.size(), ImGuiInputTextFlags_EnterReturnsTrue);
        if (ImGui::IsItemEdited()) grid.ValListStringsChange(row, buffer.text.data());
        if (enter)
          act([&] { grid.ValListKeyDown(); });
        else if (ImGui::IsItemDeactivatedAfterEdit())
          act([&] { grid.ValListSelectCell(-1); });
      }
      ImGui::PopID();
    }
    ImGui::PopID();
    ImGui::EndTable();
  }
  ImGui::Separator();
  ImGui::TextUnformatted(grid.Status().c_str());
  ImGui::End();
}

bool DrawSelectPropFrm(TSelectPropFrm& chooser) {
  if (chooser.Result() != TSelectPropFrm::kOpen) return false;
  if (BeginCentredModal(TSelectPropFrm::kCaption, ImVec2(212, 289), ImGuiWindowFlags_NoResize)) {
    if (ImGui::BeginListBox("##lbProps", ImVec2(-1, 220))) {
      for (int i = 0; i < int(chooser.Items().size()); ++i) {
        ImGui::PushID(i);
        if (ImGui::Selectable(chooser.Items()[size_t(i)].c_str(), i == chooser.ItemIndex,
                              ImGuiSelectableFlags_AllowDoubleClick)) {
          chooser.ItemIndex = i;
          if (ImGui::IsMouseDoubleClicked(0)) chooser.lbPropsDblClick(i);
        }
        ImGui::PopID();
      }
      ImGui::EndListBox();
    }
    if (ImGui::Button("Cacncel")) chooser.btnCancelClick();
    ImGui::SameLine();
    if (ImGui::Button("Ok") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) chooser.btnOkClick();
    if (chooser.Result() != TSelectPropFrm::kOpen) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  return chooser.Result() == TSelectPropFrm::kOpen;
}

bool DrawStringsEditForm(TStringsEditForm& editor) {
  if (editor.Result() != TStringsEditForm::kOpen) return false;
  if (BeginCentredModal(TStringsEditForm::kCaption, ImVec2(360, 260), 0)) {
    // The memo fills the window above the buttons; lines are not wrapped.
    const float buttons = ImGui::GetFrameHeightWithSpacing();
    EditText("##mLines", editor.mLines, ImVec2(-1, -buttons));
    if (ImGui::Button("Okay")) editor.btnOkayClick();
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) editor.btnCancelClick();
    if (editor.Result() != TStringsEditForm::kOpen) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  return editor.Result() == TStringsEditForm::kOpen;
}
