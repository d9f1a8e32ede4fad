/*
 * Labels the rows of the driver-health pages and carries out what a controller's status asks for.
 * CountDriverHealthControllers has to run first: it selects the driver and fills
 * gDriverHealth.Children, on which the child label and HandleDriverHealthChild depend. Drivers are
 * addressed by their position in a list that is built anew on each call, so a number keeps its
 * meaning only while the handle database does not change. RepairBootDeviceHealth works without
 * that selection and finds the managing driver through the open-protocol records.
 */
#include "engine/browser/DriverHealth.h"

#include <uefi/ComponentName.h>
#include <uefi/FormBrowser2.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "boot/flow/PostManagerProtocol.h"
#include "boot/legacy/DriveNames.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "engine/format/WideFormat.h"
#include "engine/forms/FormsState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hii/Languages.h"

namespace vexo {

DriverHealthState gDriverHealth;

VOID ResetDriverHealthState() { gDriverHealth = DriverHealthState{}; }

namespace {

// Indexed directly by EFI_DRIVER_HEALTH_STATUS, so the order must follow the enumeration: Failed
// is 3 and takes the fourth text.
constexpr std::array<const CHAR16 *, 6> kStatusTexts = {
    u"Healthy", u"Repair Required", u"Configuration Required", u"Failed", u"Reconnect Required", u"Reboot Required",
};
constexpr UINT8 kOkBox = 1;
constexpr UINT8 kYesNoBox = 2;
constexpr UINTN kMaxNameChars = 256;
constexpr UINTN kMaxLanguageChars = 64;
// These two open modes mark a driver managing a handle or attaching a child to it; other opens,
// such as a plain get, say nothing about management.
constexpr UINT32 kOpenedForManagement = EFI_OPEN_PROTOCOL_BY_DRIVER | EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER;
constexpr const CHAR16 *kLabelGap = u"     ";

struct HealthDriver {
  EFI_HANDLE Handle = nullptr;
  EFI_DRIVER_HEALTH_PROTOCOL *Protocol = nullptr;
};

// Driver Health handles that answer HandleProtocol, in database order.
std::vector<HealthDriver> ListHealthDrivers() {
  std::vector<HealthDriver> drivers;
  EFI_HANDLE *handles = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_DRIVER_HEALTH_PROTOCOL_GUID),
                                        nullptr, &count, &handles))) {
    // A failed search, which includes finding no handle at all, gives an empty list, so callers
    // need no separate error path.
    return drivers;
  }
  for (UINTN i = 0; i < count; ++i) {
    VOID *interface = nullptr;
    if (!EFI_ERROR(gBS->HandleProtocol(handles[i], const_cast<EFI_GUID *>(&EFI_DRIVER_HEALTH_PROTOCOL_GUID),
                                       &interface)) &&
        interface != nullptr) {
      drivers.push_back({handles[i], static_cast<EFI_DRIVER_HEALTH_PROTOCOL *>(interface)});
    }
  }
  // LocateHandleBuffer allocates the array for the caller, so it is freed here once the handles
  // are copied.
  FreeAndClear(&handles);
  return drivers;
}

std::vector<EFI_HANDLE> ListAllHandles() {
  std::vector<EFI_HANDLE> all;
  EFI_HANDLE *handles = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(AllHandles, nullptr, nullptr, &count, &handles))) return all;
  all.assign(handles, handles + count);
  FreeAndClear(&handles);
  return all;
}

// A driver's text, cut at kMaxNameChars.
std::u16string BoundedText(const CHAR16 *Text) {
  std::u16string copy;
  for (UINTN i = 0; Text != nullptr && i < kMaxNameChars && Text[i] != 0; ++i) copy.push_back(Text[i]);
  return copy;
}

// The first code of a supported-languages list, read no further than kMaxLanguageChars.
std::string FirstLanguage(const CHAR8 *Supported) {
  if (Supported == nullptr) return {};
  const std::vector<std::string> codes = SplitLanguageList(std::string_view(Supported, strnlen(Supported, kMaxLanguageChars)));
  return codes.empty() ? std::string() : codes.front();
}

EFI_COMPONENT_NAME2_PROTOCOL *ComponentNameOf(EFI_HANDLE Driver) {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Driver, const_cast<EFI_GUID *>(&EFI_COMPONENT_NAME2_PROTOCOL_GUID), &interface)))
    return nullptr;
  return static_cast<EFI_COMPONENT_NAME2_PROTOCOL *>(interface);
}

