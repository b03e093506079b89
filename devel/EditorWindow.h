#pragma once
// What the editor session needs of its control window: the selection, the caption, showing it,
// refreshing its object list and keeping its layout when the program ends. TEditorWindow
// (EditorForm.h) is the control window itself; tests may put their own in its place.
#include <string>

class TGameObject;
class TGameScene;

class IEditorWindow {
public:
  virtual ~IEditorWindow() = default;
  virtual void SetGameScene(TGameScene* scene) = 0;
  virtual void Show() = 0;
  virtual void BringToFront() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  // The selected object (null: none) and selecting one.
  virtual TGameObject* Selection() const = 0;
  virtual void Select(TGameObject* object) = 0;
  // Whether the object list shows only what is in view; RefreshList rebuilds it then.
  virtual bool ViewFilter() const = 0;
  virtual void RefreshList() = 0;
  // Whether the scene has changes that are not saved; the session sets it for its own changes
  // (a gizmo drag) and clears it when it saved.
  virtual bool Modified() const = 0;
  virtual void SetModified(bool modified) = 0;
  // Writes what is being typed into the property grid into its object.
  virtual void CommitEdit() = 0;
  // The program ends: the window writes its layout.
  virtual void Close() = 0;
};
