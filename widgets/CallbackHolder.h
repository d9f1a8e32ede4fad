// A small counted object through which buttons, toggles, image buttons, list rows and menu
// items route their activation: Invoke(index) does what its kind of holder does for its
// target item. Counted from 1; Release frees it at 0.
#pragma once

#include <uefi/Uefi.h>

#include <new>

namespace vexo::toolkit {
class CSetupItem;
}

namespace vexo::widgets {

class CallbackHolder {
 public:
  CallbackHolder(const CallbackHolder &) = delete;
  CallbackHolder &operator=(const CallbackHolder &) = delete;

  void AddRef() { ++references_; }
  void Release() {
    if (--references_ == 0) delete this;
  }
  virtual void Invoke(INT32 index) = 0;
  toolkit::CSetupItem *Target() const { return target_; }

 protected:
  explicit CallbackHolder(toolkit::CSetupItem *target) : target_(target) {}
  virtual ~CallbackHolder() = default;

 private:
  // Not counted: the target owns the holder (or outlives it).
  toolkit::CSetupItem *target_;
  int references_ = 1;
};

// The holder of a free-standing item: Invoke sends the target's owner event 9 (no detail).
class COwnerEventHolder final : public CallbackHolder {
 public:
  // Null when memory ran out.
  static COwnerEventHolder *Make(toolkit::CSetupItem *target);
  void Invoke(INT32 index) override;

 private:
  using CallbackHolder::CallbackHolder;
};

// The holder of a widget's own activation: Invoke runs the target's member with the index.
template <class Item, void (Item::*Method)(INT32)>
class CMethodHolder final : public CallbackHolder {
 public:
  // Null when memory ran out.
  static CMethodHolder *Make(Item *target) { return new (std::nothrow) CMethodHolder(target); }
  void Invoke(INT32 index) override { (static_cast<Item *>(Target())->*Method)(index); }

 private:
  explicit CMethodHolder(Item *target) : CallbackHolder(target) {}
};

}  // namespace vexo::widgets
