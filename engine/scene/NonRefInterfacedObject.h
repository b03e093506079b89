#pragma once
// The base interface of every counted or uncounted interface the engine hands around, and the
// base class of objects that are passed as interfaces but owned and freed explicitly.
//
// _AddRef/_Release follow the usual counting contract: a holder of a counted reference calls
// _AddRef when it takes one and _Release when it drops it (TRefPtr does both). Objects derived
// from TNonRefInterfacedObject ignore the count: holding or dropping a reference never changes
// their lifetime, their owner deletes them. TManagedObject counts for real.
//
// Interfaces that want counting derive virtually from IInterface, so an implementing class that
// also derives from TManagedObject or TNonRefInterfacedObject has one count, not two.
#include <cstdint>

class IInterface {
public:
  virtual int32_t _AddRef() = 0;
  virtual int32_t _Release() = 0;

protected:
  virtual ~IInterface() = default;
};

class TNonRefInterfacedObject : public virtual IInterface {
public:
  TNonRefInterfacedObject() = default;
  ~TNonRefInterfacedObject() override = default;
  TNonRefInterfacedObject(const TNonRefInterfacedObject&) = delete;
  TNonRefInterfacedObject& operator=(const TNonRefInterfacedObject&) = delete;

  // References never free the object.
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }

  // The object as interface I, or null when it does not implement I.
  template <class I>
  I* QueryInterface() { return dynamic_cast<I*>(this); }
};
