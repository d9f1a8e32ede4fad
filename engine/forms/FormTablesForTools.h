// The one door the firmware build tools use into the forms parser: the SetupData blob a board
// ships is made by running the driver's own parser over the board's form packages, so the two
// can never disagree about a record.
#pragma once

#include <vector>

#include "engine/forms/FormsState.h"

namespace vexo {

// Parses FormPackages (headers included) as precompiled form sets under a synthesised root form
// set and joins the builder tables. StaticFormSets holds each package's form-set GUID in order.
// The tables stay in the engine state until the next call; *Tables points at them.
EFI_STATUS ParseFormPackagesForTools(const std::vector<std::vector<UINT8>> &FormPackages,
                                     const std::vector<EFI_GUID> &StaticFormSets,
                                     const EFI_GUID &RootFormSetGuid, const TableBuilders **Tables);

// Start of the parsed package copy that holds address P, or NULL.
const UINT8 *ParsedPackageBaseOf(UINT64 P);

}  // namespace vexo
