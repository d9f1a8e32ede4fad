// The Boot tab: timeout, logo, fast boot, the class order and the CSM policies.
#include "board/data/FormIds.h"
#include "board/forms/FormWriter.h"

namespace vexo::board {

// Writes two sibling forms: the Boot form is closed before the CSM form opens, and the submenu
// joins them by form id. Every opener needs its own End, innermost first.
void WriteBootForms(FormWriter &w) {
  using namespace setup;
  fwbuild::IfrBuilder &ifr = w.Ifr();
  ifr.Form(kFormBoot, kStrBoot);
  w.Numeric(kTimeout, kStrTimeout, 0, 0xFFFF, 1);
  w.OneOf(kQuietBoot, kStrQuietBoot, {{kStrDisabled, 0}, {kStrEnabled, 1}, {kStrAuto, 2}});
  w.EnabledDisabled(FastBoot, kStrFastBoot);
  // A condition names a question by its prompt string id, which Question also uses as the question
  // id. With Fast Boot at 0 the power-loss choice is hidden.
  ifr.SuppressIf().EqIdVal(kStrFastBoot, 0);
  w.OneOf(NextBootAfterPowerLoss, kStrNextBootAfterPowerLoss, {{kStrNormalBoot, 0}, {kStrFastBootMode, 1}});
  ifr.End();
  w.OneOf(NumLockState, kStrNumLock, {{kStrOff, 0}, {kStrOn, 1}});
  ifr.OrderedList(w.Question(BootClassOrder, kStrBootClassOrder), 4);
  ifr.OneOfOption(kStrHdd, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1);
  ifr.OneOfOption(kStrCdDvd, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2);
  ifr.OneOfOption(kStrUsb, 0, EFI_IFR_TYPE_NUM_SIZE_8, 3);
  ifr.OneOfOption(kStrNetwork, 0, EFI_IFR_TYPE_NUM_SIZE_8, 4);
  // The list's value is an array of bytes, so its defaults are buffers, not the single number that
  // Defaults writes. {1, 2, 3, 4} puts hard disk first, then CD/DVD, USB and network.
  ifr.DefaultBuffer(EFI_HII_DEFAULT_CLASS_STANDARD, {1, 2, 3, 4});
  ifr.DefaultBuffer(EFI_HII_DEFAULT_CLASS_MANUFACTURING, {1, 2, 3, 4});
  ifr.End();
  w.OneOf(SetupMode, kStrSetupMode, {{kStrAdvancedMode, 0}, {kStrGlimMode, 1}});
  // Here 0 means enabled, the reverse of EnabledDisabled, so that helper would swap the meanings.
  w.OneOf(PageAnimation, kStrPageAnimation, {{kStrEnabled, 0}, {kStrDisabled, 1}});
  w.Submenu(kStrCsmConfig, kFormCsm);
  ifr.End();

  ifr.Form(kFormCsm, kStrCsmConfig);
  w.OneOf(CsmChoice, kStrCsm, {{kStrAuto, 0}, {kStrEnabled, 1}, {kStrDisabled, 2}});
  // The policies apply only while the user chose the CSM outright.
  ifr.GrayOutIf().EqIdVal(kStrCsm, 1).Not();
  w.OneOf(BootDeviceControl, kStrBootDeviceControl, {{kStrUefiAndLegacy, 0}, {kStrLegacyOnly, 1}, {kStrUefiOnly, 2}});
  // Each policy has its own numbers for the same text: Ignore is 5 here but 6 for storage, where 5
  // is UEFI first.
  w.OneOf(NetworkBootPolicy, kStrNetworkBootPolicy, {{kStrLegacyOnly, 0}, {kStrIgnore, 5}, {kStrUefiFirst, 6}});
  w.OneOf(StorageBootPolicy, kStrStorageBootPolicy, {{kStrLegacyOnly, 0}, {kStrUefiFirst, 5}, {kStrIgnore, 6}});
  w.OneOf(ExpansionBootPolicy, kStrExpansionBootPolicy, {{kStrLegacyOnly, 0}, {kStrUefiFirst, 2}});
  w.OneOf(VideoBootPolicy, kStrVideoBootPolicy, {{kStrLegacyOnly, 0}, {kStrUefiFirst, 5}});
  ifr.End();
  ifr.End();
}

}  // namespace vexo::board
