#pragma once
// A counted reference to any object with _AddRef/_Release (textures, cube maps, sound samples,
// fonts). Copying takes a reference, destruction drops it; dropping the last reference of a
// managed object may free it. Single owner of nothing: it is the count that owns.
#include <cstddef>
#include <utility>

template <class T>
class TRefPtr {
public:
  TRefPtr() = default;
  TRefPtr(std::nullptr_t) {}
  // Takes a new reference to p.
  explicit TRefPtr(T* p) : p_(p) { if (p_) p_->_AddRef(); }
  TRefPtr(const TRefPtr& other) : p_(other.p_) { if (p_) p_->_AddRef(); }
  TRefPtr(TRefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
  TRefPtr(const TRefPtr<U>& other) : p_(other.get()) { if (p_) p_->_AddRef(); }
  ~TRefPtr() { reset(); }

  TRefPtr& operator=(const TRefPtr& other) {
    TRefPtr(other).swap(*this);
    return *this;
  }
  TRefPtr& operator=(TRefPtr&& other) noexcept {
    TRefPtr(std::move(other)).swap(*this);
    return *this;
  }
  TRefPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // Drops the reference (the object may free itself).
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->_Release();
  }
  void swap(TRefPtr& other) noexcept { std::swap(p_, other.p_); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const TRefPtr& a, const TRefPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const TRefPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
  T* p_ = nullptr;
};
