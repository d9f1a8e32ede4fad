// The build settings record: written by fwbuild, read over the defaults, entries that do not
// fit skipped, unknown ones passed over.
#include <gtest/gtest.h>

#include "UpdateWorld.h"
#include "lib/Utf16.h"
#include "fwbuild/image/BuildSettingsWriter.h"
#include "update/settings/UpdateBuildSettings.h"
#include "board/gen/BoardImage.h"

namespace vexo::test {
namespace {

// Builds settings records with the fwbuild writer, parses them over a structure already filled
// with defaults and compares the fields. An entry that fits replaces its field; one that does not
// leaves the field as it was, and parsing goes on with the next entry. Callers must therefore fill
// in the defaults before they parse, since the parser does not supply missing values. One test
// asks for the settings without any record and expects plain defaults.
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
  // Good and bad entries are mixed on purpose. The password of 11 characters fits and the later
  // one of 12 does not, so the first must survive. The build date comes last to show that skipped
  // and unknown entries do not stop the parser.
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
  // The overlong text is dropped whole, not shortened to fit, so the default remains.
  EXPECT_STREQ(settings.VersionPart1, "04");
  EXPECT_STREQ(settings.BuildDate, "12/31/2026");

  // A record cut short keeps what came before the cut.
  UpdateBuildSettings cut = DefaultUpdateBuildSettings();
  // These 17 bytes end inside the first entry, whose name has 11 letters. The parse still
  // succeeds, but the incomplete name is not applied in part.
  ASSERT_TRUE(ParseBuildSettings(record.data(), 8 + 4 + 5, &cut));
  EXPECT_STREQ(cut.ModelName, "KYX Q770-NOVA MARINE");
  // Sixteen equal bytes do not form a record. This is the case that returns false, unlike a
  // genuine record cut short.
  Bytes junk(16, 0x41);
  EXPECT_FALSE(ParseBuildSettings(junk.data(), junk.size(), &cut));
}

TEST_F(BuildSettingsTest, TheNetworkSettingsAreInertUntilTheBoardNamesThem) {
  const UpdateBuildSettings defaults = DefaultUpdateBuildSettings();
  EXPECT_STREQ(defaults.UpdateServerHost1, "");
  EXPECT_STREQ(defaults.UpdateServerHost2, "");
  EXPECT_EQ(std::vector<UINT8>(defaults.PublicResolver.Addr, defaults.PublicResolver.Addr + 4), Bytes(4, 0));
  EXPECT_EQ(defaults.TcpReceiveIdleLimitMs, kDefaultTcpReceiveIdleLimitMs);
  EXPECT_EQ(defaults.TcpCloseLimitMs, kDefaultTcpCloseLimitMs);
  EXPECT_EQ(defaults.PppPhaseLimitMs, kDefaultPppPhaseLimitMs);

  Bytes record = *fwbuild::BuildSettingsBuilder()
                      .Ascii(BuildSettingId::UpdateServerHost2, "mirror.example.test")
                      .Raw(BuildSettingId::PublicResolver, {10, 77, 0, 9})
                      .Raw(BuildSettingId::PublicResolver, {1, 2, 3})  // not an address: skipped
                      .Uint32(BuildSettingId::TcpReceiveIdleLimit, 5000)
                      .Uint32(BuildSettingId::TcpCloseLimit, 0)  // no limit is no wait: skipped
                      .Uint32(BuildSettingId::PppPhaseLimit, 2500)
                      .Ascii(BuildSettingId::UpdateServerHost1, std::string(64, 'h'))  // too long: skipped
                      .Build();
  UpdateBuildSettings settings = DefaultUpdateBuildSettings();
  ASSERT_TRUE(ParseBuildSettings(record.data(), record.size(), &settings));
  EXPECT_STREQ(settings.UpdateServerHost1, "");
  EXPECT_STREQ(settings.UpdateServerHost2, "mirror.example.test");
  EXPECT_EQ(std::vector<UINT8>(settings.PublicResolver.Addr, settings.PublicResolver.Addr + 4),
            (Bytes{10, 77, 0, 9}));
  EXPECT_EQ(settings.TcpReceiveIdleLimitMs, 5000u);
  // A zero limit keeps the default, while the limits of 5000 and 2500 beside it are taken as
  // given.
  EXPECT_EQ(settings.TcpCloseLimitMs, kDefaultTcpCloseLimitMs);
  EXPECT_EQ(settings.PppPhaseLimitMs, 2500u);

  // The demo board names its servers and a resolver of the project's own test network.
  Bytes demo = *board::BuildFrontEndSettings(u"");
  // Starts from fresh defaults, so nothing from the record above can make these checks pass.
  UpdateBuildSettings board = DefaultUpdateBuildSettings();
  ASSERT_TRUE(ParseBuildSettings(demo.data(), demo.size(), &board));
  EXPECT_STREQ(board.UpdateServerHost1, "update1.vexo.test");
  EXPECT_STREQ(board.UpdateServerHost2, "update2.vexo.test");
  EXPECT_EQ(std::vector<UINT8>(board.PublicResolver.Addr, board.PublicResolver.Addr + 4), (Bytes{10, 77, 0, 1}));
}

}  // namespace
}  // namespace vexo::test
