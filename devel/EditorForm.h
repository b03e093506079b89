#pragma once
// The editor's control window, its property grid and the variation chooser as controllers:
// the state and the handlers of each window, without drawing, so they run and are tested
// without ImGui. The drawing layer reads their lists and calls the handlers.
//
// Questions go through the installed IDialogs (Dialogs()); without one every question is
// cancelled, so nothing changes. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "devel/EditorWindow.h"
#include "devel/ToolWindow.h"
#include "engine/math/Matrix.h"
#include "game/scene/GameObject.h"

class TGameLayer;
class TGameLibrary;
class TGameScene;
class TIniFile;

// The modal list from which a new object's prop is picked.
class TSelectPropFrm {
public:
  static constexpr const char* kCaption = "Seclect Variation";
  // library: null means the running GameLibrary().
  explicit TSelectPropFrm(const TGameLibrary* library) : library_(library) {}
  // The list := the group's handles in group order, the first selected (an unknown group: empty).
  void Fill(const std::string& groupName);
  const std::vector<std::string>& Items() const { return items_; }
  int ItemIndex = -1;
  // The selected handle; empty when none.
  std::string Selected() const;
  // "Ok" closes with OK when an entry is selected; "Cacncel" closes with Cancel.
  void btnOkClick();
  void btnCancelClick() { result_ = kCancel; }
  // A double-click on an entry selects it and acts as "Ok".
  void lbPropsDblClick(int index);
  enum TResult { kOpen, kOk, kCancel };
  TResult Result() const { return result_; }

private:
  const TGameLibrary* library_;
  std::vector<std::string> items_;
  TResult result_ = kOpen;
};

// The form in which a string-list property is edited: a memo of its lines, "Okay" and
// "Cancel".
class TStringsEditForm {
public:
  static constexpr const char* kCaption = "Strings editor";
  // Opens on the list's text.
  void Open(const std::string& text) {
    mLines = text;
    result_ = kOpen;
  }
  // The memo's text; its lines become the list's on "Okay".
  std::string mLines;
  void btnOkayClick() { result_ = kOk; }
  void btnCancelClick() { result_ = kCancel; }
  enum TResult { kOpen, kOk, kCancel };
  TResult Result() const { return result_; }

private:
  TResult result_ = kOpen;
};

// The grid of the shown object's published properties. Rows of plain values are typed into;
// ellipsis rows (a file name, a string list, a colour, another object) show their value as
// read-only text and change only through their button: the open dialog, the strings editor,
// the colour dialog; another object's row has no editor. A property without a setter is
// read-only.
class TPropertyEditor {
public:
  struct TRow {
    std::string key, value;
    TPropertyKind kind;
    bool fileName = false;  // shown with a picker button; changes only through it
    bool readOnly = false;  // no write access
    // A Boolean row's value as the pick list shows it ("true" in any letter case, or a number).
    bool IsTrue() const;
    // Shown as text with a button; not typed into.
    bool Ellipsis() const {
      return fileName || kind == TPropertyKind::Strings || kind == TPropertyKind::Color ||
             kind == TPropertyKind::Object;
    }
    // Whether the row takes typed text.
    bool Typed() const { return !Ellipsis() && !readOnly; }
  };
  // Fills the rows from object (null: none); Update keeps the rows and replaces their values.
  // A pending row of the previous object is written first. A colour shows by its name.
  void FillProperties(TGameObject* object, bool update);
  void Refresh() { FillProperties(object_, true); }
  // Writes the pending row's text into its property; a conversion error leaves the value, shows
  // the error in the status line and passes on. With refresh the rows are read back.
  void CommitRow(bool refresh);
  // The user typed into row: it becomes pending (a Boolean pick is written at once). The
  // pending text belongs to the shown object: showing another writes it there first.
  void ValListStringsChange(int row, const std::string& text);
  // Enter in the current row: written at once.
  void ValListKeyDown();
  // Another cell is selected: the pending row is written first; false refuses the move.
  bool ValListSelectCell(int row);
  // The button of an ellipsis row: a file-name row asks for a file (cancel keeps the value), a
  // string-list row opens the strings editor on the list, a colour row the colour dialog at
  // the colour; what is chosen on OK is written. Another object's row does nothing.
  void ValListEditButtonClick(int row);
  // Clears a file-name row explicitly.
  void ClearFile(int row);

