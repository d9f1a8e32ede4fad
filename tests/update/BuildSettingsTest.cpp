// The build settings record: written by fwbuild, read over the defaults, entries that do not
// fit skipped, unknown ones passed over.
#include <gtest/gtest.h>

#include "UpdateWorld.h"
#include "lib/Utf16.h"
#include "fwbuild/image/BuildSettingsWriter.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo::test {
namespace {

class BuildSettingsTest : public UpdateWorld {};

TEST_F(BuildSettingsTest, WithoutASectionTheDefaultsHold) {
  const UpdateBuildSettings &settings = GetUpdateBuildSettings();
  EXPECT_STREQ(settings.ModelId, "KYX-Q770-NOVA-MARINE");
  EXPECT_STREQ(settings.ModelName, "KYX Q770-NOVA MARINE");
  EXPECT_STREQ(settings.VersionPart1, "04");
  EXPECT_STREQ(settings.VersionPart2, "09");
  EXPECT_STREQ(settings.BuildDate, "08/24/2018");
  EXPECT_EQ(settings.ConsoleLockPassword[0], 0);
}

TEST_F(BuildSettingsTest, EntriesApplyOverTheDefaults) {
  Bytes record = *fwbuild::BuildSettingsBuilder()
                      .Ascii(BuildSettingId::ModelName, "OTHER BOARD")
                      .Wide(BuildSettingId::ConsoleLockPassword, u"abcdefghijk")
                      .Ascii((BuildSettingId)0x700, "a later subsystem's setting")
                      .Ascii(BuildSettingId::VersionPart1, "too long for its field")
                      .Wide(BuildSettingId::ConsoleLockPassword, u"twelve chars")  // too long: skipped
                      .Ascii(BuildSettingId::BuildDate, "12/31/2026")
                      .Build();
  UpdateBuildSettings settings = DefaultUpdateBuildSettings();
  ASSERT_TRUE(ParseBuildSettings(record.data(), record.size(), &settings));
  EXPECT_STREQ(settings.ModelName, "OTHER BOARD");
  EXPECT_EQ(std::u16string(settings.ConsoleLockPassword), u"abcdefghijk");
  EXPECT_STREQ(settings.VersionPart1, "04");
  EXPECT_STREQ(settings.BuildDate, "12/31/2026");

  // A record cut short keeps what came before the cut.
  UpdateBuildSettings cut = DefaultUpdateBuildSettings();
  ASSERT_TRUE(ParseBuildSettings(record.data(), 8 + 4 + 5, &cut));
  EXPECT_STREQ(cut.ModelName, "KYX Q770-NOVA MARINE");
  Bytes junk(16, 0x41);
  EXPECT_FALSE(ParseBuildSettings(junk.data(), junk.size(), &cut));
}

}  // namespace
}  // namespace vexo::test
