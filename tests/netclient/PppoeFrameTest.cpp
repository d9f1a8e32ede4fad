// PPPoE frames: the header check, the tag walk and its validation inside the frame, the tag
// writer's payload limit, and the frames the client builds.
#include "PlatformFixture.h"

#include "engine/core/EngineGlobals.h"
#include "update/net/PppoeFrame.h"

#include <cstring>
#include <vector>

namespace vexo::test {
namespace {

using Bytes = std::vector<UINT8>;

// A discovery frame with the given code and payload; the stated length is the payload's unless
// given.
Bytes Frame(const Bytes &payload, int statedLength = -1, UINT8 versionType = 0x11) {
  // Destination, source, EtherType 0x8863, version/type, code 0x07 (PADO) and session id 0. The
  // two length bytes follow and complete the 20-byte header.
  Bytes f = {0x02, 0, 0, 0, 0, 1, 0x02, 0, 0, 0, 0, 2, 0x88, 0x63, versionType, 0x07, 0, 0};
  // A negative value means "use the real size"; any other value lets a test state a length that
  // differs from the payload.
  const UINT16 length = statedLength < 0 ? (UINT16)payload.size() : (UINT16)statedLength;
  f.push_back((UINT8)(length >> 8));
  f.push_back((UINT8)length);
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// One tag as it stands on the wire: type and length, both high byte first, then the value. The
// length does not count the 4 header bytes.
Bytes Tag(UINT16 type, const Bytes &value) {
  Bytes t = {(UINT8)(type >> 8), (UINT8)type, (UINT8)(value.size() >> 8), (UINT8)value.size()};
  t.insert(t.end(), value.begin(), value.end());
  return t;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(PppoeFrameTest, FramesAndTheirTagsAreReadInsideTheirBytes) {
  const Bytes service = Tag(0x0101, {'B', 'I', 'O', 'S'});
  const Bytes uniq = Tag(0x0103, {1, 0, 0, 0});
  // header is the expected result of CheckSessionFrame and tags that of ValidatePppoeTags. A frame
  // can fail validation and still have tags walked, namely those before the bad one.
  struct Case {
    const char *what;
    Bytes frame;
    bool header, tags;
    std::vector<UINT16> walked;  // the types the walk visits
  };
  Bytes shortFrame = Frame(Join({service}));
  // The header still states 8 bytes of payload, but only 6 are left.
  shortFrame.resize(shortFrame.size() - 2);  // MNP delivered less than the header says
  // In the row with a value past the payload, 01 04 00 09 AA claims nine bytes and has one. The
  // walk visits the Service-Name before it and then stops.
  const Case cases[] = {
      {"two tags", Frame(Join({service, uniq})), true, true, {0x0101, 0x0103}},
      {"an end-of-list tag stops the walk", Frame(Join({service, Tag(0, {}), uniq})), true, true, {0x0101}},
      {"no payload", Frame({}), true, true, {}},
      {"a value past the payload", Frame(Join({service, Bytes{0x01, 0x04, 0x00, 0x09, 0xAA}})), true, false, {0x0101}},
      {"a tag header cut short", Frame(Join({service, Bytes{0x01, 0x02}})), true, false, {0x0101}},
      {"type 0 with a length", Frame(Join({Tag(0, {7})})), true, false, {}},
      {"a stated length beyond the data", shortFrame, false, false, {}},
      {"the wrong version and type", Frame(Join({service}), -1, 0x21), false, false, {}},
      {"shorter than a header", Bytes(12, 0), false, false, {}},
  };
  for (const Case &c : cases) {
    const bool header = CheckSessionFrame(c.frame.data(), c.frame.size()) == EFI_SUCCESS;
    EXPECT_EQ(header, c.header) << c.what;
    // The tag functions are only run on frames that pass the header check, so tags and walked mean
    // nothing in the rows that fail it.
    if (!header) continue;
    EXPECT_EQ(ValidatePppoeTags(c.frame.data(), c.frame.size()), c.tags) << c.what;
    std::vector<UINT16> walked;
    PppoeTag tag{};
    // Both calls fill the same tag; NextPppoeTag uses it as the current position, so it must not
    // be changed between steps.
    for (bool more = FirstPppoeTag(c.frame.data(), c.frame.size(), &tag); more;
         more = NextPppoeTag(c.frame.data(), c.frame.size(), &tag)) {
      walked.push_back(tag.Type);
      // Value points into the frame, so its end may reach the end of the frame but not pass it.
      ASSERT_LE(tag.Value + tag.Length, c.frame.data() + c.frame.size()) << c.what;
    }
    EXPECT_EQ(walked, c.walked) << c.what;
  }
}

TEST(PppoeFrameTest, TagsAreAddedUpToTheDiscoveryPayloadLimit) {
  Bytes frame = Frame({});
  // Leaves 16 bytes of room beyond the limit, so a refusal below comes from the payload limit and
  // not from the buffer's end. The 0xEE fill makes bytes that were not written stand out.
  frame.resize(kPppoeHeaderSize + kPppoeMaxDiscoveryPayload + 16, 0xEE);
  const UINT8 service[] = {'B', 'I', 'O', 'S'};
  ASSERT_EQ(AddPppoeTag(frame.data(), frame.size(), PppoeTagType::ServiceName, service, 4), EFI_SUCCESS);
  // A tag without a value is allowed: a null pointer with length 0 writes just the 4-byte tag
  // header.
  ASSERT_EQ(AddPppoeTag(frame.data(), frame.size(), PppoeTagType::AcCookie, nullptr, 0), EFI_SUCCESS);
  // The stated length grows with each tag: 8 bytes for the Service-Name and 4 for the empty cookie
  // give 12.
  EXPECT_EQ(Bytes(frame.begin() + 18, frame.begin() + 32),
            (Bytes{0, 12, 0x01, 0x01, 0, 4, 'B', 'I', 'O', 'S', 0x01, 0x04, 0, 0}));
  // A long AC-Cookie fits up to the limit of 1,484 payload bytes and no further.
  const Bytes cookie(kPppoeMaxDiscoveryPayload - 12 - 4, 0x5C);
  // One byte too many: 12 bytes already there, a 4-byte tag header and 1,469 of value make 1,485.
  EXPECT_EQ(AddPppoeTag(frame.data(), frame.size(), PppoeTagType::AcCookie, cookie.data(), (UINT16)cookie.size() + 1),
            EFI_ABORTED);
  EXPECT_EQ(frame[18] << 8 | frame[19], 12);  // nothing added
  ASSERT_EQ(AddPppoeTag(frame.data(), frame.size(), PppoeTagType::AcCookie, cookie.data(), (UINT16)cookie.size()),
            EFI_SUCCESS);
  EXPECT_EQ(frame[18] << 8 | frame[19], kPppoeMaxDiscoveryPayload);
  EXPECT_TRUE(ValidatePppoeTags(frame.data(), frame.size()));
  // A buffer smaller than the limit bounds the tags too.
  Bytes small = Frame({});
  // 30 bytes leave 10 after the header. The first tag takes 8, and the 2 left cannot hold even an
  // empty tag's 4-byte header.
  small.resize(30);
  EXPECT_EQ(AddPppoeTag(small.data(), small.size(), PppoeTagType::ServiceName, service, 4), EFI_SUCCESS);
  EXPECT_EQ(AddPppoeTag(small.data(), small.size(), PppoeTagType::ServiceName, nullptr, 0), EFI_ABORTED);
}

}  // namespace
}  // namespace vexo::test

namespace vexo::test {
namespace {

// Gives the frame builders boot services to allocate from, fixed addresses and a Service-Name.
// ServiceName points at the fixture's own array, so nothing has to free it.
class PppoeFrameBuildTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    gBS = bs();
    std::memcpy(address_.ServerAddress, kServer, 6);
    std::memcpy(address_.ClientAddress, kClient, 6);
    address_.SessionId[0] = 0x12;
    address_.SessionId[1] = 0x34;
    config_.ServiceName = service_;
    config_.ServiceNameLength = 4;
  }
  void TearDown() override {
    // Cleared before the base class takes its platform down, so the global does not outlast it.
    gBS = nullptr;
    PlatformFixture::TearDown();
  }

