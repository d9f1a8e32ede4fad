// The merge of the setup data's precompiled tables with the live HII database into the run-time
// engine tables, and the lookups it shares with the dynamic pages and Form Browser 2.
#pragma once

#include <uefi/Hii.h>

#include <vector>

#include "engine/forms/FormsState.h"

namespace vexo {

inline constexpr EFI_GUID kDynamicPageCountGuid = {
    0xb63bf800, 0xf267, 0x4f55, {0x92, 0x17, 0xe9, 0x7f, 0xb3, 0xb6, 0x98, 0x46}};
inline constexpr const CHAR16 *kDynamicPageCountName = u"DynamicPageCount";

// Root package: 4-byte package header and a 23-byte FORM_SET, then 15-byte REFs.
inline constexpr UINTN kRootPackageHeadSize = 27;
inline constexpr UINTN kRootRefSize = 15;
inline constexpr UINTN kExtraRootRefCount = 9;

// Builds the run-time tables from the setup data and every package list with forms.
// EFI_OUT_OF_RESOURCES when a table cannot be allocated.
EFI_STATUS MergeHiiDatabase();
// One debug line of what the merge made: pages, those from other drivers, controls, variables.
VOID ReportMergedTables();
// Releases the merged tables and returns to the tables of the setup data alone.
VOID ReleaseMergedTables();

// Frees the run-time tables and records and points the working tables back at the setup data.
VOID ResetEngineTables();

// The package lists to merge: Form Browser 2's when it runs, else every one in the database.
EFI_STATUS ListPackageListHandles(std::vector<UINT64> *Handles);

// A copy of the first forms package of the package list when it starts with a FORM_SET.
bool FindFormPackage(UINT64 Handle, std::vector<UINT8> *Package);

// Class and subclass from the FORM_SET's GUID opcodes, read until the form set's scope closes.
VOID ReadFormSetClassExtension(HiiHandleRecord &Record);

// The GUID of the record's FORM_SET; false when its package has none.
bool FormSetGuidOfRecord(const HiiHandleRecord &Record, EFI_GUID *Guid);

// The first record other than the root whose form set matches and holds that form; -1 if none.
INTN FindHiiHandleIndex(const EFI_GUID &Guid, UINT16 Class, UINT16 SubClass, UINT16 FormId);

// The page of that form set and form among the pages with a live package list.
EFI_STATUS FindPageByGuidAndForm(const EFI_GUID &Guid, UINT16 FormId, UINT16 *PageId);

// True for a page whose package list is present and not dropped.
bool IsLivePage(const SetupPage *Page);

// Sets the destination of cross-reference controls (REF with a target) of every page.
VOID ResolveCrossReferences();

// The page a REF control leads to. The page takes the REF's page as its parent, so a form that
// several pages lead to returns to the one the user came from (top-level pages keep theirs).
// EFI_INVALID_PARAMETER for a control that is no REF, EFI_NOT_FOUND when its page is gone.
EFI_STATUS FollowReference(const SetupControl *Ref, UINT16 *PageId);

// Writes "DynamicPageCount".
EFI_STATUS WriteDynamicPageCount(UINT64 Count);
UINT64 ReadDynamicPageCount();

}  // namespace vexo
