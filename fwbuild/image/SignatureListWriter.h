// Writer of EFI_SIGNATURE_LIST records, the contents of the Secure Boot databases (PK, KEK,
// db, dbx): a header, then the signatures, each an owner GUID and data of one size.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <uefi/Guid.h>

#include <optional>

namespace vexo::fwbuild {

// One list of Type holding each of Signatures (no signature header); nothing when there are
// none or their sizes differ.
std::optional<Bytes> BuildSignatureList(const EFI_GUID &type, const EFI_GUID &owner, std::span<const ByteSpan> signatures);

}  // namespace vexo::fwbuild
