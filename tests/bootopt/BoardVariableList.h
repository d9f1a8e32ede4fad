// The board's variable list as the driver has it: a setup-data blob whose list holds the
// board's variables in their index order, made the engine's setup data and tables. The blob
// must live as long as the engine uses it.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/data/BoardVariables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/SetupDataLoader.h"
#include "lib/Utf16.h"
#include "fwbuild/setupdata/SetupDataWriter.h"

namespace vexo::test {

inline std::vector<UINT8> BoardVariableSetupData() {
  fwbuild::SetupDataInput input;
  for (UINTN i = 0; i < board::kBoardVariables.size(); ++i) {
    const board::BoardVariable &v = board::kBoardVariables[i];
    SetupVariable record{};
    record.VariableGuid = v.guid;
    const std::u16string name = Utf8ToUtf16(v.name);
    std::memcpy(record.Name, name.data(), std::min<UINTN>(name.size(), kSetupVariableNameChars - 1) * sizeof(CHAR16));
    record.Attributes = board::kNvBsRt;
    record.VarStoreId = board::VarStoreIdOf((UINT16)i);
    record.VariableFlags = v.access == board::VarAccess::Uefi ? kVariableEfiVarStore : 0;
    record.Size = v.size;
    input.Variables.push_back(record);
  }
  return fwbuild::WriteSetupData(input);
}

// Makes Blob the engine's setup data, the way the driver's entry parses it.
inline bool InstallSetupData(std::vector<UINT8> &Blob) {
  gForms.SetupData = Blob.data();
  gForms.SetupDataSize = Blob.size();
  return ParseSetupDataBlob(Blob.data(), Blob.size());
}

}  // namespace vexo::test
