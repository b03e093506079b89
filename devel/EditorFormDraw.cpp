#include "devel/EditorFormDraw.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "devel/EditorForm.h"
#include "game/scene/GameScene.h"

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
      } else if (r.fileName) {
        ImGui::TextUnformatted(r.value.c_str());
        ImGui::SameLine();
        // The picker runs after the frame: on this object's row of that name, if still shown.
        if (ImGui::SmallButton("..."))
          form.Later([&grid, object = grid.Object(), key = r.key] {
            if (grid.Object() == object) grid.ValListEditButtonClick(grid.RowOf(key));
          });
        ImGui::SameLine();
        if (ImGui::SmallButton("x")) act([&] { grid.ClearFile(row); });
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
  if (!ImGui::IsPopupOpen(TSelectPropFrm::kCaption)) ImGui::OpenPopup(TSelectPropFrm::kCaption);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(212, 289), ImGuiCond_Appearing);
  if (ImGui::BeginPopupModal(TSelectPropFrm::kCaption, nullptr, ImGuiWindowFlags_NoResize)) {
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
