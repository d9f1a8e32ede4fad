/*
 * Installs the board's services one by one in a fixed order and returns the first error, which
 * skips the remaining steps. Nothing is rolled back, so services installed before a failure stay
 * on the platform.
 */
#include "board/driver/BoardPlatformServices.h"

#include "acpi/AcpiTables.h"
#include "board/devices/DemoBoardHardware.h"
#include "board/driver/BadgeProvider.h"
#include "board/driver/SecureBootVariables.h"
#include "board/driver/VersionRecordProvider.h"
#include "platform/host/board/ResetRequestDriver.h"
#include "resource/ResourcePackageReader.h"

namespace vexo::board {

EFI_STATUS InstallBoardPlatformServices(host::Platform &platform, std::span<const UINT8> dbCertificate) {
  EFI_STATUS status = host::InstallAcpiTableProtocol(platform);
  if (EFI_ERROR(status)) return status;
  status = InstallBadgeProvider(platform);
  if (EFI_ERROR(status)) return status;
  status = InstallVersionRecordProvider(platform);
  if (EFI_ERROR(status)) return status;
  status = host::InstallResourcePackageReader(platform);
  if (EFI_ERROR(status)) return status;
  status = InstallDemoBoardHardware(platform);
  if (EFI_ERROR(status)) return status;
  // Unarmed: a test or vexo-sim arms it to ask for a reset at console-ready.
  status = platform.Attach(std::make_unique<host::ResetRequestDriver>()).Install(platform.BootServices());
  if (EFI_ERROR(status)) return status;
  // InstallBoardImage passes a local buffer that is gone once it returns, so the certificate's
  // bytes must not be kept by reference.
  return ProvisionSecureBootVariables(platform, dbCertificate);
}

}  // namespace vexo::board
