#include <gtest/gtest.h>

#include <uefi/Hii.h>

#include "FakeFirmware.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/BootLogoInvalidate.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/pending/SetupData.h"

using namespace vexo;

namespace {

struct Steps {
  EFI_STATUS loadSetupData = EFI_SUCCESS;
  EFI_STATUS loadCache = EFI_SUCCESS;
  EFI_STATUS consoles = EFI_SUCCESS;
  bool loadSetupDataCalled = false;
} gSteps;

UINT8 gPostManagerTable[8];
UINT8 gFormBrowserTable[8];

const StartupRoutines kTestRoutines = {
    [](UINT8) -> EFI_STATUS { return EFI_SUCCESS; },
    [](EFI_HANDLE) {
      gSteps.loadSetupDataCalled = true;
      return gSteps.loadSetupData;
    },
    [] {},
    [](VariableCacheEntry *) { return gSteps.loadCache; },
    []() -> VOID * { return gPostManagerTable; },
    [] {},
    []() -> VOID * { return gFormBrowserTable; },
    [] { return gSteps.consoles; },
};

enum class Missing { None, Font, Database, String, ConfigRouting };

struct Row {
  const char *name;
  Missing missing;
  EFI_STATUS loadSetupData, loadCache, consoles;
  bool failPostManagerInstall;
  EFI_STATUS expected;
  bool protocolsStay;
  bool cacheFreed;
};

std::string RowName(const ::testing::TestParamInfo<Row> &row) { return row.param.name; }

class DriverEntryTable : public ::testing::TestWithParam<Row> {};

TEST_P(DriverEntryTable, FailureHandling) {
  const Row &row = GetParam();
  ResetEngineState();
  gSteps = {row.loadSetupData, row.loadCache, row.consoles, false};
  test::FakeFirmware fw;
  static UINT8 font, database, string, routing;
  if (row.missing != Missing::Font) fw.Add(nullptr, EFI_HII_FONT_PROTOCOL_GUID, &font);
  if (row.missing != Missing::Database) fw.Add(nullptr, EFI_HII_DATABASE_PROTOCOL_GUID, &database);
  if (row.missing != Missing::String) fw.Add(nullptr, EFI_HII_STRING_PROTOCOL_GUID, &string);
  if (row.missing != Missing::ConfigRouting) fw.Add(nullptr, EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, &routing);
  if (row.failPostManagerInstall) fw.failGuid = POST_MANAGER_PROTOCOL_GUID;

  // A loaded working copy shows whether the engine was shut down.
  RunLibraryConstructors(fw.ImageHandle(), fw.SystemTable());
  gSetupData.VariableCount = 1;
  gVariableCache.Working = static_cast<VariableCacheEntry *>(AllocateZeroPool(sizeof(VariableCacheEntry)));

  const EFI_STATUS status = ModuleEntryWith(kTestRoutines, fw.ImageHandle(), fw.SystemTable());
  EXPECT_EQ(status, row.expected);
  EXPECT_EQ(gStartup.DestructorRuns, EFI_ERROR(row.expected) ? 1u : 0u);
  EXPECT_EQ(gSteps.loadSetupDataCalled, row.missing == Missing::None);
  EXPECT_EQ(fw.Has(POST_MANAGER_PROTOCOL_GUID), row.protocolsStay);
  EXPECT_EQ(fw.Has(EFI_FORM_BROWSER2_PROTOCOL_GUID), row.protocolsStay);
  EXPECT_EQ(fw.Has(BOOT_LOGO_INVALIDATE_PROTOCOL_GUID), row.protocolsStay);
  EXPECT_EQ(gVariableCache.Working == nullptr, row.cacheFreed);
  FreeWorkingCopy(gSetupData.VariableCount);
  EXPECT_EQ(fw.LiveBlocks(), 0);
  ResetEngineState();
}

INSTANTIATE_TEST_SUITE_P(
    Startup, DriverEntryTable,
    ::testing::Values(
        Row{"Starts", Missing::None, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, false, EFI_SUCCESS, true, false},
        Row{"NoFont", Missing::Font, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, false, EFI_NOT_FOUND, false, false},
        Row{"NoDatabase", Missing::Database, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, false, EFI_NOT_FOUND, false, false},
        Row{"NoString", Missing::String, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, false, EFI_NOT_FOUND, false, false},
        Row{"NoConfigRouting", Missing::ConfigRouting, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, false, EFI_NOT_FOUND,
            false, false},
        Row{"SetupDataFails", Missing::None, EFI_VOLUME_CORRUPTED, EFI_SUCCESS, EFI_SUCCESS, false,
            EFI_VOLUME_CORRUPTED, false, true},
        Row{"CacheFails", Missing::None, EFI_SUCCESS, EFI_OUT_OF_RESOURCES, EFI_SUCCESS, false, EFI_OUT_OF_RESOURCES,
            false, false},
        Row{"PostManagerInstallFails", Missing::None, EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS, true, EFI_SUCCESS, false,
            false},
        Row{"ConsoleRegistrationFails", Missing::None, EFI_SUCCESS, EFI_SUCCESS, EFI_DEVICE_ERROR, false,
            EFI_DEVICE_ERROR, false, false}),
    RowName);

TEST(LocateHiiProtocols, ConfigRoutingIsLookedUpOnce) {
  ResetEngineState();
  test::FakeFirmware fw;
  static UINT8 font, database, string, routing;
  fw.Add(nullptr, EFI_HII_FONT_PROTOCOL_GUID, &font);
  fw.Add(nullptr, EFI_HII_DATABASE_PROTOCOL_GUID, &database);
  fw.Add(nullptr, EFI_HII_STRING_PROTOCOL_GUID, &string);
  fw.Add(nullptr, EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID, &routing);
  RunLibraryConstructors(fw.ImageHandle(), fw.SystemTable());
  ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
  EXPECT_TRUE(gStartup.ConfigRoutingLocated);

  test::FakeFirmware withoutRouting;
  withoutRouting.Add(nullptr, EFI_HII_FONT_PROTOCOL_GUID, &font);
  withoutRouting.Add(nullptr, EFI_HII_DATABASE_PROTOCOL_GUID, &database);
  withoutRouting.Add(nullptr, EFI_HII_STRING_PROTOCOL_GUID, &string);
  gBS = withoutRouting.SystemTable()->BootServices;
  EXPECT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
  EXPECT_EQ(ShutdownSetupEngine(EFI_WARN_STALE_DATA), EFI_WARN_STALE_DATA);
  EXPECT_EQ(ShutdownSetupEngine(EFI_SUCCESS), EFI_SUCCESS);
  ResetEngineState();
}

TEST(BootLogoInvalidate, AlwaysSucceeds) { EXPECT_EQ(gBootLogoInvalidateProtocol.Invalidate(), EFI_SUCCESS); }

}  // namespace
