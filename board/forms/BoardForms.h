// The board's forms as HII data: the form packages, their string packages in the nine
// languages, and the package lists the board's setup driver publishes.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

namespace vexo::board {

using Bytes = std::vector<UINT8>;

// A form set without forms under the "Setup" GUID that declares every board variable in
// variable-index order. Parsed first, it makes "Setup" variable index 0 and fixes the
// positions the engine gives meanings to.
Bytes BuildVariableFormPackage();
// The main form set with its forms.
Bytes BuildMainFormPackage();
// Both form packages, in the order the setup data is built from them.
std::vector<Bytes> BoardFormPackages();
// One string package per setup language.
std::vector<Bytes> BoardFormStringPackages();
// The package lists to publish: each form package with the string packages.
std::vector<Bytes> BoardPackageLists();

}  // namespace vexo::board
