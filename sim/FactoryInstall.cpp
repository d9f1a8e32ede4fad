/*
 * Seeds the firmware variables a new board needs: its languages and its first boot options.
 * Existing settings win, since a stored language or boot order is left untouched. Boot options are
 * built by extending a handle's device path with the file to start, and the boot order is written
 * after them because its presence marks the work as done.
 */
#include "FactoryInstall.h"

#include <uefi/GlobalVariable.h>
#include <uefi/LoadOption.h>

#include <vector>

#include "BoardMedia.h"
#include "board/data/BoardGuids.h"
#include "lib/DevicePathLib.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "loader/BootMedia.h"

namespace vexo::sim {
namespace {

// The handle's device path followed by one more node (the file it names).
fwbuild::Bytes PathWithNode(EFI_BOOT_SERVICES *bs, EFI_HANDLE handle, const fwbuild::Bytes &nodePath) {
  fwbuild::Bytes base = host::HandleDevicePath(bs, handle);
  // A handle without a device path gives an empty result, which the caller turns into
  // EFI_NOT_FOUND.
  if (base.empty()) return {};
  return AppendDevicePathNode(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(base.data()),
                              reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(nodePath.data()));
}

// Asks with a zero-sized buffer, so an existing variable answers EFI_BUFFER_TOO_SMALL without its
// contents being read. Other errors count as absent.
bool BootOrderExists(EFI_RUNTIME_SERVICES *rt) {
  UINTN size = 0;
  const EFI_STATUS status = rt->GetVariable(const_cast<CHAR16 *>(u"BootOrder"),
                                            const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), nullptr, &size, nullptr);
  return status == EFI_BUFFER_TOO_SMALL || status == EFI_SUCCESS;
}

constexpr char kPlatformLangCodes[] = "en-US;fr-FR;zh-cht;chs;ja-JP;de-DE;es-ES;ru-RU;ko-KR";
constexpr char kDefaultPlatformLang[] = "en-US";

}  // namespace

EFI_STATUS PublishPlatformLanguages(EFI_RUNTIME_SERVICES *rt) {
  auto *guid = const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE);
  // Lacking the non-volatile attribute, this list does not survive a reset and must be published
  // on each boot. The size includes the terminating zero.
  EFI_STATUS status = rt->SetVariable(const_cast<CHAR16 *>(u"PlatformLangCodes"), guid,
                                      EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                                      sizeof(kPlatformLangCodes), const_cast<char *>(kPlatformLangCodes));
  if (EFI_ERROR(status)) return status;
  UINTN size = 0;
  status = rt->GetVariable(const_cast<CHAR16 *>(u"PlatformLang"), guid, nullptr, &size, nullptr);
  // A stored language is the user's choice and is kept; any other answer leads to writing the
  // default, 6 bytes with its terminator.
  if (status == EFI_BUFFER_TOO_SMALL) return EFI_SUCCESS;
  return rt->SetVariable(const_cast<CHAR16 *>(u"PlatformLang"), guid,
                         EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                         sizeof(kDefaultPlatformLang), const_cast<char *>(kDefaultPlatformLang));
}

// A failure part way leaves BootOrder unwritten, so the next call starts over and writes the same
// option numbers again.
EFI_STATUS InstallFactoryBootOptions(EFI_BOOT_SERVICES *bs, EFI_RUNTIME_SERVICES *rt, EFI_HANDLE systemPartition,
                                     EFI_HANDLE fvHandle) {
  if (BootOrderExists(rt)) return EFI_SUCCESS;
  std::vector<UINT16> order;
  if (systemPartition != nullptr) {
    const fwbuild::Bytes path =
        PathWithNode(bs, systemPartition, fwbuild::DevicePathBuilder().FilePath(kSystemLoaderFilePath).Build());
    if (path.empty()) return EFI_NOT_FOUND;
    EFI_STATUS status = host::WriteBootOption(rt, kSystemDiskOption, LOAD_OPTION_ACTIVE, kSystemDiskDescription, path);
    if (EFI_ERROR(status)) return status;
    order.push_back(kSystemDiskOption);
  }
  if (fvHandle != nullptr) {
    const fwbuild::Bytes path =
        PathWithNode(bs, fvHandle, fwbuild::DevicePathBuilder().FvFile(board::kShellFileGuid).Build());
    if (path.empty()) return EFI_NOT_FOUND;
    // Not active: the boot manager never reaches it by itself, whatever the order says.
    EFI_STATUS status =
        host::WriteBootOption(rt, kShellOption, LOAD_OPTION_HIDDEN | LOAD_OPTION_CATEGORY_APP, kShellDescription, path);
    if (EFI_ERROR(status)) return status;
  }
  // Only the system disk option enters the order. Without a system partition nothing is written
  // here, BootOrder stays absent, and a later call can still add the disk.
  return order.empty() ? EFI_SUCCESS : host::WriteBootOrder(rt, order);
}

}  // namespace vexo::sim
