/*
 * Runs the driver's entry point over the host platform with scripted start-up steps and checks
 * what stays installed and allocated after success, a warning or a failure. The script lives in
 * gSteps, which the routines read when the entry calls them, so a test sets it before the call.
 * The table test removes one HII protocol or changes one scripted result per row. The tests after
 * it cover the protocol lookup, the shutdown status and the engine's own string package list. A
 * successful entry leaves the screen buffers allocated, so the tests free them at the end.
 */
#include <gtest/gtest.h>

#include <uefi/Hii.h>

#include "EngineWorld.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/BootLogoInvalidate.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo::test {
namespace {

// Scripted results for the routines below. The lambdas capture nothing, so they share this one
// global. The table test assigns it by position, so the order of the members matters.
struct Steps {
  EFI_STATUS loadSetupData = EFI_SUCCESS;
  EFI_STATUS loadCache = EFI_SUCCESS;
  EFI_STATUS consoles = EFI_SUCCESS;
  bool postManagerTable = true;
  bool loadSetupDataCalled = false;
} gSteps;

// Handed out by address as the post manager's table; with postManagerTable false the routine
// returns null instead.
UINT8 gPostManagerTable[8];
EFI_FORM_BROWSER2_PROTOCOL gFormBrowserTable{};

// The real screen buffers; the other steps belong to other parts and are scripted.
const StartupRoutines kTestRoutines = {
    AllocateScreenBuffers,
    [](EFI_HANDLE) {
      // Records that the entry got this far; the rows with a missing HII protocol expect it to
      // stay false.
      gSteps.loadSetupDataCalled = true;
      return gSteps.loadSetupData;
    },
    [] {},
    [](VariableCacheEntry *) { return gSteps.loadCache; },
    []() -> VOID * { return gSteps.postManagerTable ? gPostManagerTable : nullptr; },
    [] {},
    []() -> VOID * { return &gFormBrowserTable; },
    [] { return gSteps.consoles; },
};

// The HII protocol that a row takes off the host's handle before the entry runs.
enum class Missing { None, Font, Database, String, ConfigRouting };

struct Row {
  const char *name;
  Missing missing;
  EFI_STATUS loadSetupData, loadCache, consoles;
  bool postManagerTable;
  EFI_STATUS expected;
  // One answer for three protocols: post manager, form browser and logo invalidation are expected
  // to be present or absent together.
  bool protocolsStay;
  // The two screen buffers make 2 after a successful start. With the buffers gone and the working
  // copy freed as well, the result is -1.
  int blocksDelta;  // pool blocks after the entry minus before (the working copy counts one)
};

// gtest builds the test name from this, so row names must be unique and free of spaces and
// punctuation.
std::string RowName(const ::testing::TestParamInfo<Row> &row) { return row.param.name; }

class DriverEntryTable : public EngineWorld, public ::testing::WithParamInterface<Row> {
 protected:
  // Searches all handles, so it tells whether anyone publishes the protocol. The GUID is copied
  // because LocateProtocol takes a non-const pointer.
  bool Installed(const EFI_GUID &guid) {
    EFI_GUID copy = guid;
    VOID *interface = nullptr;
    return !EFI_ERROR(bs()->LocateProtocol(&copy, nullptr, &interface));
  }
};

TEST_P(DriverEntryTable, FailureHandling) {
  const Row &row = GetParam();
  // The final false clears the call record that the row before may have left set.
  gSteps = {row.loadSetupData, row.loadCache, row.consoles, row.postManagerTable, false};
  switch (row.missing) {
    // The interface pointer has to be the one installed under that GUID, because the uninstall
    // matches both.
    case Missing::Font: UninstallHiiProtocol(EFI_HII_FONT_PROTOCOL_GUID, hii->Font()); break;
    case Missing::Database: UninstallHiiProtocol(EFI_HII_DATABASE_PROTOCOL_GUID, hii->Database()); break;
    case Missing::String: UninstallHiiProtocol(EFI_HII_STRING_PROTOCOL_GUID, hii->Strings()); break;
    case Missing::ConfigRouting: UninstallHiiProtocol(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, hii->Routing()); break;
    case Missing::None: break;
  }

  // A loaded working copy shows whether the engine was shut down.
  gVariableCache.Working = static_cast<VariableCacheEntry *>(AllocateZeroPool(sizeof(VariableCacheEntry)));
  // Taken after the working copy is allocated, so that freeing it shows up as one block less.
  const UINTN before = OutstandingBlocks();

  const EFI_STATUS status = ModuleEntryWith(kTestRoutines, imageHandle, st());
  EXPECT_EQ(status, row.expected);
  // EFI_ERROR is true for codes with the high bit set. A warning lacks it, so the destructors are
  // not expected to run for one.
  EXPECT_EQ(gStartup.DestructorRuns, EFI_ERROR(row.expected) ? 1u : 0u);
  EXPECT_EQ(gSteps.loadSetupDataCalled, row.missing == Missing::None);
  EXPECT_EQ(Installed(POST_MANAGER_PROTOCOL_GUID), row.protocolsStay);
  EXPECT_EQ(Installed(EFI_FORM_BROWSER2_PROTOCOL_GUID), row.protocolsStay);
  EXPECT_EQ(Installed(BOOT_LOGO_INVALIDATE_PROTOCOL_GUID), row.protocolsStay);
  // UINTN is unsigned, so both counts are cast first; otherwise a change of -1 would be a huge
  // number.
  EXPECT_EQ((INTN)OutstandingBlocks() - (INTN)before, row.blocksDelta);
  if (!EFI_ERROR(status)) {
    EXPECT_EQ(gPostState, 0u);
  }

  // After a success these blocks are still allocated. After a failure the buffer pointers may
  // already be null, which FreeAndClear accepts.
  FreeWorkingCopy();
  FreeAndClear(&gTextScreen.Shadow);
  FreeAndClear(&gTextScreen.Screen);
}

// PostManagerMissing differs from the other rows without protocols: a null table leaves them
// uninstalled, yet the entry returns success and keeps its two buffers.
INSTANTIATE_TEST_SUITE_P(
    Startup, DriverEntryTable,
    ::testing::Values(
        Row{"Starts", Missing::None, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, true, EFI_SUCCESS, true, 2},
        Row{"NoFont", Missing::Font, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, true, EFI_NOT_FOUND, false, 0},
        Row{"NoDatabase", Missing::Database, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, true, EFI_NOT_FOUND, false, 0},
        Row{"NoString", Missing::String, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, true, EFI_NOT_FOUND, false, 0},
        Row{"NoConfigRouting", Missing::ConfigRouting, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, true, EFI_NOT_FOUND,
            false, 0},
        // ShutdownSetupEngine frees the working copy; the screen buffers go too.
        Row{"SetupDataFails", Missing::None, EFI_VOLUME_CORRUPTED, EFI_SUCCESS, EFI_SUCCESS, true,
            EFI_VOLUME_CORRUPTED, false, -1},
        Row{"CacheFails", Missing::None, EFI_SUCCESS, EFI_OUT_OF_RESOURCES, EFI_SUCCESS, true, EFI_OUT_OF_RESOURCES,
            false, 0},
        Row{"PostManagerMissing", Missing::None, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, false, EFI_SUCCESS, false, 2},
        Row{"ConsoleRegistrationFails", Missing::None, EFI_SUCCESS, EFI_SUCCESS, EFI_DEVICE_ERROR, true,
            EFI_DEVICE_ERROR, false, -1},
        // A warning is no failure: nothing is undone and the destructors do not run.
        Row{"ConsoleWarning", Missing::None, EFI_SUCCESS, EFI_SUCCESS, EFI_WARN_STALE_DATA, true,
            EFI_WARN_STALE_DATA, true, 2}),
    RowName);

using DriverEntryWorld = EngineWorld;

// The first success sets ConfigRoutingLocated, so removing that protocol later goes unnoticed. The
// string protocol is looked up on each call, and its removal makes the lookup fail.
TEST_F(DriverEntryWorld, ConfigRoutingIsLookedUpOnce) {
  ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
  EXPECT_TRUE(gStartup.ConfigRoutingLocated);
  UninstallHiiProtocol(EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, hii->Routing());
  EXPECT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
  UninstallHiiProtocol(EFI_HII_STRING_PROTOCOL_GUID, hii->Strings());
  EXPECT_EQ(LocateHiiProtocols(), EFI_NOT_FOUND);
}

TEST_F(DriverEntryWorld, ShutdownReturnsTheStatusItWasGiven) {
  for (EFI_STATUS status : {EFI_SUCCESS, EFI_WARN_STALE_DATA, EFI_NOT_FOUND}) {
    EXPECT_EQ(ShutdownSetupEngine(status), status);
  }
}

TEST_F(DriverEntryWorld, OwnPackageListServesTheStringsOfMinusOne) {
  // The string is added as one text for both languages, so it is also found when PlatformLang is
  // fr-FR.
  fwbuild::StringPackageBuilder strings({"en-US", "fr-FR"});
  const EFI_STRING_ID id = strings.Add(u"Setup engine");
  const std::vector<UINT8> list = fwbuild::PackageListBuilder(kEngineListGuid).Add(strings.Packages()).Build();
  // The entry takes the list from the image handle, so it must be installed there first. The
  // interface is the vector's own storage, which has to stay alive and unchanged meanwhile.
  InstallFakeProtocol(EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, const_cast<UINT8 *>(list.data()), imageHandle);
  SetPlatformLang("fr-FR");
  gSteps = {};
  ASSERT_EQ(ModuleEntryWith(kTestRoutines, imageHandle, st()), EFI_SUCCESS);
  ASSERT_NE(gStartup.OwnHiiHandle, nullptr);

  CHAR16 *text = GetHiiString(kOwnPackageList, id, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"Setup engine");
  FreeAndClear(&text);

  // The logo protocol sits on the post manager's handle and answers EFI_SUCCESS.
  VOID *logo = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(gStartup.ProtocolHandle, const_cast<EFI_GUID *>(&BOOT_LOGO_INVALIDATE_PROTOCOL_GUID),
                                 &logo),
            EFI_SUCCESS);
  EXPECT_EQ(static_cast<BootLogoInvalidateProtocol *>(logo)->Invalidate(), EFI_SUCCESS);
  FreeAndClear(&gTextScreen.Shadow);
  FreeAndClear(&gTextScreen.Screen);
}

}  // namespace
}  // namespace vexo::test
