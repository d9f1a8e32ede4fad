// The host HII: database, strings, the Unifont system font, images, config routing, Unicode
// collation and device-path text, installed through the system table as firmware would.
// Package lists keep the bytes they were registered with; string and image packages are
// re-encoded only after a string or image in them changed.
#pragma once

#include <uefi/DevicePathToText.h>
#include <uefi/Hii.h>
#include <uefi/UnicodeCollation.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fwbuild/hii/StringPackage.h"

namespace vexo::host {

class Platform;

// Attaches a HiiHost to the platform and installs its protocols on a new handle.
EFI_STATUS InstallHii(Platform &platform);

class HiiHost {
 public:
  explicit HiiHost(EFI_SYSTEM_TABLE *systemTable);
  ~HiiHost();
  HiiHost(const HiiHost &) = delete;
  HiiHost &operator=(const HiiHost &) = delete;

  EFI_STATUS Install();
  EFI_HANDLE Handle() const { return handle_; }

  EFI_HII_DATABASE_PROTOCOL *Database() { return &database_.protocol; }
  EFI_HII_STRING_PROTOCOL *Strings() { return &string_.protocol; }
  EFI_HII_FONT_PROTOCOL *Font() { return &font_.protocol; }
  EFI_HII_IMAGE_PROTOCOL *Image() { return &image_.protocol; }
  EFI_HII_CONFIG_ROUTING_PROTOCOL *Routing() { return &routing_.protocol; }
  EFI_UNICODE_COLLATION_PROTOCOL *Collation2() { return &collation2_.protocol; }
  EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *DevicePathToText() { return &toText_.protocol; }

  // ---- Package store (HiiDatabase.cpp) ----
  struct ImageEntry {
    UINT32 flags = 0;
    UINT16 width = 0;
    UINT16 height = 0;
    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels;
    bool present = false;
  };
  struct VarStoreRef {
    EFI_GUID guid;
    std::u16string name;
    bool nameValue;
  };
  struct Package {
    UINT8 type = 0;
    std::vector<UINT8> raw;                    // as registered (or re-encoded)
    // A string package: its header and id count, read when it is added; its strings are read
    // from raw on first use (StringTable).
    std::optional<hii::StringPackage> strings;
    bool stringsRead = false;
    bool dirty = false;                        // raw must be re-encoded before use
    std::vector<VarStoreRef> varStores;        // a forms package's varstores, read when it is added
  };
  // The varstores a form package declares (HiiConfigRouting.cpp).
  static void CollectVarStores(const std::vector<UINT8> &pkg, std::vector<VarStoreRef> *out);
  struct PackageList {
    EFI_HII_HANDLE handle = nullptr;
    EFI_GUID guid{};
    EFI_HANDLE driver = nullptr;
    std::vector<Package> packages;
    std::vector<ImageEntry> images;  // decoded image package, index = id - 1
    bool imagesDecoded = false;
  };
  PackageList *FindList(EFI_HII_HANDLE handle);
  // The string table of a string package, its strings read from raw the first time.
  static hii::StringPackage &StringTable(Package &package);
  // Raw bytes of a package, re-encoded first when it changed.
  const std::vector<UINT8> &PackageBytes(Package &package);
  void Notify(UINT8 type, const EFI_GUID *guid, const Package &package, EFI_HII_HANDLE handle,
              EFI_HII_DATABASE_NOTIFY_TYPE kind);

  // The system font cell and its glyph lookup (HiiFont.cpp).
  static constexpr UINTN kCellHeight = EFI_GLYPH_HEIGHT;
  static constexpr UINTN kBaseline = 16;  // Unifont rows start 2 rows below the cell top

 private:
  template <class T>
  struct Block {
    T protocol;
    HiiHost *owner;
  };
  template <class T>
  static HiiHost *Owner(const T *protocol) {
    return protocol ? reinterpret_cast<const Block<T> *>(protocol)->owner : nullptr;
  }

  struct NotifyEntry {
    UINT8 type;
    EFI_GUID guid;
    EFI_HII_DATABASE_NOTIFY fn;
    EFI_HII_DATABASE_NOTIFY_TYPE kind;
    UINTN id;
  };
  // A view of one EFI_HII_KEYBOARD_LAYOUT (descriptors and descriptions included) inside a
  // registered keyboard package.
  struct KeyboardLayout {
    EFI_GUID guid;
    const UINT8 *bytes;
    UINT16 length;
  };

