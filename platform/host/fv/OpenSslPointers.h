// Owning pointers for OpenSSL objects: each frees with its library's own free function.
#pragma once

#include <memory>

namespace vexo::host {

template <class T, void (*Free)(T *)>
struct OpenSslFree {
  void operator()(T *p) const { Free(p); }
};
template <class T, void (*Free)(T *)>
using OpenSslPtr = std::unique_ptr<T, OpenSslFree<T, Free>>;

}  // namespace vexo::host