  const std::vector<TRow>& Rows() const { return rows_; }
  // The row of the property of that name; -1 when none.
  int RowOf(const std::string& key) const;
  TGameObject* Object() const { return object_; }
  const std::string& Caption() const { return caption_; }
  const std::string& Status() const { return status_; }
  int PendingRow() const { return pending_; }
  bool Visible = true;
  // The file question (caption, initial file; true with the chosen file). Default: the dialogs'
  // text question.
  std::function<bool(const std::string& caption, std::string& file)> pickFile;
  // The colour question (caption, colour of 0..1 parts; true with the chosen colour). Default:
  // the tools' colour dialog, none without them.
  std::function<bool(const std::string& caption, float rgb[3])> pickColour;
  // Runs the strings editor modally (it is open on the list's text); false or a result other
  // than OK cancels. Default: cancelled.
  std::function<bool(TStringsEditForm&)> editStrings;
  // Called after a value was written into the object.
  std::function<void()> changed;

private:
  const TPublishedProperty* Property(int row) const;
  void Write(int row, const std::string& text, bool refresh);
  TGameObject* object_ = nullptr;
  std::vector<TRow> rows_;
  std::string caption_, status_;
  int pending_ = -1;
  bool busy_ = false;
};

class TEditorForm {
public:
  static constexpr const char* kCaption = "Tessaloure";
  // A window's bounds (left, top, width, height) as "EditorCfg.ini" keeps them.
  struct TBounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TBounds&) const = default;
  };
  // programFolder holds "EditorCfg.ini" (with its trailing separator).
  TEditorForm(const std::string& programFolder, TGameLibrary* library);
  ~TEditorForm();
  TEditorForm(const TEditorForm&) = delete;
  TEditorForm& operator=(const TEditorForm&) = delete;

  // The camera's world matrix (its position and view axis) and the water's highest wave level.
  std::function<TMat4()> cameraMatrix;
  std::function<TVec3()> cameraViewAxis;
  std::function<float()> waterTop;
  // Physics paused state of the engine (read at SetScene, written by the check box).
  std::function<bool()> physicsPaused;
  std::function<void(bool)> setPhysicsPaused;
  // Runs the variation chooser modally (it is filled); false or a result other than OK cancels.
  std::function<bool(TSelectPropFrm&)> chooseVariation;
  // Whether an object lies in the camera's view ("Filter View").
  std::function<bool(const TGameObject&)> inView;
  // After "Save Scene" wrote the scene as it stands.
  std::function<void()> saved;

  void SetScene(TGameScene* scene);
  void SelectNode(TGameObject* node);
  void FillClasses();
  void RefreshLayers();
  void RefreshInstances();
  void ViewChanged();
  // Writes "EditorCfg.ini"; a file that cannot be written raises.
  void FormDestroy();
  // Where the cross is drawn: the camera ray's hit on the water's top plane closer than 200 m.
  bool CrossPoint(TVec3& point) const;

  void cbPhysPausedClick();
  void cbStayOnTopClick() {}
  // Writes the pending grid edit, then the scene; the scene is unmodified afterwards.
  void btnSaveSceneClick();
  void cbLayerListChange();
  void cbLayerVisibleClick();
  void btnRenameLayerClick();
  void btnLayerAddClick();
  void btnLayerDeleteClick();
  void cbClassListChange() { RefreshInstances(); }
  void btnCreateGameObjectInstanceClick();
  void lbInstancesClick();
  void btnDeleteInstanceClick();
  void btnDuplicateInstanceClick();
  void btnRenameInstanceClick();
  void btnSetInstanceLayerClick();
  void btnSetCameraPosClick();
  void btnWaterAlignClick();
  void btnPropertyEditorClick() { grid.Visible = true; }

  // Runs a handler; an exception is logged and kept in LastError, and the editor goes on.
  void Guarded(const std::function<void()>& handler);
  // Runs a handler guarded through post (outside the drawing, where a question may be asked),
  // or at once without it. The error of an earlier action is cleared first.
  void Later(const std::function<void()>& handler);
  std::function<void(std::function<void()>)> post;
  // The white cross where a new object would be placed (a debug-draw procedure).
  void DrawCross() const;
  // The window's title: the caption, which the session changes with the gizmo's axes.
  std::string Caption = kCaption;
  std::string LastError;
  // What the last action wants the user to know besides errors (cleared with LastError).
  std::string Notice;
  // Whether the scene changed since it was loaded or saved: every handler that changes an
  // object, a layer or a property sets it; "Save Scene" clears it. A "GameScene" file holds a
  // layer only as the Layer of its objects, so adding, renaming or deleting an empty layer
  // changes nothing to save; adding one and saving while one exists say so in Notice.
  bool Modified = false;

  // Controls.
  bool cbPhysPaused = false, cbStayOnTop = false, cbLayerVisible = true;
  bool cbFilterClass = false, cbFilterLayer = true, cbFilterView = false;
  std::vector<TGameLayer*> layerList;
  int layerIndex = -1;
  std::vector<std::pair<std::string, const TGameObjectClass*>> classList;
  int classIndex = -1;
  std::vector<std::pair<std::string, TGameObject*>> instances;
  int instanceIndex = -1;
  bool Visible = true;
  // The window takes the focus in its next frame (the session's Space key).
  bool FocusNext = false;
  TBounds mainWindow, editorBounds{0, 0, 435, 461}, gridBounds{0, 461, 340, 400};
  // Docks the grid below this window, or beside it when it does not fit below, inside the view
  // and never over this window (which gives up width when the view is too narrow for both).
  void FormResize();
  static constexpr int kMinGridWidth = 200;
  // The render window's client size the tool windows must stay inside. A change of size moves
  // and shrinks both windows into it, and docks a grid that lies over the window again.
  void SetViewSize(int width, int height);
  // b moved and shrunk to lie inside a view of that size (unchanged without a view).
  static TBounds KeepInside(TBounds b, int viewWidth, int viewHeight);
  // The windows take their bounds in their next frame (set when the layout was read, the view
  // changed or the grid was docked); otherwise the user moves and sizes them.
  bool placeEditor = true, placeGrid = true;

  TGameObject* Selection() const { return selection_; }
  TGameScene* Scene() const { return scene_; }
  TPropertyEditor grid;
  TSelectPropFrm chooser;

