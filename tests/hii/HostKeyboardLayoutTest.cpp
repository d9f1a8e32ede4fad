/*
 * Tests how the HII database finds, returns, selects and drops keyboard layouts. Layouts are built
 * as raw bytes, wrapped in a keyboard package and then in a package list, and published through
 * the fixture, so what the database hands back can be compared byte for byte. The fixture's read
 * helpers ask first for the size and then for the data, and pass the status out. Layout change
 * events are counted in a static counter that outlives a test, so the test that reads it resets it
 * first.
 */
#include <cstring>

#include "HiiTestWorld.h"

namespace vexo::test {
namespace {

constexpr EFI_GUID kUs = {0xc0e1a2b3, 0x0001, 0x4a00, {0x90, 1, 2, 3, 4, 5, 6, 7}};
constexpr EFI_GUID kFr = {0xc0e1a2b3, 0x0002, 0x4a00, {0x90, 1, 2, 3, 4, 5, 6, 8}};
constexpr EFI_GUID kLayoutListGuid = {0xc0e1a2b3, 0x00ff, 0x4a00, {0x90, 1, 2, 3, 4, 5, 6, 9}};

// One EFI_HII_KEYBOARD_LAYOUT: header, one descriptor per character, one description.
std::vector<UINT8> Layout(const EFI_GUID &guid, std::u16string keys, std::u16string description) {
  // Space for the header is reserved here and filled in last, since the total length and the
  // description offset are known only once everything else is appended.
  std::vector<UINT8> out(sizeof(EFI_HII_KEYBOARD_LAYOUT));
  for (UINTN i = 0; i < keys.size(); ++i) {
    EFI_KEY_DESCRIPTOR d{};
    d.Key = (EFI_KEY)(EfiKeyC1 + i);
    d.Unicode = keys[i];
    d.AffectedAttribute = EFI_AFFECTED_BY_STANDARD_SHIFT;
    const UINT8 *p = reinterpret_cast<const UINT8 *>(&d);
    out.insert(out.end(), p, p + sizeof(d));
  }
  // Offset of the description block from the start of the layout. The block opens with a 16-bit
  // count, written low byte first as 1, 0.
  const UINT32 descriptionsAt = (UINT32)out.size();
  std::u16string text = u"en-US " + description;
  const UINT16 count = 1;
  out.insert(out.end(), {(UINT8)count, 0});
  const UINT8 *t = reinterpret_cast<const UINT8 *>(text.c_str());
  // The + 1 takes in the terminating null and the * 2 turns characters into bytes: "en-US US" has
  // 8 characters, so 18 bytes are appended.
  out.insert(out.end(), t, t + (text.size() + 1) * 2);
  EFI_HII_KEYBOARD_LAYOUT header{(UINT16)out.size(), guid, descriptionsAt, (UINT8)keys.size()};
  std::memcpy(out.data(), &header, sizeof(header));
  return out;
}

// The default count of 0xFFFF stands for the real number of layouts. Any other value is written as
// given, which lets a test claim more layouts than it supplies.
std::vector<UINT8> KeyboardPackage(const std::vector<std::vector<UINT8>> &layouts, UINT16 count = 0xFFFF) {
  std::vector<UINT8> pkg(sizeof(EFI_HII_KEYBOARD_PACKAGE_HDR));
  for (const auto &l : layouts) pkg.insert(pkg.end(), l.begin(), l.end());
  SetHiiPackageHeader(pkg.data(), (UINT32)pkg.size(), EFI_HII_PACKAGE_KEYBOARD_LAYOUT);
  const UINT16 n = count == 0xFFFF ? (UINT16)layouts.size() : count;
  // The 16-bit layout count follows the 4-byte common package header.
  std::memcpy(pkg.data() + 4, &n, sizeof(n));
  return pkg;
}

struct LayoutEvents {
  static inline UINTN signals = 0;
  // Static, so it can be passed as a plain notify function pointer; it needs no context.
  static VOID EFIAPI Count(EFI_EVENT, VOID *) { ++signals; }
};

class KeyboardLayoutTest : public HiiWorld {
 protected:
  // The list buffer dies on return, so later lookups depend on the database having its own copy.
  // EXPECT is used because a gtest ASSERT cannot appear in a function that returns a value.
  EFI_HII_HANDLE Publish(const std::vector<UINT8> &package) {
    const std::vector<UINT8> list = fwbuild::PackageListBuilder(kLayoutListGuid).Add(package).Build();
    EFI_HII_HANDLE h = nullptr;
    EXPECT_EQ(db->NewPackageList(db, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER *>(list.data()), nullptr, &h),
              EFI_SUCCESS);
    return h;
  }

