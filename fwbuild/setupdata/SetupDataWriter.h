// Writes the SetupData blob: header, TitleRecord, PageList, control data, VariableList,
// FormPackageSizeTable, ActionVariableList and FormSetGuidList, from explicit records or from
// form packages run through the driver's own form-set parser. That is by design (the blob and the
// parser can never disagree); engine/forms/FormTablesForTools.h is the only door it uses.
#pragma once

#include <array>
#include <vector>

#include "engine/forms/SetupDataFormat.h"

namespace vexo::fwbuild {

struct SetupDataInput {
  EFI_GUID RootFormSetGuid{};
  std::array<UINT16, 3> TitleStringIds{};
  // Page 0 is the RootPage. Each page is its head followed by u32 offsets into ControlData.
  std::vector<std::vector<UINT8>> Pages;
  std::vector<UINT8> ControlData;  // stored-form control records on 8-byte boundaries
  std::vector<SetupVariable> Variables;
  std::vector<FormSetRecord> FormSets;
  std::vector<UINT32> FormPackageSizes;  // entry k - 1 belongs to form-set record k
  std::vector<ActionVariableEntry> ActionVariables;
};

// Appends a control record (head, value A, value B, default-store entries, each value of
// Head.ValueWidth bytes) and returns its offset in the control data.
UINT32 AppendControl(SetupDataInput &Input, const SetupControl &Head, const std::vector<UINT8> &Manufacturing,
                     const std::vector<UINT8> &Standard,
                     const std::vector<std::pair<UINT16, std::vector<UINT8>>> &DefaultStores = {});
// Appends a page (head and the control offsets; the head's count is set from them).
VOID AppendPage(SetupDataInput &Input, SetupPage Head, const std::vector<UINT32> &ControlOffsets);

std::vector<UINT8> WriteSetupData(const SetupDataInput &Input);
// The data of the freeform section: the sub-type GUID followed by the blob.
std::vector<UINT8> WriteSetupDataSectionData(const SetupDataInput &Input);

// Parses every form package (header included) with the driver's parser and turns the tables
// into stored form: handles 0, question opcodes as offsets into their packages, condition
// chains as offsets from the question opcode. Leaves the parsed tables in the engine state.
EFI_STATUS BuildSetupDataFromForms(const std::vector<std::vector<UINT8>> &FormPackages,
                                   const EFI_GUID &RootFormSetGuid, SetupDataInput *Input);

// Offset of the REF opcode of root entry K in the synthesised root form package.
constexpr UINT32 RootEntryOpcodeOffset(UINT32 K) { return 27 + 15 * K; }

}  // namespace vexo::fwbuild
