// Signature lists as the OS may write them into the key databases: the bounded check, and the
// key-state walk of setup (default comparison and certificate digests) over the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <uefi/GlobalVariable.h>

#include "Platform.h"
#include "VariableStore.h"
#include "boot/events/BootEventProtocols.h"
#include "boot/events/SignatureLists.h"
#include "engine/core/DriverEntry.h"
#include "engine/hooks/HookRoutines.h"

namespace {

constexpr EFI_GUID kDbGuid = {0xd719b2cb, 0x3d3a, 0x4596, {0xa3, 0xbc, 0xda, 0xd0, 0x0e, 0x67, 0x65, 0x6f}};
constexpr UINT32 kNvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// Reads every byte it is given, so a hashed range outside the variable shows up under ASan.
EFI_STATUS EFIAPI TouchElements(vexo::MultiHashProtocol *, const EFI_GUID *, UINTN Count,
                                const vexo::HashElement *Elements, UINT8 *Digest) {
  UINT8 sum = 0;
  for (UINTN i = 0; i < Count; ++i) {
    for (UINTN j = 0; j < Elements[i].Length; ++j) sum ^= Elements[i].Data[j];
  }
  for (UINTN i = 0; i < 32; ++i) Digest[i] = sum;
  return EFI_SUCCESS;
}
vexo::MultiHashProtocol gHash = {TouchElements};

vexo::host::Platform &World() {
  static std::unique_ptr<vexo::host::Platform> platform = [] {
    auto p = std::make_unique<vexo::host::Platform>();
    vexo::RunLibraryConstructors(nullptr, p->SystemTable());
    EFI_HANDLE handle = nullptr;
    EFI_GUID guid = vexo::MULTI_HASH_PROTOCOL_GUID;
    p->BootServices()->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, &gHash);
    return p;
  }();
  return *platform;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<UINT8> copy(data, data + size);
  UINTN count = 0;
  const EFI_STATUS status = vexo::ValidateSignatureLists(copy.data(), copy.size(), &count);
  if (status != EFI_SUCCESS && status != EFI_SECURITY_VIOLATION) __builtin_trap();
  if (count > copy.size()) __builtin_trap();

  // The same bytes as db, with their first half as dbDefault.
  vexo::host::VariableStore &store = World().Variables();
  store.Write(u"db", kDbGuid, kNvBsRt, copy);
  store.Write(u"dbDefault", EFI_GLOBAL_VARIABLE, kNvBsRt, {copy.data(), copy.size() / 2});
  vexo::UpdateSecureVarPresent();
  return 0;
}