  // Returns GUIDs in the order the database reports them. The length is in bytes, so 32 means two
  // GUIDs. If the sizing call gives anything but EFI_BUFFER_TOO_SMALL, the result is empty and
  // that status goes to the caller.
  std::vector<EFI_GUID> Find(EFI_STATUS *status) {
    UINT16 length = 0;
    *status = db->FindKeyboardLayouts(db, &length, nullptr);
    if (*status != EFI_BUFFER_TOO_SMALL) return {};
    std::vector<EFI_GUID> guids(length / sizeof(EFI_GUID));
    *status = db->FindKeyboardLayouts(db, &length, guids.data());
    return guids;
  }

  // Same two-step read as Find, for one layout. A null guid asks for the current layout.
  std::vector<UINT8> Get(const EFI_GUID *guid, EFI_STATUS *status) {
    UINT16 length = 0;
    *status = db->GetKeyboardLayout(db, guid, &length, nullptr);
    if (*status != EFI_BUFFER_TOO_SMALL) return {};
    std::vector<UINT8> bytes(length);
    *status = db->GetKeyboardLayout(db, guid, &length, reinterpret_cast<EFI_HII_KEYBOARD_LAYOUT *>(bytes.data()));
    bytes.resize(length);
    return bytes;
  }
};

TEST_F(KeyboardLayoutTest, FoundReadAndRemovedWithTheirPackageList) {
  EFI_STATUS status;
  Find(&status);
  EXPECT_EQ(status, EFI_NOT_FOUND);
  const std::vector<UINT8> us = Layout(kUs, u"qwerty", u"US"), fr = Layout(kFr, u"azerty", u"Fran\u00e7ais");
  EFI_HII_HANDLE h = Publish(KeyboardPackage({us, fr}));

  const std::vector<EFI_GUID> found = Find(&status);
  ASSERT_EQ(status, EFI_SUCCESS);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], kUs);
  EXPECT_EQ(found[1], kFr);
  // A non-zero length with a null buffer must be refused as a bad parameter, not reported as too
  // small, although 4 bytes would not hold even one GUID.
  UINT16 length = 4;
  EXPECT_EQ(db->FindKeyboardLayouts(db, &length, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(db->FindKeyboardLayouts(db, nullptr, nullptr), EFI_INVALID_PARAMETER);

  EXPECT_EQ(Get(&kFr, &status), fr);
  EXPECT_EQ(status, EFI_SUCCESS);
  // One byte short is enough to fail, and the call must then report the full size needed.
  length = (UINT16)(fr.size() - 1);
  std::vector<UINT8> small(length);
  EXPECT_EQ(db->GetKeyboardLayout(db, &kFr, &length, reinterpret_cast<EFI_HII_KEYBOARD_LAYOUT *>(small.data())),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(length, fr.size());
  // This GUID names the package list, not a layout, so the lookup must miss.
  const EFI_GUID unknown = kLayoutListGuid;
  Get(&unknown, &status);
  EXPECT_EQ(status, EFI_NOT_FOUND);
  Get(nullptr, &status);  // no current layout yet
  EXPECT_EQ(status, EFI_NOT_FOUND);
  EXPECT_EQ(db->GetKeyboardLayout(db, &kUs, nullptr, nullptr), EFI_INVALID_PARAMETER);

  // Once the list goes, so do its layouts and the current one.
  ASSERT_EQ(db->SetKeyboardLayout(db, &kUs), EFI_SUCCESS);
  ASSERT_EQ(db->RemovePackageList(db, h), EFI_SUCCESS);
  Find(&status);
  EXPECT_EQ(status, EFI_NOT_FOUND);
  Get(nullptr, &status);
  EXPECT_EQ(status, EFI_NOT_FOUND);
  EXPECT_EQ(db->SetKeyboardLayout(db, &kUs), EFI_NOT_FOUND);
}

TEST_F(KeyboardLayoutTest, SetMakesItCurrentAndSignalsTheGroup) {
  LayoutEvents::signals = 0;
  EFI_EVENT listener = nullptr;
  ASSERT_EQ(bs()->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, LayoutEvents::Count, nullptr,
                                &EFI_HII_SET_KEYBOARD_LAYOUT_EVENT_GUID, &listener),
            EFI_SUCCESS);
  const std::vector<UINT8> us = Layout(kUs, u"qwerty", u"US"), fr = Layout(kFr, u"azerty", u"FR");
  Publish(KeyboardPackage({us, fr}));

  EXPECT_EQ(db->SetKeyboardLayout(db, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(db->SetKeyboardLayout(db, &kLayoutListGuid), EFI_NOT_FOUND);
  // Neither the null GUID nor the unknown one may signal the event group.
  EXPECT_EQ(LayoutEvents::signals, 0u);

  EFI_STATUS status;
  ASSERT_EQ(db->SetKeyboardLayout(db, &kFr), EFI_SUCCESS);
  // The counter is read straight after the call, so the notify function must have run by the time
  // SetKeyboardLayout returns.
  EXPECT_EQ(LayoutEvents::signals, 1u);
  EXPECT_EQ(Get(nullptr, &status), fr);
  ASSERT_EQ(db->SetKeyboardLayout(db, &kFr), EFI_SUCCESS);  // every call is announced
  EXPECT_EQ(LayoutEvents::signals, 2u);
  ASSERT_EQ(db->SetKeyboardLayout(db, &kUs), EFI_SUCCESS);
  EXPECT_EQ(LayoutEvents::signals, 3u);
  EXPECT_EQ(Get(nullptr, &status), us);
  EXPECT_EQ(db->SetKeyboardLayout(db, &kLayoutListGuid), EFI_NOT_FOUND);
  EXPECT_EQ(Get(nullptr, &status), us);  // unchanged by a failed set

  // A later package's layout of the same GUID replaces the earlier one.
  const std::vector<UINT8> us2 = Layout(kUs, u"qwertz", u"US 2");
  fakes::FakeHiiDriver driver(st(), kDriverA);
  ASSERT_EQ(driver.Publish(fwbuild::PackageListBuilder(kLayoutListGuid).Add(KeyboardPackage({us2})).Build()),
            EFI_SUCCESS);
  // Still two layouts, not three: the second kUs takes the place of the first instead of being
  // listed beside it.
  EXPECT_EQ(Find(&status).size(), 2u);
  // kUs was the current layout and now reads as the new bytes without another SetKeyboardLayout
  // call.
  EXPECT_EQ(Get(nullptr, &status), us2);
  bs()->CloseEvent(listener);
}

TEST_F(KeyboardLayoutTest, MalformedLayoutsEndTheWalk) {
  const std::vector<UINT8> us = Layout(kUs, u"q", u"US");
  std::vector<UINT8> tooLong = Layout(kFr, u"a", u"FR");
  const UINT16 huge = 0x7000;
  // The layout length is the first field, so overwriting two bytes changes only that; 0x7000 is
  // 28672 bytes, far past the end of the package.
  std::memcpy(tooLong.data(), &huge, sizeof(huge));
  std::vector<UINT8> zero = Layout(kFr, u"a", u"FR");
  // With length 0, a walk that steps by the layout length would never move on.
  std::memset(zero.data(), 0, 2);
  struct Case {
    const char *what;
    std::vector<UINT8> package;
  };
  const Case cases[] = {
      {"layout longer than its package", KeyboardPackage({us, tooLong})},
      {"layout of length 0", KeyboardPackage({us, zero})},
      {"count above the layouts present", KeyboardPackage({us}, 40)},
  };
  for (const Case &c : cases) {
    // Publishing must succeed even for these packages; the damage shows only when layouts are
    // looked up, and the good layout in front is still found.
    EFI_HII_HANDLE h = Publish(c.package);
    EFI_STATUS status;
    const std::vector<EFI_GUID> found = Find(&status);
    ASSERT_EQ(found.size(), 1u) << c.what;
    EXPECT_EQ(found[0], kUs) << c.what;
    // Empties the database for the next case, whose kUs could otherwise be found in this leftover
    // list.
    ASSERT_EQ(db->RemovePackageList(db, h), EFI_SUCCESS);
  }
}

}  // namespace
}  // namespace vexo::test