private:
  std::string cfgFile_;
  int viewWidth_ = 0, viewHeight_ = 0;
  TGameScene* scene_ = nullptr;
  TGameObject* selection_ = nullptr;
};

// The control window as the editor session sees it and as the tools' ImGui layer draws it (the
// form with its property grid; the chooser and the questions run as modal dialogs). It joins
// the running tool-window host when it is first given a scene or shown, and leaves it when
// freed. Without the tools' dialogs (tests) questions are asked through Dialogs() and the
// chooser is cancelled.
class TEditorWindow : public IEditorWindow, public IToolWindow {
public:
  // library: the chooser's (null: the running GameLibrary()).
  TEditorWindow(const std::string& programFolder, TGameLibrary* library);
  ~TEditorWindow() override;
  TEditorWindow(const TEditorWindow&) = delete;
  TEditorWindow& operator=(const TEditorWindow&) = delete;

  void SetGameScene(TGameScene* scene) override;
  void Show() override;
  void BringToFront() override { form.FocusNext = true; }
  void SetCaption(const std::string& caption) override { form.Caption = caption; }
  std::string Caption() const override { return form.Caption; }
  TGameObject* Selection() const override { return form.Selection(); }
  void Select(TGameObject* object) override { form.SelectNode(object); }
  bool ViewFilter() const override { return form.cbFilterView; }
  void RefreshList() override { form.RefreshInstances(); }
  bool Modified() const override { return form.Modified; }
  void SetModified(bool modified) override { form.Modified = modified; }
  void CommitEdit() override { form.grid.CommitRow(true); }
  // Writes the layout with the render window's bounds.
  void Close() override;

  std::string Title() const override { return TEditorForm::kCaption; }
  bool Visible() const override { return form.Visible; }
  void SetVisible(bool visible) override { form.Visible = visible; }
  void Draw() override;

  TEditorForm form;

private:
  void Attach();
  IToolWindowHost* host_ = nullptr;
};
