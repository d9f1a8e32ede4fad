/*
 * Rebuilds the global forms state from byte vectors: it seeds the root form-set record, copies in
 * every package, parses them in order and joins the result. The caller's table pointer and the
 * address lookup both refer to that state, so a new run invalidates what an earlier one returned.
 */
#include "engine/forms/FormTablesForTools.h"

#include "engine/forms/FormSetParser.h"

namespace vexo {

EFI_STATUS ParseFormPackagesForTools(const std::vector<std::vector<UINT8>> &FormPackages,
                                     const std::vector<EFI_GUID> &StaticFormSets,
                                     const EFI_GUID &RootFormSetGuid, const TableBuilders **Tables) {
  if (Tables == nullptr || StaticFormSets.size() != FormPackages.size()) return EFI_INVALID_PARAMETER;
  ResetFormsState();
  // Form-set record 0 is the synthesised root form set; every compiled form set is precompiled.
  gForms.Builders.FormSets.push_back({RootFormSetGuid, 0, 0});
  gForms.StaticPageFormSets = StaticFormSets;
  gForms.HiiHandles.resize(FormPackages.size());
  for (UINTN i = 0; i < FormPackages.size(); ++i) {
    gForms.HiiHandles[i].FormPackage = FormPackages[i];
    // Handles count from 1, so package 0 gets handle 1.
    gForms.HiiHandles[i].HiiHandle = i + 1;
  }
  for (HiiHandleRecord &record : gForms.HiiHandles) {
    const EFI_STATUS status = ParseFormSet(record);
    // The first failure ends the run before the join and leaves *Tables unwritten.
    if (EFI_ERROR(status)) return status;
  }
  const EFI_STATUS status = JoinBuilderTables();
  if (EFI_ERROR(status)) return status;
  *Tables = &gForms.Builders;
  return EFI_SUCCESS;
}

const UINT8 *ParsedPackageBaseOf(UINT64 P) {
  for (const HiiHandleRecord &record : gForms.HiiHandles) {
    const UINT64 begin = (UINT64)(UINTN)record.FormPackage.data();
    if (P >= begin && P < begin + record.FormPackage.size()) return record.FormPackage.data();
  }
  return nullptr;
}

}  // namespace vexo