// Joins the name, the gap and the status text, for example "Name     Failed" for status 3, and
// returns a fresh copy that the caller frees.
CHAR16 *NewLabel(const std::u16string &Name, bool WithStatus, UINT32 Status) {
  std::u16string label = Name;
  if (WithStatus) label += std::u16string(kLabelGap) + DriverHealthStatusText(Status);
  return DuplicateWideString(label.c_str());
}

std::u16string HandleText(const CHAR16 *Format, EFI_HANDLE First, EFI_HANDLE Second = nullptr) {
  // Two handles of 16 digits each in "Controller %x Child %x" make 11 + 16 + 7 + 16 = 50
  // characters, which fits with the terminator.
  CHAR16 text[64];
  FormatWideText(text, Format, (UINT64)(UINTN)First, (UINT64)(UINTN)Second);
  return text;
}

// A found interface is kept in gDriverHealth until the state is reset. A failed search is not
// remembered, so the next call tries again.
PostManagerProtocol *LocatePostManager() {
  if (gDriverHealth.PostManager == nullptr) {
    VOID *interface = nullptr;
    if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &interface)))
      return nullptr;
    gDriverHealth.PostManager = interface;
  }
  return static_cast<PostManagerProtocol *>(gDriverHealth.PostManager);
}

// Shows a box whose title and text are engine strings; the answer, or 1 (do nothing) on failure.
UINT8 AskWithEngineStrings(PostManagerProtocol *Post, EFI_STRING_ID Text) {
  CHAR16 *title = GetHiiString(kOwnPackageList, kDriverHealthTitleId, nullptr);
  CHAR16 *body = GetHiiString(kOwnPackageList, Text, nullptr);
  // Callers act only on answer 0. Starting at 1 means that a missing title or text, where no box
  // appears, also leaves the controller untouched.
  UINT8 answer = 1;
  if (title != nullptr && body != nullptr && EFI_ERROR(Post->PostMessageBox(title, body, kYesNoBox, &answer))) {
    answer = 1;
  }
  FreeAndClear(&title);
  FreeAndClear(&body);
  return answer;
}

// GetHealthStatus of the entry with its messages shown; false when the status cannot be read.
bool ReadStatusShowingMessages(const DriverHealthChild &Entry, UINT32 *Status, EFI_HII_HANDLE *Form = nullptr) {
  EFI_DRIVER_HEALTH_STATUS status = EfiDriverHealthStatusHealthy;
  EFI_DRIVER_HEALTH_HII_MESSAGE *messages = nullptr;
  EFI_HII_HANDLE form = nullptr;
  if (EFI_ERROR(gDriverHealth.Current->GetHealthStatus(gDriverHealth.Current, Entry.Controller, Entry.Child, &status,
                                                       &messages, &form))) {
    return false;
  }
  // A caller that asks for the form sees the messages only if the driver supplied one; a caller
  // that does not ask sees them in any case.
  if (Form == nullptr || form != nullptr) ShowDriverHealthMessages(messages);
  // The driver allocates the message list and the caller of GetHealthStatus owns it, so it is
  // released whether or not it was shown.
  FreeAndClear(&messages);
  *Status = status;
  if (Form != nullptr) *Form = form;
  return true;
}

// The driver's configuration form becomes the control's destination.
VOID OpenConfigurationForm(SetupControl *Control, const DriverHealthChild &Entry) {
  UINT32 status = 0;
  EFI_HII_HANDLE form = nullptr;
  if (!ReadStatusShowingMessages(Entry, &status, &form) || form == nullptr || Control == nullptr) return;
  // Looks for the first page that belongs to the form's package list. If no page matches, the
  // control keeps its old destination.
  for (UINTN i = 0; i < PageCount(gForms.Tables); ++i) {
    SetupPage *page = PageAt(gForms.Tables, i);
    if (page == nullptr || page->HiiHandle != (UINT64)(UINTN)form) continue;
    Control->DestinationPageId = page->PageId;
    page->PageFlags &= ~kPageDynamicTopLevel;
    // The page the control sits on becomes the parent, which ties the driver's page into the page
    // tree below it instead of leaving it a dynamic top-level page.
    page->ParentPageId = Control->PageIndex;
    return;
  }
}

