/*
 * Builds the form and string packages of two form sets. The variable form set declares the stores
 * of all board variables and has no forms; the main one declares those its questions use, then
 * passes one builder through the Write functions. Each form package goes into a package list of
 * its own together with the same string packages. Forms refer to texts by fixed ids, so the string
 * builder has to end up with exactly the ids of the table.
 */
#include "board/forms/BoardForms.h"

#include <algorithm>

#include "board/data/BoardVariables.h"
#include "board/forms/FormWriter.h"
#include "lib/Utf16.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/hii/StringPackageBuilder.h"

namespace vexo::board {
namespace {

// The store id comes from the table index, so a variable has the same id in both form sets. Buffer
// stores are served by the driver's Config Access, the others by the variable services.
void DeclareVariable(fwbuild::IfrBuilder &ifr, UINT16 index) {
  const BoardVariable &v = kBoardVariables[index];
  if (v.access == VarAccess::Buffer) {
    ifr.VarStore(v.guid, VarStoreIdOf(index), v.size, v.name);
  } else {
    ifr.VarStoreEfi(v.guid, VarStoreIdOf(index), kNvBsRt, v.size, v.name);
  }
}

void DeclareDefaultStores(fwbuild::IfrBuilder &ifr) {
  ifr.DefaultStore(kStrLoadDefaults, EFI_HII_DEFAULT_CLASS_STANDARD);
  ifr.DefaultStore(kStrEmpty, EFI_HII_DEFAULT_CLASS_MANUFACTURING);
}

// Package-list GUID of a form set: its own GUID.
const EFI_GUID kVariableFormSet = kSetupVariableGuid;

}  // namespace

Bytes BuildVariableFormPackage() {
  fwbuild::IfrBuilder ifr;
  ifr.FormSet(kVariableFormSet, kStrFormSetTitle, kStrFormSetHelp);
  DeclareDefaultStores(ifr);
  for (UINT16 i = 0; i < kBoardVariables.size(); ++i) DeclareVariable(ifr, i);
  return ifr.FormPackage();
}

Bytes BuildMainFormPackage() {
  fwbuild::IfrBuilder ifr;
  ifr.FormSet(kMainFormSetGuid, kStrFormSetTitle, kStrFormSetHelp);
  DeclareDefaultStores(ifr);
  // The questions' variables: "Setup" and those the engine reaches through Get/SetVariable.
  for (UINT16 i = 0; i < kBoardVariables.size(); ++i) {
    // Buffer variables other than "Setup" are not declared here, so a main form question on one of
    // them would need this condition widened.
    if (i == kSetupIndex || kBoardVariables[i].access == VarAccess::Uefi) DeclareVariable(ifr, i);
  }
  // The stores come before the forms because the questions refer to them by id.
  FormWriter w(ifr);
  WriteRootForms(w);
  WriteMainForm(w);
  WriteTweakerForms(w);
  WriteAdvancedForms(w);
  WriteMonitorForm(w);
  WriteBootForms(w);
  WriteSecurityForm(w);
  WriteExitForm(w);
  return ifr.FormPackage();
}

std::vector<Bytes> BoardFormPackages() { return {BuildVariableFormPackage(), BuildMainFormPackage()}; }

std::vector<Bytes> BoardFormStringPackages() {
  fwbuild::StringPackageBuilder strings;
  // A copy is sorted, since the builder gives out ids in rising order while the table may list
  // them in any order.
  std::vector<FormString> table(FormStrings().begin(), FormStrings().end());
  std::sort(table.begin(), table.end(), [](const FormString &a, const FormString &b) { return a.id < b.id; });
  const std::vector<std::string> &languages = strings.Languages();
  for (const FormString &s : table) {
    if (s.id <= strings.NextId() - 1) continue;  // a duplicate id keeps its first text
    // Fills gaps so that the next string gets its fixed id: with a next id of 5 and a table id of
    // 8, the ids through 7 are reserved and AddPrimary gives 8.
    strings.ReserveThrough((EFI_STRING_ID)(s.id - 1));
    const EFI_STRING_ID id = strings.AddPrimary(Utf8ToUtf16(s.text[0]));
    // Starts at 1 because text 0 was added as the primary one; a null entry leaves the string
    // without a text in that language.
    for (UINTN l = 1; l < languages.size() && l < 9; ++l) {
      if (s.text[l] != nullptr) strings.Set(id, languages[l], Utf8ToUtf16(s.text[l]));
    }
  }
  return strings.Packages();
}

std::vector<Bytes> BoardPackageLists() {
  // One set of string packages can serve both lists, because string ids are resolved within the
  // list that holds them.
  const std::vector<Bytes> strings = BoardFormStringPackages();
  return {fwbuild::PackageListBuilder(kVariableFormSet).Add(BuildVariableFormPackage()).Add(strings).Build(),
          fwbuild::PackageListBuilder(kMainFormSetGuid).Add(BuildMainFormPackage()).Add(strings).Build()};
}

}  // namespace vexo::board
