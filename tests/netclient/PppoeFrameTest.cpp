// PPPoE frames: the header check, the tag walk and its validation inside the frame, and the
// tag writer's payload limit.
#include <gtest/gtest.h>

#include "update/net/PppoeFrame.h"

#include <vector>

namespace vexo::test {
namespace {

using Bytes = std::vector<UINT8>;

// A discovery frame with the given code and payload; the stated length is the payload's unless
// given.
Bytes Frame(const Bytes &payload, int statedLength = -1, UINT8 versionType = 0x11) {
  Bytes f = {0x02, 0, 0, 0, 0, 1, 0x02, 0, 0, 0, 0, 2, 0x88, 0x63, versionType, 0x07, 0, 0};
  const UINT16 length = statedLength < 0 ? (UINT16)payload.size() : (UINT16)statedLength;
  f.push_back((UINT8)(length >> 8));
  f.push_back((UINT8)length);
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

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
  struct Case {
    const char *what;
    Bytes frame;
    bool header, tags;
    std::vector<UINT16> walked;  // the types the walk visits
  };
  Bytes shortFrame = Frame(Join({service}));
  shortFrame.resize(shortFrame.size() - 2);  // MNP delivered less than the header says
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
    if (!header) continue;
    EXPECT_EQ(ValidatePppoeTags(c.frame.data(), c.frame.size()), c.tags) << c.what;
    std::vector<UINT16> walked;
    PppoeTag tag{};
    for (bool more = FirstPppoeTag(c.frame.data(), c.frame.size(), &tag); more;
         more = NextPppoeTag(c.frame.data(), c.frame.size(), &tag)) {
      walked.push_back(tag.Type);
      ASSERT_LE(tag.Value + tag.Length, c.frame.data() + c.frame.size()) << c.what;
    }
    EXPECT_EQ(walked, c.walked) << c.what;
  }
}

TEST(PppoeFrameTest, TagsAreAddedUpToTheDiscoveryPayloadLimit) {
  Bytes frame = Frame({});
  frame.resize(kPppoeHeaderSize + kPppoeMaxDiscoveryPayload + 16, 0xEE);
  const UINT8 service[] = {'B', 'I', 'O', 'S'};
  ASSERT_EQ(AddPppoeTag(frame.data(), frame.size(), PppoeTagType::ServiceName, service, 4), EFI_SUCCESS);
  ASSERT_EQ(AddPppoeTag(frame.data(), frame.size(), PppoeTagType::AcCookie, nullptr, 0), EFI_SUCCESS);
  EXPECT_EQ(Bytes(frame.begin() + 18, frame.begin() + 32),
            (Bytes{0, 12, 0x01, 0x01, 0, 4, 'B', 'I', 'O', 'S', 0x01, 0x04, 0, 0}));
  // A long AC-Cookie fits up to the limit of 1,484 payload bytes and no further.
  const Bytes cookie(kPppoeMaxDiscoveryPayload - 12 - 4, 0x5C);
  EXPECT_EQ(AddPppoeTag(frame.data(), frame.size(), PppoeTagType::AcCookie, cookie.data(), (UINT16)cookie.size() + 1),
            EFI_ABORTED);
  EXPECT_EQ(frame[18] << 8 | frame[19], 12);  // nothing added
  ASSERT_EQ(AddPppoeTag(frame.data(), frame.size(), PppoeTagType::AcCookie, cookie.data(), (UINT16)cookie.size()),
            EFI_SUCCESS);
  EXPECT_EQ(frame[18] << 8 | frame[19], kPppoeMaxDiscoveryPayload);
  EXPECT_TRUE(ValidatePppoeTags(frame.data(), frame.size()));
  // A buffer smaller than the limit bounds the tags too.
  Bytes small = Frame({});
  small.resize(30);
  EXPECT_EQ(AddPppoeTag(small.data(), small.size(), PppoeTagType::ServiceName, service, 4), EFI_SUCCESS);
  EXPECT_EQ(AddPppoeTag(small.data(), small.size(), PppoeTagType::ServiceName, nullptr, 0), EFI_ABORTED);
}

}  // namespace
}  // namespace vexo::test
