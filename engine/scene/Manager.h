#pragma once
// Named, reference-counted resources and the registries that find them by name (the texture
// and sound-sample caches derive from these).
//
// TManagedObject counts references for real (atomically, so references may be dropped from any
// thread; creation and freeing happen on the main thread). Create one with MakeManaged<T>(...):
// the count is 1 while the constructor runs (so a constructor that hands out and drops a
// reference does not free the object) and 0 right after; the returned TRefPtr then holds the
// first reference. Dropping the last reference frees the object, unless its manager is locked:
// then it stays registered until TManager::Unlock frees it, if still unreferenced.
//
// TManager keeps one entry per name (names compare without letter case, duplicates are
// errors). It does not own its objects; an object leaves its manager when it is destroyed. A
// manager that is destroyed first frees the listed objects nobody references (nothing else
// could ever free them) and unregisters the others.
#include "engine/scene/NonRefInterfacedObject.h"
#include "engine/scene/RefPtr.h"

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TManager;

class TManagedObject : public virtual IInterface {
public:
  TManagedObject() = default;
  ~TManagedObject() override;
  TManagedObject(const TManagedObject&) = delete;
  TManagedObject& operator=(const TManagedObject&) = delete;

  int32_t _AddRef() override;
  // Frees the object when the count reaches 0 and it has no manager or an unlocked one.
  int32_t _Release() override;

  // Frees the object when its count is <= 0; says whether it did.
  bool FreeIfUnused();

  int32_t GetRefCount() const { return refCount_.load(); }
  const std::string& GetName() const { return name_; }
  const std::string& GetSourceName() const { return sourceName_; }
  TManager* GetManager() const { return manager_; }

private:
  friend class TManager;
  template <class T, class... Args>
  friend TRefPtr<T> MakeManaged(Args&&... args);

  std::atomic<int32_t> refCount_{1};  // 1 during construction, see MakeManaged
  TManager* manager_ = nullptr;
  std::string name_;
  std::string sourceName_;
};

// Constructs a managed object and returns its first reference.
template <class T, class... Args>
TRefPtr<T> MakeManaged(Args&&... args) {
  T* obj = new T(std::forward<Args>(args)...);
  static_cast<TManagedObject*>(obj)->refCount_.fetch_sub(1);
  return TRefPtr<T>(obj);
}

class TManager {
public:
  TManager() = default;
  // Frees the listed objects whose count is <= 0 and unregisters the others.
  virtual ~TManager();
  TManager(const TManager&) = delete;
  TManager& operator=(const TManager&) = delete;

  // Registers obj under name (its name, source name and manager are set). A duplicate name
  // raises EEngineError "String list does not allow duplicates" and leaves obj unchanged; obj
  // must not be registered already (EAssertionFailed).
  void Add(std::string_view name, std::string_view sourceName, TManagedObject* obj);
  // The registered object of that name (any letter case), or null.
  TManagedObject* Find(std::string_view name) const;
  // Unregisters obj; one that is not registered here raises EEngineError
  // "Can't unload object obj <name>".
  void Remove(TManagedObject* obj);

  // While locked, objects whose count falls to 0 stay registered and alive.
  virtual void Lock();
  // Unlocks, then frees every registered object whose count is <= 0, front to back.
  virtual void Unlock();
  bool IsLocked() const { return locked_; }

  int GetCount() const { return int(items_.size()); }
  // In name order; a bad index raises EEngineError "List index out of bounds (%d)".
  TManagedObject* GetObject(int index) const;

private:
  friend class TManagedObject;
  int LowerBound(std::string_view name) const;
  // Frees every listed object whose count is <= 0.
  void FreeUnused();
  // Drops obj's entry; false when it is not listed.
  bool Unregister(TManagedObject* obj) noexcept;

  bool locked_ = false;
  std::vector<std::pair<std::string, TManagedObject*>> items_;  // sorted by name, no case
};

// Locks a manager for a scope (a reload that should reuse what it drops) and unlocks it on the
// way out, also when the reload throws, so a failed reload does not keep dropped objects forever.
class TManagerLock {
public:
  explicit TManagerLock(TManager& manager) : manager_(manager) { manager_.Lock(); }
  ~TManagerLock() { manager_.Unlock(); }
  TManagerLock(const TManagerLock&) = delete;
  TManagerLock& operator=(const TManagerLock&) = delete;

private:
  TManager& manager_;
};
