/*
 * Serves the forms model through one object without state of its own. Question values pass through
 * to the variable cache, strings and device paths come from HII lookups, and the two error reports
 * go to the post manager, with the console as fallback. The post manager is looked up anew for
 * each message, so it need not exist when the object is handed out. HII handles arrive as 64-bit
 * numbers and are cast back where they are used.
 */
#include "engine/cache/CacheFormsServices.h"

#include <string>

#include "boot/flow/PostManagerProtocol.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

constexpr EFI_STRING_ID kSubmitErrorTitleId = 77;  // "Submit error"
constexpr UINT8 kOkBox = 1;
constexpr UINTN kUnrecoverableSeconds = 20;
// An Error with this value means there is no text to look up; ShowNoSubmitBox then shows an empty
// message under the title.
constexpr EFI_STRING_ID kNoErrorString = 0xFFFF;

// Gives null while boot services or the protocol are missing, which both message methods take as
// the cue to use the console.
PostManagerProtocol *LocatePostManager() {
  VOID *interface = nullptr;
  if (gBS == nullptr ||
      EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &interface))) {
    return nullptr;
  }
  return static_cast<PostManagerProtocol *>(interface);
}

// Title and text straight on the console output, one line each.
VOID WriteToConsole(const std::u16string &Title, const std::u16string &Text) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST ? gST->ConOut : nullptr;
  if (out == nullptr) return;
  std::u16string line = u"\r\n" + Title + u"\r\n" + Text + u"\r\n";
  out->OutputString(out, line.data());
}

// A string that cannot be read comes back empty here, while GetString reports that case as false.
// The text is copied before its buffer is freed.
std::u16string StringOf(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id) {
  CHAR16 *text = GetHiiString(PackageList, Id, nullptr);
  std::u16string value = text ? text : u"";
  FreeAndClear(&text);
  return value;
}

class CacheServices final : public FormsServices {
 public:
  EFI_STATUS ReadCachedValue(UINT32 VariableIndex, UINT32 Offset, UINT32 Width, VOID *Value) override {
    // The vexo:: prefix is needed because the member of the same name hides the namespace
    // function.
    return vexo::ReadCachedValue(VariableIndex, Offset, Width, Value, FALSE);
  }
  EFI_STATUS WriteCachedValue(UINT32 VariableIndex, UINT32 Offset, UINT32 Width, const VOID *Value) override {
    // Without the prefix this would call itself without end, as the member takes the same four
    // arguments.
    return vexo::WriteCachedValue(VariableIndex, Offset, Width, Value);
  }
  bool GetString(UINT64 HiiHandle, EFI_STRING_ID Id, std::u16string *Text) override {
    CHAR16 *text = GetHiiString((EFI_HII_HANDLE)(UINTN)HiiHandle, Id, nullptr);
    if (text == nullptr) return false;
    *Text = text;
    FreeAndClear(&text);
    return true;
  }
  EFI_STRING_ID NewString(UINT64 HiiHandle, const std::u16string &Text) override {
    const EFI_STRING_ID id = NewStringAllLanguages((EFI_HII_HANDLE)(UINTN)HiiHandle, Text.c_str());
    // Callers of the interface test for 0, so the engine's own failure value is translated here.
    return id == kNoStringId ? 0 : id;
  }
  // The device path of the driver the HII database gives for the package list, as text.
  bool GetPackageListDevicePathText(UINT64 HiiHandle, std::u16string *Text) override {
    if (Text == nullptr || HiiHandle == 0 || EFI_ERROR(LocateHiiProtocols())) return false;
    EFI_HII_DATABASE_PROTOCOL *db = gStartup.HiiDatabase;
    EFI_HANDLE driver = nullptr;
    if (EFI_ERROR(db->GetPackageListHandle(db, (EFI_HII_HANDLE)(UINTN)HiiHandle, &driver)) || driver == nullptr) {
      return false;
    }
    VOID *path = nullptr;
    // The interface stays the property of the driver's handle, so path is not freed. A path whose
    // size comes out as 0 is refused before it is formatted.
    if (EFI_ERROR(gBS->HandleProtocol(driver, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), &path)) ||
        path == nullptr || DevicePathSize(static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(path)) == 0) {
      return false;
    }
    *Text = FormatDevicePath(static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(path));
    return !Text->empty();
  }
  // The post manager's timed box; the console when no box can be shown.
  VOID ShowUnrecoverableError(const CHAR16 *Text) override {
    std::u16string title = u" Unrecoverable Error";
    std::u16string text = Text ? Text : u"";
    PostManagerProtocol *post = LocatePostManager();
    EFI_EVENT event = nullptr;
    // The order of these tests matters: the pointer is checked before its function, and the
    // function before the call. A box that returns an error also ends on the console.
    if (post == nullptr || post->PostTimedMessageBox == nullptr ||
        EFI_ERROR(post->PostTimedMessageBox(title.data(), text.data(), kUnrecoverableSeconds, &event))) {
      WriteToConsole(title, text);
    }
  }
  // "Submit error" with the check's text in the post manager's box (on the console when there
  // is none). A fired check holds whether or not a box could show it: the save must not go on.
  bool ShowNoSubmitBox(UINT64 HiiHandle, EFI_STRING_ID Error) override {
    // String ids are valid only within their package list, so the title is read from
    // kOwnPackageList and the error text from the list the caller names.
    std::u16string title = StringOf(kOwnPackageList, kSubmitErrorTitleId);
    if (title.empty()) title = u"Submit error";
    std::u16string text = Error == kNoErrorString ? u"" : StringOf((EFI_HII_HANDLE)(UINTN)HiiHandle, Error);
    PostManagerProtocol *post = LocatePostManager();
    UINT8 result = 0;
    if (post == nullptr || post->PostMessageBox == nullptr ||
        EFI_ERROR(post->PostMessageBox(title.data(), text.data(), kOkBox, &result))) {
      WriteToConsole(title, text);
    }
    return true;
  }
};

CacheServices gCacheServices;

}  // namespace

FormsServices *CacheFormsServices() { return &gCacheServices; }

}  // namespace vexo
