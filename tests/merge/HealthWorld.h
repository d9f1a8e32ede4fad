// The world of the driver-health and option-list tests: the merge world plus the engine's own
// strings, a post manager whose message boxes are recorded, and a fake Driver Health driver.
#pragma once

#include <uefi/ComponentName.h>
#include <uefi/DriverHealth.h>

#include <map>
#include <string>
#include <utility>

#include "MergeWorld.h"
#include "boot/flow/PostManagerProtocol.h"
#include "engine/hii/HiiStrings.h"

namespace vexo::test {

// Supplies the driver-health and option-list tests with a driver whose health they control and
// with a record of every message box. SetUp points the fake at its own data, publishes the strings
// under the ids the engine expects and installs the recording post manager. InstallDriver and
// NewHandle then put the fake's protocols and bare controllers on the platform. The protocol
// functions are static and find their data through FakeHealthDriver::Self, while the boxes and the
// answer to them live in the global gBoxes, so both are set afresh for each test.
struct MessageBoxLog {
  std::vector<std::u16string> titles, texts;
  std::vector<UINT8> types;
  UINT8 answer = 1;
};
inline MessageBoxLog gBoxes;

inline EFI_STATUS EFIAPI RecordMessageBox(CHAR16 *Title, CHAR16 *Text, UINT8 BoxType, UINT8 *Result) {
  // A null title or text is recorded as an empty string, so the three lists stay the same length.
  gBoxes.titles.push_back(Title ? Title : u"");
  gBoxes.texts.push_back(Text ? Text : u"");
  gBoxes.types.push_back(BoxType);
  // Result is optional; a caller that only shows a message may pass null.
  if (Result != nullptr) *Result = gBoxes.answer;
  return EFI_SUCCESS;
}

// An unhealthy driver: statuses per (controller, child), a repair that makes a controller
// healthy, HII messages of its own package list and a configuration form.
struct FakeHealthDriver {
  EFI_DRIVER_HEALTH_PROTOCOL Protocol{GetHealthStatus, Repair};
  // Two languages are listed but the name functions accept only "en-US", so the caller has to pick
  // a single code out of the list.
  EFI_COMPONENT_NAME2_PROTOCOL Names{GetDriverName, GetControllerName, const_cast<CHAR8 *>("en-US;fr-FR")};
  // A null child stands for the controller itself, and two null handles for the driver as a whole.
  // A pair without an entry has no readable status.
  std::map<std::pair<EFI_HANDLE, EFI_HANDLE>, EFI_DRIVER_HEALTH_STATUS> Statuses;
  std::map<EFI_HANDLE, std::u16string> ControllerNames;
  std::vector<EFI_STRING_ID> Messages;  // of MessageList, shown for every read with a list
  EFI_HII_HANDLE MessageList = nullptr;
  EFI_HII_HANDLE Form = nullptr;
  UINTN Repairs = 0;

  // Has to be set before any protocol function runs, since each of them goes through it.
  static inline FakeHealthDriver *Self = nullptr;

