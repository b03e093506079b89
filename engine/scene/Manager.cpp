#include "engine/scene/Manager.h"

#include "platform/Assert.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

#include <algorithm>

// ---- TManagedObject -----------------------------------------------------------------------

TManagedObject::~TManagedObject() {
  if (manager_) manager_->Unregister(this);
}

int32_t TManagedObject::_AddRef() { return refCount_.fetch_add(1) + 1; }

int32_t TManagedObject::_Release() {
  const int32_t count = refCount_.fetch_sub(1) - 1;
  if (count == 0 && (!manager_ || !manager_->IsLocked())) delete this;
  return count;
}

bool TManagedObject::FreeIfUnused() {
  if (refCount_.load() > 0) return false;
  delete this;
  return true;
}

// ---- TManager -----------------------------------------------------------------------------

TManager::~TManager() {
  // Objects still listed with no reference (dropped while locked, or never taken) can be reached
  // through nothing but this list: free them, or they are lost. The referenced ones outlive the
  // list and must not reach back into a manager that is gone.
  locked_ = false;
  FreeUnused();
  for (auto& item : items_) item.second->manager_ = nullptr;
}

int TManager::LowerBound(std::string_view name) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), name,
                             [](const std::pair<std::string, TManagedObject*>& item,
                                std::string_view n) { return CompareText(item.first, n) < 0; });
  return int(it - items_.begin());
}

void TManager::Add(std::string_view name, std::string_view sourceName, TManagedObject* obj) {
  ENGINE_ASSERT(obj != nullptr);
  ENGINE_ASSERT(obj->manager_ == nullptr);
  const int index = LowerBound(name);
  // Checked before the object is touched, so a refused object is not left half registered.
  if (index < int(items_.size()) && CompareText(items_[size_t(index)].first, name) == 0)
    throw EEngineError("String list does not allow duplicates");
  items_.insert(items_.begin() + index, {std::string(name), obj});
  obj->name_ = std::string(name);
  obj->sourceName_ = std::string(sourceName);
  obj->manager_ = this;
}

TManagedObject* TManager::Find(std::string_view name) const {
  const int index = LowerBound(name);
  if (index < int(items_.size()) && CompareText(items_[size_t(index)].first, name) == 0)
    return items_[size_t(index)].second;
  return nullptr;
}

bool TManager::Unregister(TManagedObject* obj) noexcept {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [obj](const std::pair<std::string, TManagedObject*>& item) { return item.second == obj; });
  if (it == items_.end()) return false;
  items_.erase(it);
  if (obj->manager_ == this) obj->manager_ = nullptr;
  return true;
}

void TManager::Remove(TManagedObject* obj) {
  ENGINE_ASSERT(obj != nullptr);
  if (!Unregister(obj)) throw EEngineError(Format("Can't unload object obj %s", obj->GetName().c_str()));
}

void TManager::Lock() { locked_ = true; }

void TManager::Unlock() {
  locked_ = false;
  FreeUnused();
}

void TManager::FreeUnused() {
  // Front to back. A freed object may drop references to others of this list (and free them at
  // once, the manager being unlocked), so each search starts again from the front rather than
  // trusting an index into a list that may have lost entries before it.
  for (;;) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [](const std::pair<std::string, TManagedObject*>& item) {
                             return item.second->GetRefCount() <= 0;
                           });
    if (it == items_.end()) break;
    it->second->FreeIfUnused();  // its destructor takes it out of the list
  }
}

TManagedObject* TManager::GetObject(int index) const {
  if (index < 0 || index >= int(items_.size())) throw EEngineError(Format("List index out of bounds (%d)", index));
  return items_[size_t(index)].second;
}
