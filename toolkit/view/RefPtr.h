// An owning pointer over an intrusive reference count (AddRef/Release on the object). Adopt
// takes over a reference the object already counts (a new object's own); a plain construction
// adds one.
#pragma once

#include <cstddef>
#include <utility>

namespace vexo::toolkit {

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  explicit RefPtr(T *object) : object_(object) {
    if (object_) object_->AddRef();
  }
  static RefPtr Adopt(T *object) {
    RefPtr p;
    p.object_ = object;
    return p;
  }
  RefPtr(const RefPtr &other) : RefPtr(other.object_) {}
  RefPtr(RefPtr &&other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U>
  RefPtr(RefPtr<U> &&other) noexcept : object_(other.Leak()) {}
  RefPtr &operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~RefPtr() { Reset(); }

  // Drops the reference; the object may be destroyed before this returns.
  void Reset() {
    if (T *object = std::exchange(object_, nullptr)) object->Release();
  }
  // Gives the reference up without releasing it.
  T *Leak() { return std::exchange(object_, nullptr); }

  T *Get() const { return object_; }
  T *operator->() const { return object_; }
  T &operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const T *other) const { return object_ == other; }

 private:
  T *object_ = nullptr;
};

}  // namespace vexo::toolkit
