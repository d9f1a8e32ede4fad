// The NVAR reader over stores written by the firmware build tools.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/cache/NvarStore.h"
#include "fwbuild/fv/NvarStoreWriter.h"

namespace vexo::test {
namespace {

// Shared by the stored variables and the lookups, so a miss in these tests comes from the name or
// the data.
constexpr EFI_GUID kGuid = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// Owns the image that the reader's Base points into, so it must outlive each lookup. A copy would
// still point at the original's bytes.
struct Store {
  fwbuild::Bytes bytes;
  NvarStore store;
  explicit Store(fwbuild::Bytes b) : bytes(std::move(b)) {
    store.Base = bytes.data();
    store.Size = bytes.size();
    InitNvarStore(&store, 0);
  }
  // Asks for the size with an empty buffer first, then reads. Any other first status, such as
  // EFI_NOT_FOUND, is passed on and leaves the output untouched.
  EFI_STATUS Get(const CHAR16 *name, std::vector<UINT8> *out) {
    UINTN size = 0;
    EFI_STATUS status = GetNvarVariable(name, &kGuid, nullptr, &size, nullptr, &store);
    if (status != EFI_BUFFER_TOO_SMALL) return status;
    out->resize(size);
    return GetNvarVariable(name, &kGuid, nullptr, &size, out->data(), &store);
  }
};

fwbuild::NvarVariable Variable(std::u16string name, fwbuild::Bytes data, bool inlineGuid = false) {
  fwbuild::NvarVariable v;
  v.name = std::move(name);
  v.guid = kGuid;
  v.data = std::move(data);
  v.inlineGuid = inlineGuid;
  return v;
}

// Setup has two versions, 1 1 1 and then 2 2 2; the second variable stores its GUID inline, so
// both record forms are looked up.
TEST(NvarStore, NewestValidVersionOfAChainIsRead) {
  fwbuild::NvarVariable setup = Variable(u"Setup", {1, 1, 1});
  setup.checksum = true;
  setup.updates = {{2, 2, 2}};
  fwbuild::NvarStoreBuilder builder;
  builder.Add(setup).Add(Variable(u"Other", {9}, true));
  auto built = builder.Build();
  ASSERT_TRUE(built.has_value());

  Store good(*built);
  std::vector<UINT8> value;
  ASSERT_EQ(good.Get(u"Setup", &value), EFI_SUCCESS);
  EXPECT_EQ(value, (std::vector<UINT8>{2, 2, 2}));
  ASSERT_EQ(good.Get(u"Other", &value), EFI_SUCCESS);
  EXPECT_EQ(value, (std::vector<UINT8>{9}));

  // A wrong checksum in the newer record falls back to the older data.
  fwbuild::Bytes broken = *built;
  const UINT8 newer[] = {2, 2, 2};
  // Finds the newer data by its bytes. Changing its first byte to 3 makes the checksum wrong while
  // the record's structure stays intact.
  auto at = std::search(broken.begin(), broken.end(), std::begin(newer), std::end(newer));
  ASSERT_NE(at, broken.end());
  *at = 3;
  Store bad(broken);
  ASSERT_EQ(bad.Get(u"Setup", &value), EFI_SUCCESS);
  EXPECT_EQ(value, (std::vector<UINT8>{1, 1, 1}));
}

TEST(NvarStore, NamesMatchExactlyAndSizesFollowGetVariable) {
  fwbuild::NvarStoreBuilder builder;
  builder.Add(Variable(u"Setup", {5, 6}));
  Store s(*builder.Build());
  std::vector<UINT8> value;
  // A different case or a mere prefix must not match.
  EXPECT_EQ(s.Get(u"setup", &value), EFI_NOT_FOUND);
  EXPECT_EQ(s.Get(u"Setu", &value), EFI_NOT_FOUND);
  UINTN size = 1;
  UINT8 small[1];
  // One byte is too small for the two stored, so the call fails and reports the needed size of 2.
  EXPECT_EQ(GetNvarVariable(u"Setup", &kGuid, nullptr, &size, small, &s.store), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 2u);
  size = 1;
  // A null buffer is accepted only as a size query with size 0, as Get does; with a nonzero size
  // it is an invalid argument.
  EXPECT_EQ(GetNvarVariable(u"Setup", &kGuid, nullptr, &size, nullptr, &s.store), EFI_INVALID_PARAMETER);
}

TEST(NvarStore, HostileStoresAreReadWithinTheirBounds) {
  fwbuild::NvarStoreBuilder builder;
  builder.Add(Variable(u"Setup", {5, 6}));
  const fwbuild::Bytes bytes = *builder.Build();
  // Every cut of the store, and a record size that runs off the end, find nothing outside it.
  for (UINTN cut = 0; cut <= bytes.size(); cut += 3) {
    // Each cut is copied into its own buffer, so the reader's Size and the allocation end
    // together.
    Store s(fwbuild::Bytes(bytes.begin(), bytes.begin() + cut));
    std::vector<UINT8> value;
    const EFI_STATUS status = s.Get(u"Setup", &value);
    // A cut may still contain the complete record; then the full value must come back, never a
    // part of it.
    if (status == EFI_SUCCESS) {
      EXPECT_EQ(value, (std::vector<UINT8>{5, 6}));
    }
  }
  fwbuild::Bytes huge = bytes;
  // The two bytes form the little-endian size 0x7FF0, or 32752, far beyond this small store, so
  // the record must be rejected.
  huge[4] = 0xF0;
  huge[5] = 0x7F;
  Store s(huge);
  std::vector<UINT8> value;
  EXPECT_EQ(s.Get(u"Setup", &value), EFI_NOT_FOUND);
}

}  // namespace
}  // namespace vexo::test