// Repairs the entries whose stored status asks for it, then restarts the machine. The results of
// the repairs are not looked at, because the reset follows either way.
VOID RepairAndReboot() {
  for (const DriverHealthChild &entry : gDriverHealth.Children) {
    if (entry.Status == EfiDriverHealthStatusRepairRequired) {
      gDriverHealth.Current->Repair(gDriverHealth.Current, entry.Controller, entry.Child, nullptr);
    }
  }
  gDriverHealth.Children.clear();
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

// Searches the open records of every protocol on the handle, depth first. If Target itself opened
// the handle, the answer comes at depth 0; otherwise the search goes on in the controllers
// recorded as openers, whose own records may name Target. Visited handles are not remembered, so
// the depth limit is what ends a cycle: depths 0 to 15 are searched and 16 returns false.
bool OpenedByChild(EFI_HANDLE Handle, EFI_HANDLE Target, UINTN Depth) {
  if (Handle == nullptr || Depth >= kMaxOpenerDepth) return false;
  EFI_GUID **protocols = nullptr;
  UINTN protocolCount = 0;
  if (EFI_ERROR(gBS->ProtocolsPerHandle(Handle, &protocols, &protocolCount))) return false;
  bool found = false;
  for (UINTN p = 0; p < protocolCount && !found; ++p) {
    EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *entries = nullptr;
    UINTN entryCount = 0;
    if (EFI_ERROR(gBS->OpenProtocolInformation(Handle, protocols[p], &entries, &entryCount))) continue;
    for (UINTN e = 0; e < entryCount && !found; ++e) {
      if ((entries[e].Attributes & kOpenedForManagement) == 0) continue;
      // A driver's own open usually records the handle itself as controller. Skipping that case
      // avoids searching the same handle again at each depth.
      found = entries[e].AgentHandle == Target ||
              (entries[e].ControllerHandle != Handle && OpenedByChild(entries[e].ControllerHandle, Target, Depth + 1));
    }
    FreeAndClear(&entries);
  }
  FreeAndClear(&protocols);
  return found;
}

// The Driver Health driver that manages the handle.
bool FindManagingDriver(EFI_HANDLE Handle, HealthDriver *Driver) {
  // The first match in database order wins when several drivers qualify.
  for (const HealthDriver &driver : ListHealthDrivers()) {
    if (IsOpenedByChildOf(Handle, driver.Handle)) {
      *Driver = driver;
      return true;
    }
  }
  return false;
}

}  // namespace

const CHAR16 *DriverHealthStatusText(UINT32 Status) {
  return Status < kStatusTexts.size() ? kStatusTexts[Status] : u"";
}

// Tries the driver's component name first, then its device path, and last a text made from the
// handle value. The status is that of the driver as a whole, asked for with no controller and no
// child; when it cannot be read, the name stands alone.
CHAR16 *GetDriverHealthEntryName(UINT16 N) {
  const std::vector<HealthDriver> drivers = ListHealthDrivers();
  if (N >= drivers.size()) return nullptr;
  const HealthDriver &driver = drivers[N];
  EFI_DRIVER_HEALTH_STATUS status = EfiDriverHealthStatusHealthy;
  const bool haveStatus =
      !EFI_ERROR(driver.Protocol->GetHealthStatus(driver.Protocol, nullptr, nullptr, &status, nullptr, nullptr));

  if (EFI_COMPONENT_NAME2_PROTOCOL *names = ComponentNameOf(driver.Handle)) {
    std::string language = FirstLanguage(names->SupportedLanguages);
    CHAR16 *name = nullptr;
    if (!EFI_ERROR(names->GetDriverName(names, language.data(), &name)) && name != nullptr) {
      // The name belongs to the driver, so the label is built from a copy that the caller may
      // free.
      return NewLabel(BoundedText(name), haveStatus, status);
    }
  }
  VOID *path = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(driver.Handle, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), &path)) ||
      path == nullptr) {
    return NewLabel(HandleText(u"Driver At Handle %x", driver.Handle), false, 0);
  }
  return NewLabel(DevicePathToText(static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(path)), haveStatus, status);
}

