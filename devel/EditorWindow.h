#pragma once
// What the editor session needs of its control window: the selection, the caption, showing it
// and refreshing its object list. The full window comes with the editor's control panel; until
// then TMinimalEditorWindow keeps the selection and the caption and shows nothing.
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
};

class TMinimalEditorWindow : public IEditorWindow {
public:
  void SetGameScene(TGameScene* scene) override { scene_ = scene; }
  void Show() override { shown_ = true; }
  void BringToFront() override {}
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  std::string Caption() const override { return caption_; }
  TGameObject* Selection() const override { return selection_; }
  void Select(TGameObject* object) override { selection_ = object; }
  bool ViewFilter() const override { return false; }
  void RefreshList() override {}
  bool Shown() const { return shown_; }
  TGameScene* GameScene() const { return scene_; }

private:
  TGameScene* scene_ = nullptr;
  TGameObject* selection_ = nullptr;
  std::string caption_ = "Tessaloure";
  bool shown_ = false;
};
