// Key#### hot-key options: bounded parsing, the CRC check against the boot option, modifiers.
#include "BootOptionsWorld.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/KeyOptions.h"
#include "fwbuild/image/LoadOptionWriter.h"

namespace vexo::test {
namespace {

constexpr UINT16 kScanF5 = 0x0F;

class KeyOptions : public BootOptionsWorld {
 protected:
  // Boot0001 has to exist before a test builds a key for it, because the key carries a CRC taken
  // over that variable's bytes.
  void SetUp() override {
    BootOptionsWorld::SetUp();
    AddBootOption(1, u"One", fwbuild::DevicePathBuilder().FvFile({1}).Build());
  }
  // The name is made by adding one digit to "Boot000", so this works for options 0 to 9 only.
  // GetVariable sets the size to the bytes it returned, which keeps the unused rest of the buffer
  // out of the CRC.
  UINT32 CrcOfBoot(UINT16 number) {
    std::vector<UINT8> data(512);
    UINTN size = data.size();
    std::u16string name = u"Boot000" + std::u16string(1, u'0' + number);
    EXPECT_EQ(rt()->GetVariable(name.data(), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), nullptr, &size, data.data()),
              EFI_SUCCESS);
    UINT32 crc = 0;
    bs()->CalculateCrc32(data.data(), size, &crc);
    return crc;
  }
  // Key#### in the UEFI layout, the keys directly behind BootOption.
  static std::vector<UINT8> KeyOption(UINT32 keyData, UINT32 crc, UINT16 bootOption, std::vector<EFI_INPUT_KEY> keys) {
    std::vector<UINT8> data(sizeof(EFI_KEY_OPTION_HEAD) + keys.size() * sizeof(EFI_INPUT_KEY));
    // The key count sits in the top two bits of the key data, so a key option can hold three keys
    // at the most. Two keys, for example, set 0x80000000.
    EFI_KEY_OPTION_HEAD head{keyData | ((UINT32)keys.size() << 30), crc, bootOption};
    std::memcpy(data.data(), &head, sizeof(head));
    if (!keys.empty()) std::memcpy(data.data() + sizeof(head), keys.data(), keys.size() * sizeof(EFI_INPUT_KEY));
    return data;
  }
  void SetKey(const CHAR16 *name, const std::vector<UINT8> &data) {
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), 7,
                                data.size(), const_cast<UINT8 *>(data.data())),
              EFI_SUCCESS);
  }
  static KeyRecord Pressed(UINT16 scan, CHAR16 c, UINT32 shift) {
    KeyRecord key{};
    key.ScanCode = scan;
    key.UnicodeChar = c;
    key.KeyShiftState = shift;
    return key;
  }
};

// Of the five variables written here only Key0000 may end up in the list. Each of the others
// breaks a single rule, so a check that goes missing shows up as an extra record.
TEST_F(KeyOptions, OnlyKeysWhoseBootOptionIsUnchangedAreLoaded) {
  const UINT32 crc = CrcOfBoot(1);
  SetKey(u"Key0000", KeyOption(0, crc, 1, {{kScanF5, 0}}));
  SetKey(u"Key0001", KeyOption(0, crc ^ 1, 1, {{0, u'x'}}));         // the option changed since
  SetKey(u"Key0002", KeyOption(0, crc, 7, {{0, u'y'}}));             // no such option
  SetKey(u"Key0003", KeyOption(0, crc, 1, {{0, u'a'}, {0, u'b'}}));  // a two-key combination
  std::vector<UINT8> truncated = KeyOption(0, crc, 1, {{0, u'z'}});
  // The count still says one key, but the last byte of that key is gone. A parser that trusted the
  // count would read past the end of the variable.
  truncated.resize(truncated.size() - 1);
  SetKey(u"Key0004", truncated);
  LoadKeyOptions();
  ASSERT_EQ(gHotKeys.Records.size(), 1u);
  EXPECT_EQ(gHotKeys.Records[0].ScanCode, kScanF5);
  EXPECT_EQ(gHotKeys.Records[0].BootOption, 1);
  EXPECT_EQ(gHotKeys.Records[0].BootOptionCrc, crc);
  EXPECT_EQ(gHotKeys.Records[0].ShiftState, EFI_SHIFT_STATE_VALID);
}

