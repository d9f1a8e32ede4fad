// String packages from other drivers: decode, and re-encode what decoded. Checking alone accepts
// exactly what decodes, with the same header and id count.
#include "fwbuild/hii/StringPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::hii::StringPackage package, checked;
  const bool decodes = vexo::hii::DecodeStringPackage(data, size, &package) == EFI_SUCCESS;
  const bool passes = vexo::hii::CheckStringPackage(data, size, &checked) == EFI_SUCCESS;
  if (decodes != passes) __builtin_trap();
  if (decodes) {
    if (checked.nextId != package.nextId || checked.language != package.language) __builtin_trap();
    std::vector<UINT8> again = vexo::hii::EncodeStringPackage(package);
    vexo::hii::StringPackage back;
    if (vexo::hii::DecodeStringPackage(again.data(), again.size(), &back) != EFI_SUCCESS) __builtin_trap();
  }
  return 0;
}
