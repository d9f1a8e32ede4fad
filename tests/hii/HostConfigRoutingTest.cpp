/*
 * Checks that configuration strings and raw blocks convert into each other, and that the routing
 * protocol hands a string to the driver whose device path and declared varstore it names. The
 * strings start with a header built from a GUID, a name and a fake driver's own path bytes, so
 * changing one of the three changes where the string goes. A driver has to publish forms that
 * declare the varstore before a string can reach it. Failures are judged by the status and by
 * where the progress pointer stops.
 */
#include "HiiTestWorld.h"
#include "lib/ConfigString.h"
#include "lib/Utf16.h"

namespace vexo::test {
namespace {

class ConfigRoutingTest : public HiiWorld {
 protected:
  std::u16string Header(const fakes::FakeHiiDriver &d, const EFI_GUID &guid, const char16_t *name = u"Setup") {
    std::u16string h;
    AppendConfigHeader(h, guid, name, d.DevicePath().data(), d.DevicePath().size());
    return h;
  }
  // Copies a pool string and frees it, so the pointer passed in must not be used again. Null gives
  // an empty string.
  std::u16string Take(EFI_STRING s) {
    std::u16string out(s ? s : u"");
    if (s) bs()->FreePool(s);
    return out;
  }
};

TEST_F(ConfigRoutingTest, BlockToConfigAndBackRoundTrip) {
  const UINT8 block[6] = {0x34, 0x12, 0xaa, 0xbb, 0xcc, 0xdd};
  fakes::FakeHiiDriver d(st(), kDriverA);
  // Asks for bytes 0-1 and 3-5 and leaves out offset 2, so the gap can be checked on the way back.
  std::u16string request = Header(d, kFormSetGuid) + u"&OFFSET=0&WIDTH=2&OFFSET=3&WIDTH=3";
  EFI_STRING config = nullptr, progress = nullptr;
  ASSERT_EQ(routing->BlockToConfig(routing, request.data(), block, sizeof(block), &config, &progress), EFI_SUCCESS);
  // On success the progress stands on the terminating null, not on the last pair.
  EXPECT_EQ(progress, request.data() + request.size());
  const std::u16string text = Take(config);
  // Values are written as numbers, highest byte first: bytes 34 12 become 1234, and bb cc dd
  // become ddccbb.
  EXPECT_EQ(text, Header(d, kFormSetGuid) + u"&OFFSET=0&WIDTH=2&VALUE=1234&OFFSET=3&WIDTH=3&VALUE=ddccbb");

  UINT8 back[6] = {};
  // Too small on purpose. The last pair ends at 3 + 3 = 6, so 6 is the size reported back and
  // reused by the second call.
  UINTN size = 2;
  std::u16string resp = text;
  EXPECT_EQ(routing->ConfigToBlock(routing, resp.data(), back, &size, &progress), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 6u);
  ASSERT_EQ(routing->ConfigToBlock(routing, resp.data(), back, &size, &progress), EFI_SUCCESS);
  EXPECT_EQ(back[0], 0x34);
  EXPECT_EQ(back[1], 0x12);
  // No pair covers offset 2, so the byte keeps its earlier zero instead of the block's 0xaa.
  EXPECT_EQ(back[2], 0x00);
  EXPECT_EQ(back[5], 0xdd);

  // A pair past the block, and malformed pairs with the progress at the failing element.
  std::u16string past = Header(d, kFormSetGuid) + u"&OFFSET=5&WIDTH=2";
  EXPECT_EQ(routing->BlockToConfig(routing, past.data(), block, sizeof(block), &config, &progress), EFI_DEVICE_ERROR);
  std::u16string noWidth = Header(d, kFormSetGuid) + u"&OFFSET=0&VALUE=12";
  EXPECT_EQ(routing->ConfigToBlock(routing, noWidth.data(), back, &size, &progress), EFI_INVALID_PARAMETER);
  // The header's length is the index of the '&' that opens the incomplete pair.
  EXPECT_EQ(progress, noWidth.data() + Header(d, kFormSetGuid).size());
  std::u16string bad = u"GUID=zz";
  EXPECT_EQ(routing->ConfigToBlock(routing, bad.data(), back, &size, &progress), EFI_INVALID_PARAMETER);
  EXPECT_EQ(progress, bad.data());
}

TEST_F(ConfigRoutingTest, RoutesByGuidNameAndPath) {
  constexpr EFI_GUID kOtherStore = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
  fakes::FakeHiiDriver a(st(), kDriverA), b(st(), kDriverB);
  ASSERT_EQ(a.Publish(FormSetList(kFormSetGuid)), EFI_SUCCESS);
  ASSERT_EQ(b.Publish(FormSetList(kOtherStore)), EFI_SUCCESS);
  a.AddBufferStore(kFormSetGuid, u"Setup", std::vector<UINT8>(16, 0x11));
  b.AddBufferStore(kOtherStore, u"Setup", std::vector<UINT8>(16, 0x22));

  std::u16string config = Header(b, kOtherStore) + u"&OFFSET=2&WIDTH=2&VALUE=beef";
  EFI_STRING progress = nullptr;
  ASSERT_EQ(routing->RouteConfig(routing, config.data(), &progress), EFI_SUCCESS);
  EXPECT_TRUE(a.routeLog.empty());
  ASSERT_EQ(b.routeLog.size(), 1u);
  // The value beef is a little-endian number, so the low byte ef lands at offset 2 and be at
  // offset 3.
  EXPECT_EQ((*b.Store(kOtherStore, u"Setup"))[2], 0xef);
  EXPECT_EQ((*b.Store(kOtherStore, u"Setup"))[3], 0xbe);

  // Right path, but a varstore the driver's forms do not declare: not routed.
  std::u16string wrongName = Header(b, kOtherStore, u"Other") + u"&OFFSET=0&WIDTH=1&VALUE=00";
  EXPECT_EQ(routing->RouteConfig(routing, wrongName.data(), &progress), EFI_NOT_FOUND);
  // The reverse mismatch: driver a's path with a GUID that only b's forms declare.
  std::u16string wrongGuid = Header(a, kOtherStore) + u"&OFFSET=0&WIDTH=1&VALUE=00";
  EXPECT_EQ(routing->RouteConfig(routing, wrongGuid.data(), &progress), EFI_NOT_FOUND);
  EXPECT_EQ(progress, wrongGuid.data());

  // A two-block request reaches both drivers and the answers are joined.
  std::u16string request = Header(a, kFormSetGuid) + u"&OFFSET=0&WIDTH=1&" + Header(b, kOtherStore) + u"&OFFSET=2&WIDTH=2";
  EFI_STRING results = nullptr;
  ASSERT_EQ(routing->ExtractConfig(routing, request.data(), &progress, &results), EFI_SUCCESS);
  EXPECT_EQ(Take(results), Header(a, kFormSetGuid) + u"&OFFSET=0&WIDTH=1&VALUE=11&" + Header(b, kOtherStore) +
                               u"&OFFSET=2&WIDTH=2&VALUE=beef");

  // ExportConfig asks every driver for each declared varstore.
  ASSERT_EQ(routing->ExportConfig(routing, &results), EFI_SUCCESS);
  const std::u16string all = Take(results);
  // WIDTH is hexadecimal, so 10 means the whole 16-byte store. Only the first two value bytes are
  // matched.
  EXPECT_NE(all.find(Header(a, kFormSetGuid) + u"&OFFSET=0&WIDTH=10&VALUE=1111"), std::u16string::npos);
  EXPECT_NE(all.find(Header(b, kOtherStore) + u"&OFFSET=0&WIDTH=10&VALUE=2222"), std::u16string::npos);
}

TEST_F(ConfigRoutingTest, ScriptedDriverFailureKeepsItsProgress) {
  fakes::FakeHiiDriver a(st(), kDriverA);
  ASSERT_EQ(a.Publish(FormSetList(kFormSetGuid)), EFI_SUCCESS);
  // The driver reports its progress as a count of characters; the router has to turn that into a
  // pointer into the caller's string.
  a.onRoute = [](const CHAR16 *configuration, UINTN *progress) {
    *progress = 5;
    return EFI_DEVICE_ERROR;
  };
  std::u16string first = Header(a, kFormSetGuid) + u"&OFFSET=0&WIDTH=1&VALUE=01";
  std::u16string config = first + u"&" + first;
  EFI_STRING progress = nullptr;
  EXPECT_EQ(routing->RouteConfig(routing, config.data(), &progress), EFI_DEVICE_ERROR);
  EXPECT_EQ(progress, config.data() + 5);
  // Both halves of the string address this driver, so a single log entry shows that routing stops
  // at the first failure.
  EXPECT_EQ(a.routeLog.size(), 1u);
  // No driver owns the path.
  fakes::FakeHiiDriver lonely(st(), kDriverB, false);
  std::u16string nobody = Header(lonely, kFormSetGuid) + u"&OFFSET=0&WIDTH=1&VALUE=01";
  EXPECT_EQ(routing->RouteConfig(routing, nobody.data(), &progress), EFI_NOT_FOUND);
}

TEST_F(ConfigRoutingTest, GetAltConfigPicksTheBlockOfTheDefaultId) {
  fakes::FakeHiiDriver a(st(), kDriverA);
  const std::u16string h = Header(a, kFormSetGuid);
  std::u16string resp = h + u"&OFFSET=0&WIDTH=1&VALUE=05&" + h + u"&ALTCFG=0001&OFFSET=0&WIDTH=1&VALUE=07";
  EFI_STRING alt = nullptr;
  const UINT16 manufacturing = 1, safe = 2;
  CHAR16 name[] = u"Setup";
  ASSERT_EQ(routing->GetAltConfig(routing, resp.data(), &kFormSetGuid, name, nullptr, &manufacturing, &alt),
            EFI_SUCCESS);
  // The ALTCFG element is dropped, leaving a string that can be routed as it is.
  EXPECT_EQ(Take(alt), h + u"&OFFSET=0&WIDTH=1&VALUE=07");
  // Null GUID, name and path restrict nothing, and a null default id selects the block without
  // ALTCFG.
  ASSERT_EQ(routing->GetAltConfig(routing, resp.data(), nullptr, nullptr, nullptr, nullptr, &alt), EFI_SUCCESS);
  EXPECT_EQ(Take(alt), h + u"&OFFSET=0&WIDTH=1&VALUE=05");
  // Default id 2 has no block, and the current values are not used as a substitute.
  EXPECT_EQ(routing->GetAltConfig(routing, resp.data(), nullptr, nullptr, nullptr, &safe, &alt), EFI_NOT_FOUND);
}

}  // namespace
}  // namespace vexo::test