EFI_STATUS CountDriverHealthControllers(UINT16 N) {
  // Cleared before the range check, so a number past the list leaves no driver selected, no
  // entries and a written count of 0.
  gDriverHealth.Children.clear();
  gDriverHealth.CurrentDriver = nullptr;
  gDriverHealth.Current = nullptr;
  const std::vector<HealthDriver> drivers = ListHealthDrivers();
  if (N < drivers.size()) {
    gDriverHealth.CurrentDriver = drivers[N].Handle;
    gDriverHealth.Current = drivers[N].Protocol;
    EFI_DRIVER_HEALTH_PROTOCOL *health = gDriverHealth.Current;
    const std::vector<EFI_HANDLE> handles = ListAllHandles();
    for (EFI_HANDLE controller : handles) {
      EFI_DRIVER_HEALTH_STATUS status;
      // Any handle may be a controller, so each is offered to the driver, and an error means that
      // it does not manage that handle.
      if (controller == nullptr || EFI_ERROR(health->GetHealthStatus(health, controller, nullptr, &status, nullptr,
                                                                      nullptr))) {
        continue;
      }
      gDriverHealth.Children.push_back({controller, nullptr, status});
      // Child handles are tried only under an accepted controller. With 200 handles and 3 accepted
      // controllers that is 200 + 3 * 200 = 800 status calls. Each controller's own entry comes
      // directly before those of its children.
      for (EFI_HANDLE child : handles) {
        if (child != nullptr &&
            !EFI_ERROR(health->GetHealthStatus(health, controller, child, &status, nullptr, nullptr))) {
          gDriverHealth.Children.push_back({controller, child, status});
        }
      }
    }
  }
  // The variable is 8 bytes wide, while the value is limited to 16 bits like the entry numbers
  // that the callers pass.
  UINT64 count = (UINT16)gDriverHealth.Children.size();
  return gRT->SetVariable(const_cast<CHAR16 *>(kDriverHealthCountName), const_cast<EFI_GUID *>(&kDriverHealthCountGuid),
                          EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(count), &count);
}

CHAR16 *GetDriverHealthChildName(DriverHealthChild &Entry) {
  EFI_DRIVER_HEALTH_PROTOCOL *health = gDriverHealth.Current;
  if (health == nullptr) return nullptr;
  EFI_DRIVER_HEALTH_STATUS status;
  if (EFI_ERROR(health->GetHealthStatus(health, Entry.Controller, Entry.Child, &status, nullptr, nullptr))) {
    return nullptr;
  }
  // HandleDriverHealthChild chooses its action by this stored status, so building the label also
  // decides what selecting the row will do.
  Entry.Status = status;
  std::u16string name;
  if (EFI_COMPONENT_NAME2_PROTOCOL *names = ComponentNameOf(gDriverHealth.CurrentDriver)) {
    std::string language = FirstLanguage(names->SupportedLanguages);
    CHAR16 *text = nullptr;
    if (!EFI_ERROR(names->GetControllerName(names, Entry.Controller, Entry.Child, language.data(), &text))) {
      name = BoundedText(text);
    }
  }
  // Covers a driver without component names, a failed name call and an empty name alike.
  if (name.empty()) name = HandleText(u"Controller %x Child %x", Entry.Controller, Entry.Child);
  return NewLabel(name, true, status);
}

// Dispatches on the status stored when the row was built. The healthy, failed and repair cases
// read it again, and the new value decides at the end whether the configuration form is opened.
VOID HandleDriverHealthChild(SetupControl *Control, UINT16 N) {
  PostManagerProtocol *post = LocatePostManager();
  if (post == nullptr || gDriverHealth.Current == nullptr || N >= gDriverHealth.Children.size()) return;
  // Taken as a copy, so the entry does not depend on the list, which RepairAndReboot clears.
  const DriverHealthChild entry = gDriverHealth.Children[N];
  UINT32 status = entry.Status;
  switch (entry.Status) {
    case EfiDriverHealthStatusHealthy:
    case EfiDriverHealthStatusFailed:
      if (!ReadStatusShowingMessages(entry, &status)) return;
      break;
    case EfiDriverHealthStatusRepairRequired:
      // A repair can leave the controller in another state, such as needing configuration, so the
      // status is read again afterwards. If either step fails, nothing more is done.
      if (EFI_ERROR(gDriverHealth.Current->Repair(gDriverHealth.Current, entry.Controller, entry.Child, nullptr)) ||
          !ReadStatusShowingMessages(entry, &status)) {
        return;
      }
      break;
    case EfiDriverHealthStatusConfigurationRequired:
      // Nothing is read here, because OpenConfigurationForm reads the status and shows the
      // messages itself.
      break;
    case EfiDriverHealthStatusReconnectRequired:
      if (AskWithEngineStrings(post, kReconnectPromptId) == 0) {
        // Without a driver or child handle the call disconnects all drivers from the controller.
        // The recursive connect then binds drivers again, also to the children that appear below
        // it.
        gBS->DisconnectController(entry.Controller, nullptr, nullptr);
        gBS->ConnectController(entry.Controller, nullptr, nullptr, TRUE);
      }
      return;
    case EfiDriverHealthStatusRebootRequired:
      if (AskWithEngineStrings(post, kRebootPromptId) == 0) RepairAndReboot();
      return;
    default:
      return;
  }
  if (status == EfiDriverHealthStatusConfigurationRequired) OpenConfigurationForm(Control, entry);
}