  // ---- Database ----
  static EFI_STATUS EFIAPI NewPackageList(CONST EFI_HII_DATABASE_PROTOCOL *This,
                                          CONST EFI_HII_PACKAGE_LIST_HEADER *PackageList, EFI_HANDLE DriverHandle,
                                          EFI_HII_HANDLE *Handle);
  static EFI_STATUS EFIAPI RemovePackageList(CONST EFI_HII_DATABASE_PROTOCOL *This, EFI_HII_HANDLE Handle);
  static EFI_STATUS EFIAPI UpdatePackageList(CONST EFI_HII_DATABASE_PROTOCOL *This, EFI_HII_HANDLE Handle,
                                             CONST EFI_HII_PACKAGE_LIST_HEADER *PackageList);
  static EFI_STATUS EFIAPI ListPackageLists(CONST EFI_HII_DATABASE_PROTOCOL *This, UINT8 PackageType,
                                            CONST EFI_GUID *PackageGuid, UINTN *HandleBufferLength,
                                            EFI_HII_HANDLE *Handle);
  static EFI_STATUS EFIAPI ExportPackageLists(CONST EFI_HII_DATABASE_PROTOCOL *This, EFI_HII_HANDLE Handle,
                                              UINTN *BufferSize, EFI_HII_PACKAGE_LIST_HEADER *Buffer);
  static EFI_STATUS EFIAPI RegisterPackageNotify(CONST EFI_HII_DATABASE_PROTOCOL *This, UINT8 PackageType,
                                                 CONST EFI_GUID *PackageGuid, EFI_HII_DATABASE_NOTIFY PackageNotifyFn,
                                                 EFI_HII_DATABASE_NOTIFY_TYPE NotifyType, EFI_HANDLE *NotifyHandle);
  static EFI_STATUS EFIAPI UnregisterPackageNotify(CONST EFI_HII_DATABASE_PROTOCOL *This,
                                                   EFI_HANDLE NotificationHandle);
  static EFI_STATUS EFIAPI FindKeyboardLayouts(CONST EFI_HII_DATABASE_PROTOCOL *This, UINT16 *KeyGuidBufferLength,
                                               EFI_GUID *KeyGuidBuffer);
  static EFI_STATUS EFIAPI GetKeyboardLayout(CONST EFI_HII_DATABASE_PROTOCOL *This, CONST EFI_GUID *KeyGuid,
                                             UINT16 *KeyboardLayoutLength, EFI_HII_KEYBOARD_LAYOUT *KeyboardLayout);
  static EFI_STATUS EFIAPI SetKeyboardLayout(CONST EFI_HII_DATABASE_PROTOCOL *This, CONST EFI_GUID *KeyGuid);
  static EFI_STATUS EFIAPI GetPackageListHandle(CONST EFI_HII_DATABASE_PROTOCOL *This,
                                                EFI_HII_HANDLE PackageListHandle, EFI_HANDLE *DriverHandle);

  EFI_STATUS ParsePackages(const EFI_HII_PACKAGE_LIST_HEADER *list, std::vector<Package> *out);
  void AddPackages(PackageList &list, std::vector<Package> packages, EFI_HII_DATABASE_NOTIFY_TYPE kind);
  void RemovePackagesOfType(PackageList &list, UINT8 type);
  // The layouts of every keyboard package in the database; a later layout of the same GUID
  // replaces an earlier one.
  std::vector<KeyboardLayout> KeyboardLayouts() const;
  EFI_STATUS AddDevicePathPackage(EFI_HANDLE driver, std::vector<Package> *packages);
  bool Matches(const NotifyEntry &n, UINT8 type, const EFI_GUID *guid) const;

  // ---- Strings (HiiString.cpp) ----
  static EFI_STATUS EFIAPI NewString(CONST EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                     EFI_STRING_ID *StringId, CONST CHAR8 *Language, CONST CHAR16 *LanguageName,
                                     CONST EFI_STRING String, CONST EFI_FONT_INFO *StringFontInfo);
  static EFI_STATUS EFIAPI GetString(CONST EFI_HII_STRING_PROTOCOL *This, CONST CHAR8 *Language,
                                     EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId, EFI_STRING String,
                                     UINTN *StringSize, EFI_FONT_INFO **StringFontInfo);
  static EFI_STATUS EFIAPI SetString(CONST EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                     EFI_STRING_ID StringId, CONST CHAR8 *Language, CONST EFI_STRING String,
                                     CONST EFI_FONT_INFO *StringFontInfo);
  static EFI_STATUS EFIAPI GetLanguages(CONST EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                        CHAR8 *Languages, UINTN *LanguagesSize);
  static EFI_STATUS EFIAPI GetSecondaryLanguages(CONST EFI_HII_STRING_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                                 CONST CHAR8 *PrimaryLanguage, CHAR8 *SecondaryLanguages,
                                                 UINTN *SecondaryLanguagesSize);

