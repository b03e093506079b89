#pragma once
// A program's key bindings: a subclass creates the buttons and events in Define. It is run
// once through TInputManager::DefineInterface and freed right after.
class TInputManager;

class TInterfaceDef {
public:
  explicit TInterfaceDef(TInputManager& manager) : manager_(manager) {}
  virtual ~TInterfaceDef() = default;

  TInputManager& Manager() const { return manager_; }
  virtual void Define() = 0;

private:
  TInputManager& manager_;
};