// The stored state holds both keys of each wanted pair, 0x3 for Shift and 0xC for Control, so a
// key press can't be compared with it for equality. Left Shift (0x2) with right Control (0x4)
// gives 0x6 and matches, because each pair has at least one key down.
TEST_F(KeyOptions, ModifiersNeedEitherKeyOfTheirPair) {
  SetKey(u"Key0000", KeyOption(EFI_KEY_OPTION_SHIFT_PRESSED | EFI_KEY_OPTION_CONTROL_PRESSED, CrcOfBoot(1), 1,
                               {{0, u'b'}}));
  LoadKeyOptions();
  ASSERT_EQ(gHotKeys.Records.size(), 1u);
  EXPECT_EQ(gHotKeys.Records[0].ShiftState, EFI_SHIFT_STATE_VALID | 0x3 | 0xC);
  const UINT32 leftShiftRightCtrl = EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_CONTROL_PRESSED;
  EXPECT_NE(FindHotKey(Pressed(0, u'b', leftShiftRightCtrl)), nullptr);
  // Shift alone leaves the Control pair without a pressed key, so there is no match.
  EXPECT_EQ(FindHotKey(Pressed(0, u'b', EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED)), nullptr);
  EXPECT_EQ(FindHotKey(Pressed(0, u'b', 0)), nullptr);
  EXPECT_EQ(FindHotKey(Pressed(0, u'c', leftShiftRightCtrl)), nullptr);
}

// Alt and Logo come in left and right keys and map to two bits each, while Menu and SysReq have a
// single bit.
TEST_F(KeyOptions, ShiftMappingCoversEveryModifier) {
  EXPECT_EQ(KeyDataToShiftState(EFI_KEY_OPTION_ALT_PRESSED), EFI_SHIFT_STATE_VALID | 0x30);
  EXPECT_EQ(KeyDataToShiftState(EFI_KEY_OPTION_LOGO_PRESSED), EFI_SHIFT_STATE_VALID | 0xC0);
  EXPECT_EQ(KeyDataToShiftState(EFI_KEY_OPTION_MENU_PRESSED), EFI_SHIFT_STATE_VALID | 0x100);
  EXPECT_EQ(KeyDataToShiftState(EFI_KEY_OPTION_SYSREQ_PRESSED), EFI_SHIFT_STATE_VALID | 0x200);
}

// The variable exists beforehand with other bits set, so the load has to OR in bit 0 (0x300
// becomes 0x301) and not write a fresh value.
TEST_F(KeyOptions, SupportBitIsAddedWithTheOldAttributes) {
  UINT32 support = 0x300;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"BootOptionSupport"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                              7, sizeof(support), &support),
            EFI_SUCCESS);
  LoadKeyOptions();
  UINT32 attributes = 0;
  UINTN size = sizeof(support);
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"BootOptionSupport"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE),
                              &attributes, &size, &support),
            EFI_SUCCESS);
  EXPECT_EQ(support, 0x301u);
  EXPECT_EQ(attributes, 7u);
}

// LoadKeyOptions isn't called here: enumerating the load options has to load the keys as well.
TEST_F(KeyOptions, EnumerationReadsKeysBesideTheLoadOptions) {
  SetKey(u"Key0005", KeyOption(0, CrcOfBoot(1), 1, {{0, u'q'}}));
  gHotKeys.Records.push_back({});  // a record of an earlier run is dropped
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  ASSERT_EQ(gHotKeys.Records.size(), 1u);
  EXPECT_EQ(gHotKeys.Records[0].UnicodeChar, u'q');
}

}  // namespace
}  // namespace vexo::test
