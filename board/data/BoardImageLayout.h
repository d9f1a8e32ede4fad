// Where the board image keeps the data of its own drivers: the RAW sections of each driver's
// file, by instance.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::board {

// The front end's file: PE32, freeform SetupData, then this RAW section.
inline constexpr UINTN kFrontEndPackageListSection = 0;

// The board setup driver's file: PE32, then these RAW sections.
inline constexpr UINTN kVariablePackageListSection = 0;
inline constexpr UINTN kMainPackageListSection = 1;
inline constexpr UINTN kStdDefaultsSection = 2;
inline constexpr UINTN kMfgDefaultsSection = 3;
// DER X.509 certificate of the build's db signing key: the board's "dbDefault".
inline constexpr UINTN kDbCertificateSection = 4;

// GUID given to the synthesised root form set of the setup data.
inline constexpr EFI_GUID kRootFormSetGuid = {0x2c7a9e13, 0x48f0, 0x4b6d, {0x93, 0x5e, 0x1a, 0x04, 0xd2, 0x6b, 0x7f, 0x88}};

// The driver's own string ids run from 1 to this one.
inline constexpr UINT16 kLastDriverStringId = 680;

}  // namespace vexo::board
