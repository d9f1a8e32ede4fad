// What the forms model needs from the variable cache and the HII strings, which other engine
// modules provide. Tests give values directly through their own implementation.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include <string>

namespace vexo {

class FormsServices {
 public:
  virtual ~FormsServices() = default;
  // Bytes of the working copy at (variable index, offset, width).
  virtual EFI_STATUS ReadCachedValue(UINT32 VariableIndex, UINT32 Offset, UINT32 Width, VOID *Value) = 0;
  virtual EFI_STATUS WriteCachedValue(UINT32 VariableIndex, UINT32 Offset, UINT32 Width, const VOID *Value) = 0;
  // Text of a string of a package list in the current language; false when it has none.
  virtual bool GetString(UINT64 HiiHandle, EFI_STRING_ID Id, std::u16string *Text) = 0;
  // A new string in every language; 0 when it cannot be made.
  virtual EFI_STRING_ID NewString(UINT64 HiiHandle, const std::u16string &Text) = 0;
  // An error the parser cannot recover from (the post-manager's timed box in the driver).
  virtual VOID ShowUnrecoverableError(const CHAR16 *Text) {}
  // Device-path text of the driver of a package list; false when it has none.
  virtual bool GetPackageListDevicePathText(UINT64 HiiHandle, std::u16string *Text) { return false; }
  // Shows a no-submit check's box ("Submit error" and the check's text); false when there is no
  // post manager to show it, and the check is passed over.
  virtual bool ShowNoSubmitBox(UINT64 HiiHandle, EFI_STRING_ID Error) { return false; }
};

}  // namespace vexo
