// Reading the Secure Boot signature databases ("db", "dbx"): the EFI_SIGNATURE_LIST walk,
// bounded by the variable's size.
#pragma once

#include <uefi/Uefi.h>

#include <span>
#include <vector>

namespace vexo::host {

// The signature data (without the owner GUID) of every signature of Type in Database.
// False when a list is shorter than its header or runs past the data: a damaged database
// that the caller must not read as empty.
bool SignaturesOfType(std::span<const UINT8> database, const EFI_GUID &type, std::vector<std::span<const UINT8>> *out);

}  // namespace vexo::host
