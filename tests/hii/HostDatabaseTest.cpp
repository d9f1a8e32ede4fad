/*
 * Exercises the package database and the string protocol on top of it: lists are published, looked
 * up, exported, updated and removed, and strings are read and added through the same list handle.
 * Expected bytes come from a locally built list with a device-path package spliced in, because
 * registering under a driver handle that has a path extends the list. Exports follow the two-call
 * pattern, first asking for the size with a null buffer and then filling it. The notification
 * callbacks keep static state, which has to be reset before they are registered.
 */
#include <cstring>

#include "HiiTestWorld.h"

namespace vexo::test {
namespace {

// list with package inserted before its END package.
std::vector<UINT8> WithPackage(std::vector<UINT8> list, const std::vector<UINT8> &package) {
  // The END package is a bare 4-byte header, so the new package goes in four bytes before the end
  // of the list.
  list.insert(list.end() - 4, package.begin(), package.end());
  // The list header counts the whole list, so its length has to grow with the insertion or it
  // would no longer match the bytes.
  const UINT32 length = (UINT32)list.size();
  std::memcpy(&list[offsetof(EFI_HII_PACKAGE_LIST_HEADER, PackageLength)], &length, sizeof(length));
  return list;
}

// Returns an empty vector on any failure, so comparing the result with a real list fails the test
// without a separate status check.
std::vector<UINT8> Export(EFI_HII_DATABASE_PROTOCOL *db, EFI_HII_HANDLE h) {
  UINTN size = 0;
  if (db->ExportPackageLists(db, h, &size, nullptr) != EFI_BUFFER_TOO_SMALL) return {};
  std::vector<UINT8> out(size);
  if (db->ExportPackageLists(db, h, &size, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER *>(out.data())) !=
      EFI_SUCCESS) {
    return {};
  }
  return out;
}

TEST_F(HiiWorld, PublishedFormSetListsExportsAndReadsBack) {
  fakes::FakeHiiDriver driver(st(), kDriverA);
  ASSERT_EQ(driver.Status(), EFI_SUCCESS);
  const std::vector<UINT8> list = FormSetList(kFormSetGuid);
  EFI_HII_HANDLE h = nullptr;
  ASSERT_EQ(driver.Publish(list, &h), EFI_SUCCESS);
  const UINTN value = reinterpret_cast<UINTN>(h);
  // A handle is opaque, but it must not be mistaken for null or for an all-ones value of 16 bits
  // or of full width.
  EXPECT_NE(value, 0u);
  EXPECT_NE(value, 0xFFFFu);
  EXPECT_NE(value, ~(UINTN)0);

  // Listed among the lists with forms, and owned by the driver.
  UINTN size = 0;
  ASSERT_EQ(db->ListPackageLists(db, EFI_HII_PACKAGE_FORMS, nullptr, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  // The size is in bytes, not in handles, so one matching list reports the size of one handle.
  ASSERT_EQ(size, sizeof(EFI_HII_HANDLE));
  EFI_HII_HANDLE listed = nullptr;
  ASSERT_EQ(db->ListPackageLists(db, EFI_HII_PACKAGE_FORMS, nullptr, &size, &listed), EFI_SUCCESS);
  EXPECT_EQ(listed, h);
  // Back to zero, so that a match would show as EFI_BUFFER_TOO_SMALL. No match at all is a
  // different status.
  size = 0;
  EXPECT_EQ(db->ListPackageLists(db, EFI_HII_PACKAGE_FONTS, nullptr, &size, nullptr), EFI_NOT_FOUND);
  EFI_HANDLE owner = nullptr;
  ASSERT_EQ(db->GetPackageListHandle(db, h, &owner), EFI_SUCCESS);
  EXPECT_EQ(owner, driver.Handle());

  // Exported byte for byte as registered, with the driver's device path added.
  EXPECT_EQ(Export(db, h), WithPackage(list, fwbuild::DevicePathPackage(driver.DevicePath())));

  // Strings in both languages, and the languages themselves.
  EFI_STATUS status;
  EXPECT_EQ(GetString(h, 2, "en-US", &status), u"Fan control");
  EXPECT_EQ(status, EFI_SUCCESS);
  // Language tags are matched without regard to case: fr-fr finds the fr-FR strings.
  EXPECT_EQ(GetString(h, 2, "fr-fr", &status), u"Ventilateur");
  char langs[32];
  size = sizeof(langs);
  ASSERT_EQ(str->GetLanguages(str, h, langs, &size), EFI_SUCCESS);
  EXPECT_STREQ(langs, "en-US;fr-FR");
  size = 3;
  EXPECT_EQ(str->GetLanguages(str, h, langs, &size), EFI_BUFFER_TOO_SMALL);
  // The reported size includes the separator and the terminating null: 5 + 1 + 5 + 1 = 12.
  EXPECT_EQ(size, 12u);

  ASSERT_EQ(driver.Unpublish(h), EFI_SUCCESS);
  size = 0;
  // The handle is dead once its list is removed, even for a plain size query.
  EXPECT_EQ(db->ExportPackageLists(db, h, &size, nullptr), EFI_NOT_FOUND);
}

TEST_F(HiiWorld, GetStringStatusesFollowTheLanguageRules) {
  fakes::FakeHiiDriver driver(st(), kDriverA);
  EFI_HII_HANDLE h = nullptr;
  ASSERT_EQ(driver.Publish(FormSetList(kFormSetGuid), &h), EFI_SUCCESS);
  struct Case {
    const char *language;
    EFI_STRING_ID id;
    EFI_STATUS status;
  };
  // An id that exists only in other languages gives EFI_INVALID_LANGUAGE, while an id that no
  // language holds gives EFI_NOT_FOUND.
  const Case cases[] = {
      {"en-US", 1, EFI_SUCCESS},  {"EN-us", 1, EFI_SUCCESS},
      {"de-DE", 1, EFI_INVALID_LANGUAGE},  // the id exists, not in this language
      {"en", 1, EFI_INVALID_LANGUAGE},     // no prefix matching at this level
      {"en-US", 9, EFI_NOT_FOUND},         {"en-US", 0, EFI_NOT_FOUND},
  };
  for (const Case &c : cases) {
    // With no room offered, a string that is found answers EFI_BUFFER_TOO_SMALL. The check below
    // therefore expects that status in place of success.
    UINTN size = 0;
    EFI_STATUS s = str->GetString(str, c.language, h, c.id, nullptr, &size, nullptr);
    EXPECT_EQ(s, c.status == EFI_SUCCESS ? EFI_BUFFER_TOO_SMALL : c.status) << c.language << " " << c.id;
  }
  // A size that promises room together with a null buffer is a caller error, unlike the size query
  // with zero above.
  UINTN size = 4;
  EXPECT_EQ(str->GetString(str, "en-US", h, 1, nullptr, &size, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(str->GetString(str, nullptr, h, 1, nullptr, &size, nullptr), EFI_INVALID_PARAMETER);
  // Zero again, so that the unknown handle is the only thing wrong with the call.
  size = 0;
  EXPECT_EQ(str->GetString(str, "en-US", reinterpret_cast<EFI_HII_HANDLE>(0x1234), 1, nullptr, &size, nullptr),
            EFI_NOT_FOUND);
}

TEST_F(HiiWorld, NewAndSetStringRoundTripAndExport) {
  fakes::FakeHiiDriver driver(st(), kDriverA);
  EFI_HII_HANDLE h = nullptr;
  ASSERT_EQ(driver.Publish(FormSetList(kFormSetGuid), &h), EFI_SUCCESS);
  EFI_STRING_ID id = 0;
  CHAR16 text[] = u"Nouveau";
  ASSERT_EQ(str->NewString(str, h, &id, "fr-FR", nullptr, text, nullptr), EFI_SUCCESS);
  // The published list already uses ids 1 and 2, so the next free one is 3.
  EXPECT_EQ(id, 3);
  EFI_STATUS status;
  EXPECT_EQ(GetString(h, id, "fr-FR", &status), u"Nouveau");
  GetString(h, id, "en-US", &status);
  EXPECT_EQ(status, EFI_INVALID_LANGUAGE);  // reserved in en-US until set there
  CHAR16 en[] = u"New";
  ASSERT_EQ(str->SetString(str, h, id, "en-US", en, nullptr), EFI_SUCCESS);
  EXPECT_EQ(GetString(h, id, "en-US", &status), u"New");
  EXPECT_EQ(str->SetString(str, h, 50, "en-US", en, nullptr), EFI_NOT_FOUND);
  // SetString does not create a language: ja-JP has no string package yet, so the call fails
  // although the id exists.
  EXPECT_EQ(str->SetString(str, h, id, "ja-JP", en, nullptr), EFI_NOT_FOUND);

  // A new language creates a string package, and an export carries the new strings.
  CHAR16 ja[] = u"\u65b0";
  EFI_STRING_ID jaId = 0;
  ASSERT_EQ(str->NewString(str, h, &jaId, "ja-JP", u"Japanese", ja, nullptr), EFI_SUCCESS);
  UINTN size = 0;
  ASSERT_EQ(db->ExportPackageLists(db, h, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  std::vector<UINT8> exported(size);
  ASSERT_EQ(db->ExportPackageLists(db, h, &size, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER *>(exported.data())),
            EFI_SUCCESS);
  // Registering the exported bytes under a second driver shows that the export alone carries the
  // strings, with no help from the first list.
  fakes::FakeHiiDriver other(st(), kDriverB);
  EFI_HII_HANDLE copy = nullptr;
  ASSERT_EQ(other.Publish(exported, &copy), EFI_SUCCESS);
  EXPECT_EQ(GetString(copy, id, "en-US", &status), u"New");
  EXPECT_EQ(GetString(copy, jaId, "ja-JP", &status), u"\u65b0");
  char langs[64];
  size = sizeof(langs);
  ASSERT_EQ(str->GetLanguages(str, copy, langs, &size), EFI_SUCCESS);
  // The added language comes after the two published ones.
  EXPECT_STREQ(langs, "en-US;fr-FR;ja-JP");
}

// Records notifications in order. The callback is a plain function with no context argument, so
// the log has to be static, and it outlives a test unless it is cleared.
struct NotifyLog {
  static inline std::vector<std::pair<UINT8, EFI_HII_DATABASE_NOTIFY_TYPE>> events;
  static EFI_STATUS EFIAPI Record(UINT8 type, CONST EFI_GUID *, CONST EFI_HII_PACKAGE_HEADER *package, EFI_HII_HANDLE,
                                  EFI_HII_DATABASE_NOTIFY_TYPE kind) {
    EXPECT_EQ(HiiPackageType(package), type);
    events.emplace_back(type, kind);
    return EFI_SUCCESS;
  }
};

TEST_F(HiiWorld, PackageNotificationsComeAtTheRightMoments) {
  NotifyLog::events.clear();
  EFI_HANDLE forms = nullptr, strings = nullptr;
  // The forms callback does not ask for exports and the strings callback asks for nothing else, so
  // each event in the log can be traced to one of the two registrations.
  ASSERT_EQ(db->RegisterPackageNotify(db, EFI_HII_PACKAGE_FORMS, nullptr, NotifyLog::Record,
                                      EFI_HII_DATABASE_NOTIFY_NEW_PACK | EFI_HII_DATABASE_NOTIFY_REMOVE_PACK |
                                          EFI_HII_DATABASE_NOTIFY_ADD_PACK,
                                      &forms),
            EFI_SUCCESS);
  ASSERT_EQ(db->RegisterPackageNotify(db, EFI_HII_PACKAGE_STRINGS, nullptr, NotifyLog::Record,
                                      EFI_HII_DATABASE_NOTIFY_EXPORT_PACK, &strings),
            EFI_SUCCESS);
  fakes::FakeHiiDriver driver(st(), kDriverA);
  EFI_HII_HANDLE h = nullptr;
  ASSERT_EQ(driver.Publish(FormSetList(kFormSetGuid), &h), EFI_SUCCESS);
  UINTN size = 0;
  db->ExportPackageLists(db, h, &size, nullptr);  // too small: nothing exported, no notification
  std::vector<UINT8> buffer(size);
  ASSERT_EQ(db->ExportPackageLists(db, h, &size, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER *>(buffer.data())),
            EFI_SUCCESS);
  // Replacing the forms: the old package goes (REMOVE), the new one comes (ADD).
  fwbuild::IfrBuilder ifr;
  ifr.FormSet(kFormSetGuid, 1, 0).Form(1, 1);
  // The update holds only a forms package, so only the forms are replaced and the string packages
  // raise no event.
  const std::vector<UINT8> update = fwbuild::PackageListBuilder(kFormSetGuid).Add(ifr.FormPackage()).Build();
  ASSERT_EQ(db->UpdatePackageList(db, h, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER *>(update.data())),
            EFI_SUCCESS);
  ASSERT_EQ(driver.Unpublish(h), EFI_SUCCESS);
  ASSERT_EQ(db->UnregisterPackageNotify(db, forms), EFI_SUCCESS);
  // The notify handle is spent after the first call, so using it again finds nothing.
  EXPECT_EQ(db->UnregisterPackageNotify(db, forms), EFI_NOT_FOUND);
  ASSERT_EQ(driver.Publish(FormSetList(kFormSetGuid), &h), EFI_SUCCESS);  // no longer heard

  // Publishing gives NEW, the one successful export gives an event for each of the two string
  // packages, the update gives REMOVE and then ADD, and unpublishing gives the last REMOVE.
  const std::vector<std::pair<UINT8, EFI_HII_DATABASE_NOTIFY_TYPE>> expected = {
      {EFI_HII_PACKAGE_FORMS, EFI_HII_DATABASE_NOTIFY_NEW_PACK},
      {EFI_HII_PACKAGE_STRINGS, EFI_HII_DATABASE_NOTIFY_EXPORT_PACK},
      {EFI_HII_PACKAGE_STRINGS, EFI_HII_DATABASE_NOTIFY_EXPORT_PACK},
      {EFI_HII_PACKAGE_FORMS, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK},
      {EFI_HII_PACKAGE_FORMS, EFI_HII_DATABASE_NOTIFY_ADD_PACK},
      {EFI_HII_PACKAGE_FORMS, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK},
  };
  EXPECT_EQ(NotifyLog::events, expected);
  db->UnregisterPackageNotify(db, strings);
}

TEST_F(HiiWorld, MalformedPackageListsAreRefused) {
  std::vector<UINT8> list = FormSetList(kFormSetGuid);
  EFI_HII_HANDLE h = nullptr;
  std::vector<UINT8> bad = list;
  // The largest length the 24-bit field can hold, far past the end of the list.
  SetHiiPackageHeader(&bad[sizeof(EFI_HII_PACKAGE_LIST_HEADER)], 0xFFFFFF, EFI_HII_PACKAGE_FORMS);
  EXPECT_EQ(db->NewPackageList(db, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER *>(bad.data()), nullptr, &h),
            EFI_INVALID_PARAMETER);
  bad = list;
  // A length of 2 is shorter than the 4-byte package header itself.
  SetHiiPackageHeader(&bad[sizeof(EFI_HII_PACKAGE_LIST_HEADER)], 2, EFI_HII_PACKAGE_FORMS);
  EXPECT_EQ(db->NewPackageList(db, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER *>(bad.data()), nullptr, &h),
            EFI_INVALID_PARAMETER);
  // The unedited list is accepted, so the two refusals above came from the changed lengths.
  ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER *>(list.data()), nullptr, &h),
            EFI_SUCCESS);
  EFI_HII_HANDLE again = nullptr;
  // The same list GUID under the same driver handle, here null, is refused while the first list is
  // still registered.
  EXPECT_EQ(db->NewPackageList(db, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER *>(list.data()), nullptr, &again),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(db->RemovePackageList(db, h), EFI_SUCCESS);
}

// Counts notifications only. The count is static for want of a context argument and must be zeroed
// before each use.
struct DevicePathNotices {
  static inline UINTN count = 0;
  static EFI_STATUS EFIAPI Record(UINT8, CONST EFI_GUID *, CONST EFI_HII_PACKAGE_HEADER *, EFI_HII_HANDLE,
                                  EFI_HII_DATABASE_NOTIFY_TYPE) {
    ++count;
    return EFI_SUCCESS;
  }
};

TEST_F(HiiWorld, DriverDevicePathBecomesADevicePathPackage) {
  DevicePathNotices::count = 0;
  EFI_HANDLE notify = nullptr;
  // Registered before the first publish, so that the package added for the driver's path is
  // counted.
  ASSERT_EQ(db->RegisterPackageNotify(db, EFI_HII_PACKAGE_DEVICE_PATH, nullptr, DevicePathNotices::Record,
                                      EFI_HII_DATABASE_NOTIFY_NEW_PACK, &notify),
            EFI_SUCCESS);
  fakes::FakeHiiDriver driver(st(), kDriverA);
  const std::vector<UINT8> list = FormSetList(kFormSetGuid);
  const std::vector<UINT8> pathPackage = fwbuild::DevicePathPackage(driver.DevicePath());
  EFI_HII_HANDLE h = nullptr;
  ASSERT_EQ(driver.Publish(list, &h), EFI_SUCCESS);
  EXPECT_EQ(DevicePathNotices::count, 1u);
  UINTN size = sizeof(EFI_HII_HANDLE);
  EFI_HII_HANDLE listed = nullptr;
  ASSERT_EQ(db->ListPackageLists(db, EFI_HII_PACKAGE_DEVICE_PATH, nullptr, &size, &listed), EFI_SUCCESS);
  EXPECT_EQ(listed, h);

  // A list that brings its own device-path package keeps just that one.
  fakes::FakeHiiDriver other(st(), kDriverB);
  // The list carries driver a's kind of path but is published by a driver with another one, so an
  // added or replaced path package would show in the export.
  const std::vector<UINT8> own = WithPackage(list, pathPackage);
  EFI_HII_HANDLE h2 = nullptr;
  ASSERT_EQ(other.Publish(own, &h2), EFI_SUCCESS);
  EXPECT_EQ(Export(db, h2), own);

  // No driver handle, or a handle without a device path: nothing is added.
  EFI_HII_HANDLE bare = nullptr;
  // The same bytes are registered twice below. That is allowed because the driver handles differ:
  // first null, then a handle without a path.
  const auto *header = reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER *>(list.data());
  ASSERT_EQ(db->NewPackageList(db, header, nullptr, &bare), EFI_SUCCESS);
  EXPECT_EQ(Export(db, bare), list);
  // Only lends its address as the protocol interface; static storage keeps that address valid
  // after the test body ends.
  static UINT8 marker;
  const EFI_GUID someProtocol = {0x0badf00d, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EFI_HANDLE pathless = InstallFakeProtocol(someProtocol, &marker);
  EFI_HII_HANDLE h3 = nullptr;
  ASSERT_EQ(db->NewPackageList(db, header, pathless, &h3), EFI_SUCCESS);
  EXPECT_EQ(Export(db, h3), list);
  // One for the path added to the first list and one for the package the second list brought
  // along; the last two lists add none.
  EXPECT_EQ(DevicePathNotices::count, 2u);
  db->UnregisterPackageNotify(db, notify);
}

}  // namespace
}  // namespace vexo::test
