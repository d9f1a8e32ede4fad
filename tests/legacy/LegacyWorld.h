// The boot-options world with the legacy side of the demo board: the engine's own strings for
// device names, the board bus for straps and legacy memory, and a post manager whose message
// boxes are recorded.
#pragma once

#include <map>

#include "boot/flow/PostManagerProtocol.h"
#include "boot/legacy/LegacyDevOrder.h"
#include "boot/legacy/LegacyDeviceNames.h"
#include "boot/legacy/LegacyGroups.h"
#include "boot/options/BootOptionServices.h"
#include "boot/options/BootOptionLists.h"
#include "bootopt/BootOptionsWorld.h"
#include "engine/core/BoardBusAccess.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/hii/StringPackageBuilder.h"
#include "board/devices/DemoLegacyDevices.h"

namespace vexo::test {

// Gives legacy boot-option tests a platform with device-name strings, a located board bus and a
// post manager that records its message boxes, plus builders for the little-endian bytes of order
// variables. SetUp starts the base world and then StartLegacy, which publishes the strings below
// under their fixed ids; RebootWithDevices repeats both on a new platform and adds the demo
// devices. Store and Stored go through the runtime variable services. The box recorder reaches its
// world through a static pointer, so the world started last receives the boxes.
inline const std::map<EFI_STRING_ID, std::u16string> kLegacyStrings = {
    {8, u"FDD"}, {9, u"HDD"}, {10, u"CD/DVD ROM"}, {11, u"Embedded Network"}, {12, u"BEV"},
    {13, u"Primary Master"}, {14, u"Primary Slave"}, {15, u"Secondary Master"}, {16, u"Secondary Slave"},
    {17, u"SATA %d"}, {84, u"USB"}, {89, u"USB %d"}, {104, u"USB SATA Device %d"}};

struct MessageBoxRecord {
  std::u16string title, text;
};

class LegacyWorld : public BootOptionsWorld {
 protected:
  void SetUp() override {
    BootOptionsWorld::SetUp();
    StartLegacy();
  }

  // Strings, board bus and post manager of a (new) platform.
  void StartLegacy() {
    fwbuild::StringPackageBuilder strings({"en-US"});
    for (const auto &[id, text] : kLegacyStrings) {
      // The map is walked in ascending id order, so ids can only be skipped forwards. After 17 the
      // next entry is 84: ids through 83 are reserved and Add must return 84.
      strings.ReserveThrough(id - 1);
      ASSERT_EQ(strings.Add(text), id);
    }
    const std::vector<UINT8> list = fwbuild::PackageListBuilder(kListGuid).Add(strings.Packages()).Build();
    host::HiiHost *hii = platform().Find<host::HiiHost>();
    EFI_HII_HANDLE handle = nullptr;
    ASSERT_EQ(hii->Database()->NewPackageList(
                  hii->Database(), reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER *>(list.data()), nullptr, &handle),
              EFI_SUCCESS);
    gStartup.OwnHiiHandle = handle;
    const char english[] = "en-US";
    // sizeof counts the terminating zero, so the stored language is 6 bytes long.
    Store(u"PlatformLang", EFI_GLOBAL_VARIABLE, std::vector<UINT8>(english, english + sizeof(english)));
    ASSERT_EQ(LocateBoardBus(), EFI_SUCCESS);
    // RecordBox is a plain function without a context argument, so it finds this world's list
    // through the static pointer.
    boxes_ = &boxStore_;
    boxStore_.clear();
    post_.PostMessageBox = RecordBox;
    InstallFakeProtocol(POST_MANAGER_PROTOCOL_GUID, &post_);
  }

  // A reset: a new platform over the same store, the demo devices installed again.
  void RebootWithDevices() {
    ResetBootOptionsState();
    Reboot();
    StartWorld();
    // Needs the platform that StartWorld has just set up, since strings, language and post manager
    // are installed anew on it.
    StartLegacy();
    ASSERT_EQ(board::InstallDemoLegacyDevices(platform(), &demo_), EFI_SUCCESS);
  }

  std::vector<UINT8> Stored(const CHAR16 *name, const EFI_GUID &guid) {
    // A missing variable and one larger than 4096 bytes both come back as an empty vector, because
    // any read error does.
    std::vector<UINT8> bytes(4096);
    UINTN size = bytes.size();
    if (EFI_ERROR(rt()->GetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid), nullptr, &size,
                                    bytes.data()))) {
      return {};
    }
    bytes.resize(size);
    return bytes;
  }
  void Store(const CHAR16 *name, const EFI_GUID &guid, const std::vector<UINT8> &bytes, UINT32 attributes = 7) {
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid), attributes, bytes.size(),
                                const_cast<UINT8 *>(bytes.data())),
              EFI_SUCCESS);
  }

  static EFI_STATUS EFIAPI RecordBox(CHAR16 *Title, CHAR16 *Text, UINT8, UINT8 *) {
    // The texts are copied, so the record outlives the caller's buffers; neither pointer may be
    // null.
    boxes_->push_back({Title, Text});
    return EFI_SUCCESS;
  }

  static constexpr EFI_GUID kListGuid = {0x6b1c2a40, 0x3b4e, 0x4f61, {0x9a, 0x7c, 1, 2, 3, 4, 5, 9}};
  board::DemoLegacyDevices demo_;
  PostManagerProtocol post_{};
  std::vector<MessageBoxRecord> boxStore_;
  static inline std::vector<MessageBoxRecord> *boxes_ = nullptr;
};

// "LegacyDevOrder" bytes from groups {type, slots}.
inline std::vector<UINT8> Groups(std::initializer_list<std::pair<UINT32, std::vector<UINT16>>> groups) {
  std::vector<UINT8> bytes;
  for (const auto &[type, slots] : groups) {
    // The length counts its own two bytes and the slots, but not the four type bytes before it:
    // two slots give 2 + 2 * 2 = 6.
    const UINT16 length = (UINT16)(2 + 2 * slots.size());
    for (int i = 0; i < 4; ++i) bytes.push_back((UINT8)(type >> (8 * i)));
    bytes.push_back((UINT8)length);
    bytes.push_back((UINT8)(length >> 8));
    for (UINT16 s : slots) {
      bytes.push_back((UINT8)s);
      bytes.push_back((UINT8)(s >> 8));
    }
  }
  return bytes;
}

// Each number takes two bytes, low byte first: {1, 0x0102} becomes 01 00 02 01.
inline std::vector<UINT8> OrderBytes(std::initializer_list<UINT16> order) {
  std::vector<UINT8> bytes;
  for (UINT16 n : order) {
    bytes.push_back((UINT8)n);
    bytes.push_back((UINT8)(n >> 8));
  }
  return bytes;
}

}  // namespace vexo::test