 public:
  // Text of a string in one language (exact RFC 4646 match, any case); the status is the one
  // GetString gives (EFI_NOT_FOUND, EFI_INVALID_LANGUAGE).
  EFI_STATUS LookupString(EFI_HII_HANDLE list, EFI_STRING_ID id, const char *language, std::u16string *text);

 private:
  // ---- Font (HiiFont.cpp) ----
  static EFI_STATUS EFIAPI StringToImage(CONST EFI_HII_FONT_PROTOCOL *This, EFI_HII_OUT_FLAGS Flags,
                                         CONST EFI_STRING String, CONST EFI_FONT_DISPLAY_INFO *StringInfo,
                                         EFI_IMAGE_OUTPUT **Blt, UINTN BltX, UINTN BltY,
                                         EFI_HII_ROW_INFO **RowInfoArray, UINTN *RowInfoArraySize,
                                         UINTN *ColumnInfoArray);
  static EFI_STATUS EFIAPI StringIdToImage(CONST EFI_HII_FONT_PROTOCOL *This, EFI_HII_OUT_FLAGS Flags,
                                           EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId, CONST CHAR8 *Language,
                                           CONST EFI_FONT_DISPLAY_INFO *StringInfo, EFI_IMAGE_OUTPUT **Blt,
                                           UINTN BltX, UINTN BltY, EFI_HII_ROW_INFO **RowInfoArray,
                                           UINTN *RowInfoArraySize, UINTN *ColumnInfoArray);
  static EFI_STATUS EFIAPI GetGlyph(CONST EFI_HII_FONT_PROTOCOL *This, CHAR16 Char,
                                    CONST EFI_FONT_DISPLAY_INFO *StringInfo, EFI_IMAGE_OUTPUT **Blt, UINTN *Baseline);
  static EFI_STATUS EFIAPI GetFontInfo(CONST EFI_HII_FONT_PROTOCOL *This, EFI_FONT_HANDLE *FontHandle,
                                       CONST EFI_FONT_DISPLAY_INFO *StringInfoIn,
                                       EFI_FONT_DISPLAY_INFO **StringInfoOut, CONST EFI_STRING String);

  // ---- Image (HiiImage.cpp) ----
  static EFI_STATUS EFIAPI NewImage(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                    EFI_IMAGE_ID *ImageId, CONST EFI_IMAGE_INPUT *Image);
  static EFI_STATUS EFIAPI GetImage(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                    EFI_IMAGE_ID ImageId, EFI_IMAGE_INPUT *Image);
  static EFI_STATUS EFIAPI SetImage(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_HANDLE PackageList,
                                    EFI_IMAGE_ID ImageId, CONST EFI_IMAGE_INPUT *Image);
  static EFI_STATUS EFIAPI DrawImage(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_DRAW_FLAGS Flags,
                                     CONST EFI_IMAGE_INPUT *Image, EFI_IMAGE_OUTPUT **Blt, UINTN BltX, UINTN BltY);
  static EFI_STATUS EFIAPI DrawImageId(CONST EFI_HII_IMAGE_PROTOCOL *This, EFI_HII_DRAW_FLAGS Flags,
                                       EFI_HII_HANDLE PackageList, EFI_IMAGE_ID ImageId, EFI_IMAGE_OUTPUT **Blt,
                                       UINTN BltX, UINTN BltY);
  // Appends the images of one image package; EFI_INVALID_PARAMETER when it is malformed.
  static EFI_STATUS DecodeImagePackage(const std::vector<UINT8> &package, std::vector<ImageEntry> *images);
  void DecodeImages(PackageList &list);
  void EncodeImages(PackageList &list);

