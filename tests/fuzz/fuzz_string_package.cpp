// String packages from other drivers: decode, and re-encode what decoded.
#include "fwbuild/hii/StringPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::hii::StringPackage package;
  if (vexo::hii::DecodeStringPackage(data, size, &package) == EFI_SUCCESS) {
    std::vector<UINT8> again = vexo::hii::EncodeStringPackage(package);
    vexo::hii::StringPackage back;
    if (vexo::hii::DecodeStringPackage(again.data(), again.size(), &back) != EFI_SUCCESS) __builtin_trap();
  }
  return 0;
}