VOID ShowDriverHealthMessages(const EFI_DRIVER_HEALTH_HII_MESSAGE *List) {
  if (List == nullptr) return;
  std::u16string joined;
  // The bound protects against a list without its NULL end. Entries without a string are skipped
  // but still count towards it.
  for (UINTN i = 0; i < kMaxHealthMessages && List[i].HiiHandle != nullptr; ++i) {
    if (List[i].StringId == kNoStringId) continue;
    CHAR16 *text = GetHiiString(List[i].HiiHandle, List[i].StringId, nullptr);
    if (text != nullptr && text[0] != 0) joined += BoundedText(text) + u"\n";
    FreeAndClear(&text);
  }
  // The box is looked up only if there is text to show, so a list of empty strings opens nothing.
  // Two messages "A" and "B" appear in one box as "A\nB\n".
  PostManagerProtocol *post = joined.empty() ? nullptr : LocatePostManager();
  if (post == nullptr) return;
  CHAR16 *title = GetHiiString(kOwnPackageList, kDriverHealthTitleId, nullptr);
  UINT8 answer = 0;
  if (title != nullptr) post->PostMessageBox(title, joined.data(), kOkBox, &answer);
  FreeAndClear(&title);
}

BOOLEAN IsOpenedByChildOf(EFI_HANDLE Handle, EFI_HANDLE Target) { return OpenedByChild(Handle, Target, 0); }

BOOLEAN IsManagedByDriverHealth(EFI_HANDLE Handle) {
  HealthDriver driver;
  return FindManagingDriver(Handle, &driver);
}

// Finds the controller of the path and the driver managing it, repairs it if the status asks for
// that, and accepts only a controller that reports healthy at the end. An unmanaged controller, a
// failed repair or any other final status gives EFI_UNSUPPORTED.
EFI_STATUS RepairBootDeviceHealth(const EFI_DEVICE_PATH_PROTOCOL *DevicePath) {
  if (DevicePath == nullptr) return EFI_INVALID_PARAMETER;
  // LocateDevicePath moves this pointer past the part of the path it matched, so a local one is
  // passed and the caller's stays in place.
  auto *remaining = const_cast<EFI_DEVICE_PATH_PROTOCOL *>(DevicePath);
  EFI_HANDLE controller = nullptr;
  EFI_STATUS status =
      gBS->LocateDevicePath(const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), &remaining, &controller);
  if (EFI_ERROR(status)) return status;
  HealthDriver driver;
  if (!FindManagingDriver(controller, &driver)) return EFI_UNSUPPORTED;
  EFI_DRIVER_HEALTH_PROTOCOL *health = driver.Protocol;
  EFI_DRIVER_HEALTH_STATUS healthStatus;
  status = health->GetHealthStatus(health, controller, nullptr, &healthStatus, nullptr, nullptr);
  if (EFI_ERROR(status)) return status;
  VOID *browser = nullptr;
  // Only the presence of a form browser counts here: without one the call returns before a repair
  // is tried.
  status = gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_FORM_BROWSER2_PROTOCOL_GUID), nullptr, &browser);
  if (EFI_ERROR(status)) return status;
  if (healthStatus == EfiDriverHealthStatusRepairRequired &&
      EFI_ERROR(health->Repair(health, controller, nullptr, nullptr))) {
    return EFI_UNSUPPORTED;
  }
  // Read again even when no repair ran, so success rests on a fresh healthy report and not on the
  // return value of Repair.
  if (EFI_ERROR(health->GetHealthStatus(health, controller, nullptr, &healthStatus, nullptr, nullptr)) ||
      healthStatus != EfiDriverHealthStatusHealthy) {
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

}  // namespace vexo