  // ---- Config routing (HiiConfigRouting.cpp) ----
  static EFI_STATUS EFIAPI ExtractConfig(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, CONST EFI_STRING Request,
                                         EFI_STRING *Progress, EFI_STRING *Results);
  static EFI_STATUS EFIAPI ExportConfig(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, EFI_STRING *Results);
  static EFI_STATUS EFIAPI RouteConfig(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, CONST EFI_STRING Configuration,
                                       EFI_STRING *Progress);
  static EFI_STATUS EFIAPI BlockToConfig(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, CONST EFI_STRING ConfigRequest,
                                         CONST UINT8 *Block, CONST UINTN BlockSize, EFI_STRING *Config,
                                         EFI_STRING *Progress);
  static EFI_STATUS EFIAPI ConfigToBlock(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, CONST EFI_STRING ConfigResp,
                                         UINT8 *Block, UINTN *BlockSize, EFI_STRING *Progress);
  static EFI_STATUS EFIAPI GetAltConfig(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, CONST EFI_STRING ConfigResp,
                                        CONST EFI_GUID *Guid, CONST EFI_STRING Name,
                                        CONST EFI_DEVICE_PATH_PROTOCOL *DevicePath, CONST UINT16 *AltCfgId,
                                        EFI_STRING *AltCfgResp);

 public:
  // Config Access of the driver whose device path is exactly path; nullptr when none.
  EFI_HII_CONFIG_ACCESS_PROTOCOL *FindConfigAccess(const std::vector<UINT8> &path, EFI_HANDLE *driver);
  // True when a form package of the driver's package lists declares a varstore of guid and
  // name, or when the driver has no form package at all (nothing to check against).
  bool DriverDeclaresVarStore(EFI_HANDLE driver, const EFI_GUID &guid, const std::u16string &name);

  // Pool helpers: strings and blocks the caller frees with FreePool.
  EFI_STATUS PoolString(const std::u16string &text, EFI_STRING *out);
  EFI_STATUS PoolCopy(const void *data, UINTN size, VOID **out);
  void FreePool(VOID *p);

 private:
  // ---- Collation and device-path text (UnicodeCollation.cpp, DevicePathToText.cpp) ----
  static INTN EFIAPI StriColl(EFI_UNICODE_COLLATION_PROTOCOL *This, CHAR16 *Str1, CHAR16 *Str2);
  static BOOLEAN EFIAPI MetaiMatch(EFI_UNICODE_COLLATION_PROTOCOL *This, CHAR16 *String, CHAR16 *Pattern);
  static VOID EFIAPI StrLwr(EFI_UNICODE_COLLATION_PROTOCOL *This, CHAR16 *Str);
  static VOID EFIAPI StrUpr(EFI_UNICODE_COLLATION_PROTOCOL *This, CHAR16 *Str);
  static VOID EFIAPI FatToStr(EFI_UNICODE_COLLATION_PROTOCOL *This, UINTN FatSize, CHAR8 *Fat, CHAR16 *String);
  static BOOLEAN EFIAPI StrToFat(EFI_UNICODE_COLLATION_PROTOCOL *This, CHAR16 *String, UINTN FatSize, CHAR8 *Fat);
  static CHAR16 *EFIAPI NodeToText(CONST EFI_DEVICE_PATH_PROTOCOL *DeviceNode, BOOLEAN DisplayOnly,
                                   BOOLEAN AllowShortcuts);
  static CHAR16 *EFIAPI PathToText(CONST EFI_DEVICE_PATH_PROTOCOL *DevicePath, BOOLEAN DisplayOnly,
                                   BOOLEAN AllowShortcuts);
  static HiiHost *current_;  // the device-path services carry no This pointer

  EFI_SYSTEM_TABLE *st_;
  EFI_HANDLE handle_ = nullptr;
  Block<EFI_HII_DATABASE_PROTOCOL> database_;
  Block<EFI_HII_STRING_PROTOCOL> string_;
  Block<EFI_HII_FONT_PROTOCOL> font_;
  Block<EFI_HII_IMAGE_PROTOCOL> image_;
  Block<EFI_HII_CONFIG_ROUTING_PROTOCOL> routing_;
  Block<EFI_UNICODE_COLLATION_PROTOCOL> collation2_;
  Block<EFI_UNICODE_COLLATION_PROTOCOL> collation1_;
  Block<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL> toText_;

  std::vector<std::unique_ptr<PackageList>> lists_;
  UINTN nextHandle_ = 0;
  std::vector<NotifyEntry> notifies_;
  UINTN nextNotify_ = 0;
  std::optional<EFI_GUID> currentLayout_;
};

}  // namespace vexo::host
