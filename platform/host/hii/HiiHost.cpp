/*
 * Builds the protocol tables of the HII host and publishes them together on one handle. Each table
 * is stored beside a pointer to its host, from which the static protocol functions get back to the
 * object. InstallHii hands a new host to the platform and then installs it; the pool helpers make
 * the copies that protocol calls return to their callers.
 */
#include "hii/HiiHost.h"

#include <cstring>

#include "Platform.h"

namespace vexo::host {

HiiHost *HiiHost::current_ = nullptr;

HiiHost::HiiHost(EFI_SYSTEM_TABLE *systemTable) : st_(systemTable) {
  database_ = {{NewPackageList, RemovePackageList, UpdatePackageList, ListPackageLists, ExportPackageLists,
                RegisterPackageNotify, UnregisterPackageNotify, FindKeyboardLayouts, GetKeyboardLayout,
                SetKeyboardLayout, GetPackageListHandle},
               this};
  string_ = {{NewString, GetString, SetString, GetLanguages, GetSecondaryLanguages}, this};
  font_ = {{StringToImage, StringIdToImage, GetGlyph, GetFontInfo}, this};
  image_ = {{NewImage, GetImage, SetImage, DrawImage, DrawImageId}, this};
  routing_ = {{ExtractConfig, ExportConfig, RouteConfig, BlockToConfig, ConfigToBlock, GetAltConfig}, this};
  // Static because the collation tables keep pointers to these strings after the constructor
  // returns.
  static CHAR8 languages2[] = "en;en-US";
  static CHAR8 languages1[] = "eng";
  collation2_ = {{StriColl, MetaiMatch, StrLwr, StrUpr, FatToStr, StrToFat, languages2}, this};
  collation1_ = {{StriColl, MetaiMatch, StrLwr, StrUpr, FatToStr, StrToFat, languages1}, this};
  toText_ = {{NodeToText, PathToText}, this};
  current_ = this;
}

HiiHost::~HiiHost() {
  // A newer host may have taken over current_, so only the host it still names clears it.
  if (current_ == this) current_ = nullptr;
}

EFI_STATUS HiiHost::Install() {
  EFI_GUID db = EFI_HII_DATABASE_PROTOCOL_GUID, str = EFI_HII_STRING_PROTOCOL_GUID,
           font = EFI_HII_FONT_PROTOCOL_GUID, img = EFI_HII_IMAGE_PROTOCOL_GUID,
           route = EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, uc2 = EFI_UNICODE_COLLATION_PROTOCOL2_GUID,
           uc1 = EFI_UNICODE_COLLATION_PROTOCOL_GUID, text = EFI_DEVICE_PATH_TO_TEXT_PROTOCOL_GUID;
  // handle_ starts out null, which asks for a new handle. The null at the end closes the argument
  // list.
  return st_->BootServices->InstallMultipleProtocolInterfaces(
      &handle_, &db, &database_.protocol, &str, &string_.protocol, &font, &font_.protocol, &img, &image_.protocol,
      &route, &routing_.protocol, &uc2, &collation2_.protocol, &uc1, &collation1_.protocol, &text,
      &toText_.protocol, nullptr);
}

EFI_STATUS HiiHost::PoolCopy(const void *data, UINTN size, VOID **out) {
  VOID *p = nullptr;
  // Empty data still gets one byte, so success yields a real block to free. On failure out is left
  // untouched.
  EFI_STATUS status = st_->BootServices->AllocatePool(EfiBootServicesData, size ? size : 1, &p);
  if (EFI_ERROR(status)) return status;
  if (size) std::memcpy(p, data, size);
  *out = p;
  return EFI_SUCCESS;
}

EFI_STATUS HiiHost::PoolString(const std::u16string &text, EFI_STRING *out) {
  VOID *p = nullptr;
  // The terminator is copied too: "ab" takes 6 bytes.
  EFI_STATUS status = PoolCopy(text.c_str(), (text.size() + 1) * sizeof(CHAR16), &p);
  if (!EFI_ERROR(status)) *out = static_cast<EFI_STRING>(p);
  return status;
}

void HiiHost::FreePool(VOID *p) {
  if (p) st_->BootServices->FreePool(p);
}

EFI_STATUS InstallHii(Platform &platform) {
  // The platform takes ownership before Install runs, so the host stays attached even if
  // installing fails.
  HiiHost &hii = platform.Attach(std::make_unique<HiiHost>(platform.SystemTable()));
  return hii.Install();
}

}  // namespace vexo::host
