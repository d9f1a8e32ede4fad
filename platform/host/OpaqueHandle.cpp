#include "OpaqueHandle.h"

#include <atomic>

namespace vexo::host {

VOID *NewOpaqueHandle(HandleKind kind) {
  static std::atomic<UINT64> counter{1};
  UINT64 n = counter.fetch_add(1);
  // Kind in bits 40..47, a 16-byte step below: looks like a pointer, never dereferenced.
  return reinterpret_cast<VOID *>(((UINT64)kind << 40) | (n << 4));
}

}  // namespace vexo::host
