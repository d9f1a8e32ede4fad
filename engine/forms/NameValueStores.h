// The name/value variables of the working tables as (package list, varstore id) pairs, read
// once so that a walk over every question finds a question's storage kind without scanning the
// variable list per question. Made for one walk and dropped after it: it does not follow the
// list when a merge or a package list changes it.
#pragma once

#include <uefi/Uefi.h>

#include <utility>
#include <vector>

namespace vexo {

struct SetupVariable;

// True for a variable record of name/value storage.
bool IsNameValueVariable(const SetupVariable &Variable);

class NameValueStores {
 public:
  // Reads the working tables' variable list; EFI_OUT_OF_RESOURCES when the pairs cannot be held.
  EFI_STATUS Read();
  bool Holds(UINT64 HiiHandle, UINT16 VarStoreId) const;

 private:
  std::vector<std::pair<UINT64, UINT16>> stores_;  // sorted
};

}  // namespace vexo