  // The frame a builder made, as bytes; the block is freed.
  template <class Build>
  Bytes Take(Build build) {
    UINTN length = 0;
    UINT8 *frame = build(&length);
    EXPECT_NE(frame, nullptr);
    // EXPECT_NE does not end the function, so a null frame must return here before it is copied.
    if (frame == nullptr) return {};
    Bytes bytes(frame, frame + length);
    bs()->FreePool(frame);
    EXPECT_EQ(CheckSessionFrame(bytes.data(), bytes.size()), EFI_SUCCESS);
    EXPECT_TRUE(ValidatePppoeTags(bytes.data(), bytes.size()));
    return bytes;
  }

  static constexpr UINT8 kServer[6] = {0x02, 0xAC, 0, 0, 0, 1};
  static constexpr UINT8 kClient[6] = {0x02, 0x56, 0x58, 0x4F, 0, 1};
  UINT8 service_[4] = {'B', 'I', 'O', 'S'};
  PppoeConfig config_{};
  PppoeAddress address_{};
};

TEST_F(PppoeFrameBuildTest, DiscoveryFramesCarryTheirTagsInFramesSizedForThem) {
  const Bytes padi = Take([&](UINTN *size) { return BuildPadi(&config_, &address_, 0x01020304, size); });
  // The payload is 16: two tags of 4 + 4 bytes. The session id is 0 although address_ holds
  // 0x1234, and the Host-Uniq number 0x01020304 is written low byte first.
  const Bytes expectedPadi = Join({Bytes(6, 0xFF), Bytes(kClient, kClient + 6), {0x88, 0x63, 0x11, 0x09, 0, 0, 0, 16},
                                   Tag(0x0101, {'B', 'I', 'O', 'S'}), Tag(0x0103, {4, 3, 2, 1})});
  EXPECT_EQ(padi, expectedPadi);

  // PADR: no Service-Name tag when none is configured; the offer's AC-Cookie, however long.
  const Bytes cookie(1000, 0xC0);
  config_.ServiceNameLength = 0;
  config_.ACCookie = const_cast<UINT8 *>(cookie.data());
  config_.ACCookieLength = (UINT32)cookie.size();
  const Bytes padr = Take([&](UINTN *size) { return BuildPadr(&config_, &address_, 7, size); });
  // The payload is 1012: 8 bytes of Host-Uniq, then 4 + 1000 of cookie.
  EXPECT_EQ(padr, Join({Bytes(kServer, kServer + 6), Bytes(kClient, kClient + 6), {0x88, 0x63, 0x11, 0x19, 0, 0},
                        {(UINT8)(1012 >> 8), (UINT8)1012}, Tag(0x0103, {7, 0, 0, 0}), Tag(0x0104, cookie)}));

  // A cookie the payload cannot hold with the other tags: nothing is built.
  config_.ACCookieLength = kPppoeMaxDiscoveryPayload - 8;
  const Bytes big(config_.ACCookieLength, 0xC1);
  config_.ACCookie = const_cast<UINT8 *>(big.data());
  UINTN length = 0;
  // The cookie is 1,476 bytes; with its 4-byte tag header and the 8-byte Host-Uniq tag it needs
  // 1,488, over the limit of 1,484.
  EXPECT_EQ(BuildPadr(&config_, &address_, 8, &length), nullptr);
  // Cut to 16 bits this would be 4 and seem to fit. The buffer behind it is still 1,476 bytes, so
  // the builder has to refuse before it copies.
  config_.ACCookieLength = 0x10004;  // would wrap a tag's length field
  EXPECT_EQ(BuildPadr(&config_, &address_, 8, &length), nullptr);

  const Bytes padt = Take([&](UINTN *size) { return BuildPadt(&address_, size); });
  // Unlike the PADI and PADR, the PADT carries the session id, and it has no tags, so its length
  // is 0.
  EXPECT_EQ(padt, Join({Bytes(kServer, kServer + 6), Bytes(kClient, kClient + 6), {0x88, 0x63, 0x11, 0xA7, 0x12, 0x34, 0, 0}}));
  // Take freed its frames, so a block left here would come from one of the refused builds.
  EXPECT_EQ(platform().GetPool().OutstandingBlocks(), 0u);
}

TEST_F(PppoeFrameBuildTest, ASessionFrameCarriesTheProtocolBeforeItsPacket) {
  UINT8 *frame = BuildPppSessionFrame(&address_, 14, 0xC021);
  ASSERT_NE(frame, nullptr);
  // The size passed in counts only the PPP packet; the block also holds the 20-byte header and the
  // 2-byte protocol, 36 bytes in all.
  const Bytes bytes(frame, frame + kPppoeHeaderSize + 2 + 14);
  bs()->FreePool(frame);
  // The stated length includes the protocol field: 2 + 14 = 16.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 22),
            Join({Bytes(kServer, kServer + 6), Bytes(kClient, kClient + 6), {0x88, 0x64, 0x11, 0x00, 0x12, 0x34, 0, 16, 0xC0, 0x21}}));
  EXPECT_EQ(Bytes(bytes.begin() + 22, bytes.end()), Bytes(14, 0));
  // With the 2 protocol bytes the length would be 0x10000, one more than the 16-bit length field
  // can hold.
  EXPECT_EQ(BuildPppSessionFrame(&address_, 0xFFFE, 0xC021), nullptr);
}

}  // namespace
}  // namespace vexo::test
