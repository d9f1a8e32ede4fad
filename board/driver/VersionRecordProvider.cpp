/*
 * Publishes a protocol that hands out the board's fixed version text by record id; the provider
 * object is attached to the platform, which keeps the installed pointer valid and lets a second
 * call see that the work is done.
 */
#include "board/driver/VersionRecordProvider.h"

#include <memory>

#include "boot/screen/PlatformVersionRecord.h"

namespace vexo::board {
namespace {

// The array has 15 bytes with its terminator, so 14 characters are compared; a version text of
// another length does not compile.
static_assert(sizeof(kBoardVersionRecord) - 1 == kVersionRecordSize);

struct VersionRecordProvider {
  PlatformRecordProtocol protocol{};
  // Null makes InstallProtocolInterface create a new handle and store it here.
  EFI_HANDLE handle = nullptr;
};

// The caller gets the address of the constant itself, so it must neither change nor free the
// record; Length does not count the terminator.
EFI_STATUS EFIAPI GetRecord(UINTN RecordId, VOID **Record, UINT8 *Length) {
  if (Record == nullptr || Length == nullptr) return EFI_INVALID_PARAMETER;
  if (RecordId != kVersionRecordId) return EFI_NOT_FOUND;
  *Record = const_cast<char *>(kBoardVersionRecord);
  *Length = kVersionRecordSize;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallVersionRecordProvider(host::Platform &platform) {
  if (platform.Find<VersionRecordProvider>() != nullptr) return EFI_SUCCESS;
  VersionRecordProvider &provider = platform.Attach(std::make_unique<VersionRecordProvider>());
  provider.protocol.GetRecord = GetRecord;
  EFI_GUID guid = PLATFORM_RECORD_PROTOCOL_GUID;
  return platform.BootServices()->InstallProtocolInterface(&provider.handle, &guid, EFI_NATIVE_INTERFACE,
                                                           &provider.protocol);
}

}  // namespace vexo::board
