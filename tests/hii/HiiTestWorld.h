// A platform with the host HII installed, and a small form set with strings to publish.
#pragma once

#include "PlatformFixture.h"
#include "tests/support/hii/FakeHiiDriver.h"
#include "fwbuild/hii/IfrBuilder.h"
#include "fwbuild/hii/PackageList.h"
#include "fwbuild/hii/StringPackageBuilder.h"
#include "hii/HiiHost.h"

namespace vexo::test {

inline constexpr EFI_GUID kFormSetGuid = {0x7b59104a, 0xc00d, 0x4158, {0x87, 0xff, 0xf0, 0x4d, 0x63, 0x96, 0xa9, 0x15}};
inline constexpr EFI_GUID kDriverA = {0x1a2b3c4d, 0x0001, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
inline constexpr EFI_GUID kDriverB = {0x1a2b3c4d, 0x0002, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 8}};

// Each test gets a platform of its own with the HII protocols already located. The pointers below
// are borrowed from that platform: the fixture does not free them, and they must not be kept
// beyond the test.
class HiiWorld : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // Has to come before the lookups, which find only what is installed. A failed ASSERT in SetUp
    // leaves it at once, and the test body is then skipped.
    ASSERT_EQ(host::InstallHii(platform()), EFI_SUCCESS);
    hii = platform().Find<host::HiiHost>();
    ASSERT_NE(hii, nullptr);
    db = Locate<EFI_HII_DATABASE_PROTOCOL>(EFI_HII_DATABASE_PROTOCOL_GUID);
    str = Locate<EFI_HII_STRING_PROTOCOL>(EFI_HII_STRING_PROTOCOL_GUID);
    routing = Locate<EFI_HII_CONFIG_ROUTING_PROTOCOL>(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID);
    font = Locate<EFI_HII_FONT_PROTOCOL>(EFI_HII_FONT_PROTOCOL_GUID);
  }

  template <class T>
  T *Locate(const EFI_GUID &guid) {
    // LocateProtocol takes a pointer to a non-const GUID, so the constant is copied first.
    EFI_GUID g = guid;
    VOID *p = nullptr;
    // ASSERT cannot be used in a function that returns a value, so a failed lookup is recorded and
    // the function still returns p, which starts as null.
    EXPECT_EQ(bs()->LocateProtocol(&g, nullptr, &p), EFI_SUCCESS);
    return static_cast<T *>(p);
  }

  // A form set over a 16-byte buffer varstore "Setup" of formSet, with strings in the languages.
  std::vector<UINT8> FormSetList(const EFI_GUID &formSet, std::vector<std::string> languages = {"en-US", "fr-FR"}) {
    fwbuild::StringPackageBuilder strings(std::move(languages));
    // The strings come before the form, because its opcodes refer to them by the IDs that Add
    // returns.
    const EFI_STRING_ID title = strings.Add(u"Main");
    const EFI_STRING_ID prompt = strings.Add(u"Fan control");
    // Only the last language gets its own prompt, so by default fr-FR reads "Ventilateur". With a
    // single language this replaces "Fan control". The list must not be empty, as back() needs an
    // element.
    strings.Set(prompt, strings.Languages().back(), u"Ventilateur");
    fwbuild::IfrBuilder ifr;
    ifr.FormSet(formSet, title, 0)
        .VarStore(formSet, 1, 16, "Setup")
        .Form(1, title)
        .CheckBox({prompt, 0, 0x100, 1, 3, 0});
    return fwbuild::PackageListBuilder(formSet).Add(ifr.FormPackage()).Add(strings.Packages()).Build();
  }

  std::u16string GetString(EFI_HII_HANDLE h, EFI_STRING_ID id, const char *lang, EFI_STATUS *status) {
    // Asks twice: with size 0 and no buffer to learn the length, then with a buffer of that
    // length.
    UINTN size = 0;
    *status = str->GetString(str, lang, h, id, nullptr, &size, nullptr);
    // Any other status, such as that for an unknown string, goes to the caller with an empty text.
    if (*status != EFI_BUFFER_TOO_SMALL) return {};
    std::u16string text(size / 2, 0);
    *status = str->GetString(str, lang, h, id, text.data(), &size, nullptr);
    // The size is in bytes and includes the terminator: "Main" takes 10 bytes, so 10 / 2 - 1
    // leaves 4 characters.
    text.resize(size / 2 - 1);
    return text;
  }

  host::HiiHost *hii = nullptr;
  EFI_HII_DATABASE_PROTOCOL *db = nullptr;
  EFI_HII_STRING_PROTOCOL *str = nullptr;
  EFI_HII_CONFIG_ROUTING_PROTOCOL *routing = nullptr;
  EFI_HII_FONT_PROTOCOL *font = nullptr;
};

}  // namespace vexo::test