  static EFI_STATUS EFIAPI GetHealthStatus(EFI_DRIVER_HEALTH_PROTOCOL *, EFI_HANDLE Controller, EFI_HANDLE Child,
                                           EFI_DRIVER_HEALTH_STATUS *Status,
                                           EFI_DRIVER_HEALTH_HII_MESSAGE **List, EFI_HII_HANDLE *FormHandle) {
    auto found = Self->Statuses.find({Controller, Child});
    // An unlisted pair is reported as unsupported, so tests take a status away by erasing its
    // entry.
    if (found == Self->Statuses.end()) return EFI_UNSUPPORTED;
    *Status = found->second;
    if (List != nullptr) {
      *List = nullptr;
      if (!Self->Messages.empty()) {
        VOID *block = nullptr;
        // One entry more than there are messages, for the one that ends the list. The block comes
        // from the pool and passes to the caller.
        const UINTN bytes = (Self->Messages.size() + 1) * sizeof(EFI_DRIVER_HEALTH_HII_MESSAGE);
        if (EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, bytes, &block))) return EFI_OUT_OF_RESOURCES;
        auto *messages = static_cast<EFI_DRIVER_HEALTH_HII_MESSAGE *>(block);
        for (UINTN i = 0; i < Self->Messages.size(); ++i) messages[i] = {Self->MessageList, Self->Messages[i], i};
        // Readers have no count and stop at the null handle.
        messages[Self->Messages.size()] = {nullptr, 0, 0};
        *List = messages;
      }
    }
    // The form is offered only while configuration is required; any other status gives null.
    if (FormHandle != nullptr) *FormHandle = *Status == EfiDriverHealthStatusConfigurationRequired ? Self->Form : nullptr;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Repair(EFI_DRIVER_HEALTH_PROTOCOL *, EFI_HANDLE Controller, EFI_HANDLE Child,
                                  EFI_DRIVER_HEALTH_REPAIR_NOTIFY) {
    auto found = Self->Statuses.find({Controller, Child});
    if (found == Self->Statuses.end()) return EFI_UNSUPPORTED;
    ++Self->Repairs;
    // Changes the map entry itself, so the next status read reports the controller as healthy.
    found->second = EfiDriverHealthStatusHealthy;
    return EFI_SUCCESS;
  }
  // A conforming driver answers one language code, not a list.
  static EFI_STATUS EFIAPI GetDriverName(EFI_COMPONENT_NAME2_PROTOCOL *, CHAR8 *Language, CHAR16 **Name) {
    if (std::string(Language) != "en-US") return EFI_UNSUPPORTED;
    *Name = const_cast<CHAR16 *>(u"Fake NIC Driver");
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI GetControllerName(EFI_COMPONENT_NAME2_PROTOCOL *, EFI_HANDLE Controller, EFI_HANDLE,
                                             CHAR8 *Language, CHAR16 **Name) {
    auto found = Self->ControllerNames.find(Controller);
    if (std::string(Language) != "en-US" || found == Self->ControllerNames.end()) return EFI_UNSUPPORTED;
    *Name = found->second.data();
    return EFI_SUCCESS;
  }
};

class HealthWorld : public MergeWorld {
 protected:
  void SetUp() override {
    MergeWorld::SetUp();
    // The log is global and would otherwise carry boxes over from the previous test.
    gBoxes = {};
    FakeHealthDriver::Self = &driver;
    fwbuild::StringPackageBuilder strings({"en-US"});
    // The next Add takes the first id after the reserved ones, so reserving through 5 gives 6 and
    // reserving through 122 gives 123.
    strings.ReserveThrough(5);
    EXPECT_EQ(strings.Add(u"Disabled"), 6);
    strings.ReserveThrough(122);
    EXPECT_EQ(strings.Add(u"Driver Health"), 123);
    // Takes id 124 and the reboot question 125, directly after the title, so the order of these
    // calls matters.
    strings.Add(u"Proceed with Reconnecting the Controller");
    strings.Add(u"Proceed with Sytem Reboot");
    gStartup.OwnHiiHandle = PublishStrings(strings);
    SetPlatformLang("en-US");
    gHiiStrings.Languages = {{"en-US", u"en-US", u"English", 0}};
    post_.PostMessageBox = RecordMessageBox;
    InstallFakeProtocol(POST_MANAGER_PROTOCOL_GUID, &post_);
  }

  // Installs the fake driver's protocols on a new handle (Named: with Component Name 2).
  EFI_HANDLE InstallDriver(bool Named = true) {
    EFI_HANDLE handle = InstallFakeProtocol(EFI_DRIVER_HEALTH_PROTOCOL_GUID, &driver.Protocol);
    // Goes on the same handle as the health protocol, so that the name can be found from the
    // driver's handle.
    if (Named) InstallFakeProtocol(EFI_COMPONENT_NAME2_PROTOCOL_GUID, &driver.Names, handle);
    return handle;
  }
  // A handle exists only while some protocol is installed on it, so a private tag makes one. The
  // tag data is shared, but each call gives a new handle.
  EFI_HANDLE NewHandle() { return InstallFakeProtocol(kControllerTag, &tag_); }

  static constexpr EFI_GUID kControllerTag = {0x0c0c0c0c, 1, 2, {3, 4, 5, 6, 7, 8, 9, 12}};
  FakeHealthDriver driver;

 private:
  PostManagerProtocol post_{};
  UINT8 tag_ = 0;
};

}  // namespace vexo::test
