/*
 * Checks the UEFI variable services through the runtime services table, and uses the platform's
 * own store object where a test needs to inject a write failure or look at the load report. Set
 * and Get turn each call into plain text under one vendor GUID, so a test reads as a series of
 * writes and read-backs. Some tests call Reboot between the two, which separates what reached the
 * store file from what was only held in memory. The tests of damaged or interrupted stores also
 * work directly on StorePath() and the files beside it.
 */
#include "PlatformFixture.h"
#include "TestGuids.h"

#include <fstream>
#include <iterator>
#include <string>

namespace vexo::test {
namespace {

constexpr UINT32 NV_BS = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINT32 BS = EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINT32 NV_BS_RT = NV_BS | EFI_VARIABLE_RUNTIME_ACCESS;

class VariableStoreTest : public PlatformFixture {
 protected:
  // The size leaves out the terminating null, so "abc" stores 3 bytes and "" passes size 0, which
  // is how the tests delete a variable. The casts are there because the service takes non-const
  // pointers.
  EFI_STATUS Set(const char16_t *name, UINT32 attributes, const std::string &data) {
    EFI_GUID guid = kVendor;
    return rt()->SetVariable(const_cast<CHAR16 *>(name), &guid, attributes, data.size(),
                             const_cast<char *>(data.data()));
  }
  // The value as text, or "<missing>".
  std::string Get(const char16_t *name, UINT32 *attributes = nullptr) {
    EFI_GUID guid = kVendor;
    // Enough for the short values read here. Any status but success reads as "<missing>", so a
    // value over 256 bytes would look like an absent one.
    char buffer[256];
    UINTN size = sizeof(buffer);
    EFI_STATUS status = rt()->GetVariable(const_cast<CHAR16 *>(name), &guid, attributes, &size, buffer);
    return status == EFI_SUCCESS ? std::string(buffer, size) : "<missing>";
  }
};

// Every step works on the same variable and starts from what the step before left, so the order of
// the table matters. A refused step must leave the old value in place, which is why after is
// checked for failures too.
TEST_F(VariableStoreTest, SetVariableSemantics) {
  struct Step {
    UINT32 attributes;
    const char *data;
    EFI_STATUS status;
    const char *after;  // value read back after the step
  } steps[] = {
      {NV_BS, "abc", EFI_SUCCESS, "abc"},
      {NV_BS, "xy", EFI_SUCCESS, "xy"},                               // overwrite
      {BS, "zz", EFI_INVALID_PARAMETER, "xy"},                         // attributes differ
      {NV_BS | EFI_VARIABLE_APPEND_WRITE, "12", EFI_SUCCESS, "xy12"},  // append
      {NV_BS | EFI_VARIABLE_APPEND_WRITE, "", EFI_SUCCESS, "xy12"},    // empty append: no change
      {EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_RUNTIME_ACCESS, "q", EFI_INVALID_PARAMETER, "xy12"},
      {NV_BS | EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS, "q", EFI_UNSUPPORTED, "xy12"},
      {NV_BS, "", EFI_SUCCESS, "<missing>"},  // size 0 deletes
      {NV_BS, "", EFI_NOT_FOUND, "<missing>"},
      {NV_BS_RT, "rt", EFI_SUCCESS, "rt"},
      {0, "ignored", EFI_SUCCESS, "<missing>"},  // attributes 0 delete
  };
  int i = 0;
  for (const auto &step : steps) {
    EXPECT_EQ(Set(u"Var", step.attributes, step.data), step.status) << "step " << i;
    EXPECT_EQ(Get(u"Var"), step.after) << "step " << i;
    ++i;
  }
}

TEST_F(VariableStoreTest, GetVariableReportsSizeAndAttributes) {
  ASSERT_EQ(Set(u"Size", NV_BS_RT, "12345"), EFI_SUCCESS);
  EFI_GUID guid = kVendor;
  // Two bytes are offered for a five-byte value: the call fails but writes the needed size, 5,
  // back.
  UINTN size = 2;
  UINT32 attributes = 0;
  char small[2];
  EXPECT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"Size"), &guid, &attributes, &size, small), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(Get(u"Size", &attributes), "12345");
  EXPECT_EQ(attributes, NV_BS_RT);
  // The size pointer is required even when a buffer is given, while a null attributes pointer is
  // accepted, as Get relies on by default.
  EXPECT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"Size"), &guid, nullptr, nullptr, small), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Get(u"Nope"), "<missing>");
  // Name and GUID together form the key, so the same name under another vendor is not found.
  EFI_GUID other = kProtocolA;
  EXPECT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"Size"), &other, nullptr, &size, small), EFI_NOT_FOUND);
}

TEST_F(VariableStoreTest, GetNextVariableNameWalksEveryVariableOnce) {
  ASSERT_EQ(Set(u"First", NV_BS, "1"), EFI_SUCCESS);
  ASSERT_EQ(Set(u"SecondLonger", BS, "2"), EFI_SUCCESS);
  // An empty name starts the walk. Each later call passes in the name and GUID returned before, so
  // these two buffers hold the position in the list.
  CHAR16 name[64] = {0};
  EFI_GUID guid{};
  UINTN size = sizeof(name);
  ASSERT_EQ(rt()->GetNextVariableName(&size, name, &guid), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"First");
  // The size is in bytes and includes the terminator: (5 + 1) * 2 = 12.
  EXPECT_EQ(size, sizeof(u"First"));
  EXPECT_EQ(guid, kVendor);
  size = 4;  // too small for "SecondLonger"
  ASSERT_EQ(rt()->GetNextVariableName(&size, name, &guid), EFI_INVALID_PARAMETER);  // "First" not terminated in 4 bytes
  // 12 bytes hold "First" with its terminator, so the input is valid now, but the next name needs
  // (12 + 1) * 2 = 26 bytes.
  size = sizeof(u"First");
  ASSERT_EQ(rt()->GetNextVariableName(&size, name, &guid), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, sizeof(u"SecondLonger"));
  // The call that was too small left name and guid at "First", so the walk can go on from there
  // with a larger size.
  size = sizeof(name);
  ASSERT_EQ(rt()->GetNextVariableName(&size, name, &guid), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"SecondLonger");
  size = sizeof(name);
  EXPECT_EQ(rt()->GetNextVariableName(&size, name, &guid), EFI_NOT_FOUND);
  // A name that belongs to no variable gives no position to continue from, which is a different
  // error from reaching the end of the list.
  std::u16string unknown = u"Unknown";
  std::copy(unknown.begin(), unknown.end() + 1, name);
  EXPECT_EQ(rt()->GetNextVariableName(&size, name, &guid), EFI_INVALID_PARAMETER);
}

TEST_F(VariableStoreTest, NonVolatileVariablesSurviveAReboot) {
  ASSERT_EQ(Set(u"Kept", NV_BS, "disk"), EFI_SUCCESS);
  ASSERT_EQ(Set(u"Lost", BS, "ram"), EFI_SUCCESS);
  Reboot();
  UINT32 attributes = 0;
  EXPECT_EQ(Get(u"Kept", &attributes), "disk");
  EXPECT_EQ(attributes, NV_BS);
  EXPECT_EQ(Get(u"Lost"), "<missing>");
  // Size 0 deletes the variable. The second reboot shows that the deletion reached the file as
  // well as memory.
  ASSERT_EQ(Set(u"Kept", NV_BS, ""), EFI_SUCCESS);
  Reboot();
  EXPECT_EQ(Get(u"Kept"), "<missing>");
}

TEST_F(VariableStoreTest, InterruptedWriteKeepsTheOldStore) {
  ASSERT_EQ(Set(u"Setup", NV_BS, "old"), EFI_SUCCESS);
  platform().Variables().FailNextWriteAfter(20);
  EXPECT_EQ(Set(u"Setup", NV_BS, "new"), EFI_DEVICE_ERROR);
  EXPECT_EQ(Get(u"Setup"), "old");  // the failed write is not half applied in memory either
  // The leftover temporary file shows that the new content goes to a side file first, so the store
  // under its real name still holds "old". The load after the reboot and the next write must both
  // cope with this leftover.
  EXPECT_TRUE(std::filesystem::exists(StorePath() + ".tmp"));
  Reboot();
  EXPECT_EQ(Get(u"Setup"), "old");
  ASSERT_EQ(Set(u"Setup", NV_BS, "newer"), EFI_SUCCESS);
  Reboot();
  EXPECT_EQ(Get(u"Setup"), "newer");
}

TEST_F(VariableStoreTest, CorruptStoreFallsBackToThePreviousGeneration) {
  ASSERT_EQ(Set(u"Gen", NV_BS, "one"), EFI_SUCCESS);
  // The second write is what creates a previous generation: "one" is kept in the .prev file while
  // the store itself holds "two".
  ASSERT_EQ(Set(u"Gen", NV_BS, "two"), EFI_SUCCESS);
  {
    std::fstream file(StorePath(), std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites the byte before the last one in place, so the length stays the same and only the
    // content is damaged.
    file.seekp(-2, std::ios::end);
    file.put('\x5A');
  }
  Reboot();
  EXPECT_EQ(Get(u"Gen"), "one");
  EXPECT_TRUE(platform().StatusCodes().Contains("corrupt"));
  EXPECT_EQ(platform().Variables().LoadReport().result, host::StoreLoadResult::Recovered);
  EXPECT_EQ(platform().Variables().LoadReport().damagedCopy, StorePath() + ".corrupt");
  // Truncated to a few bytes, with no previous generation left: an empty store, no crash.
  std::filesystem::remove(StorePath() + ".prev");
  // Uses the damaged copy that the last load set aside, cuts it to 7 bytes and puts it back under
  // the store's name. With .prev removed there is nothing to recover from, so the result is Lost
  // and not Recovered.
  std::filesystem::resize_file(StorePath() + ".corrupt", 7);
  std::filesystem::rename(StorePath() + ".corrupt", StorePath());
  Reboot();
  EXPECT_EQ(Get(u"Gen"), "<missing>");
  EXPECT_EQ(platform().Variables().LoadReport().result, host::StoreLoadResult::Lost);
}

// Once the new file is renamed into place a failed folder fsync changes nothing: the variable
// is set in memory as it is in the file.
TEST_F(VariableStoreTest, AFailedFolderSyncKeepsMemoryAndFileAlike) {
  ASSERT_EQ(Set(u"Setup", NV_BS, "old"), EFI_SUCCESS);
  platform().Variables().FailNextFolderSync();
  EXPECT_EQ(Set(u"Setup", NV_BS, "new"), EFI_SUCCESS);
  EXPECT_EQ(Get(u"Setup"), "new");
  Reboot();
  EXPECT_EQ(Get(u"Setup"), "new");
}

// A store path that names a folder is never read, renamed aside or written.
TEST_F(VariableStoreTest, AFolderAsTheStoreIsLeftAlone) {
  std::filesystem::create_directories(StorePath());
  // The folder has to be in place before the store is loaded, hence the restart after creating it.
  Reboot();
  EXPECT_EQ(platform().Variables().LoadReport().result, host::StoreLoadResult::Unusable);
  EXPECT_EQ(Set(u"Setup", NV_BS, "x"), EFI_ACCESS_DENIED);
  EXPECT_TRUE(std::filesystem::is_directory(StorePath()));
  EXPECT_FALSE(std::filesystem::exists(StorePath() + ".corrupt"));
}

TEST_F(VariableStoreTest, QueryVariableInfoCountsUsedSpace) {
  UINT64 maximum = 0, remaining = 0, largest = 0;
  ASSERT_EQ(rt()->QueryVariableInfo(NV_BS, &maximum, &remaining, &largest), EFI_SUCCESS);
  EXPECT_EQ(remaining, maximum);
  ASSERT_EQ(Set(u"Big", NV_BS, std::string(1000, 'x')), EFI_SUCCESS);
  UINT64 after = 0;
  ASSERT_EQ(rt()->QueryVariableInfo(NV_BS, &maximum, &after, &largest), EFI_SUCCESS);
  // A bound and not an exact figure, because the name and the record's own data may take space
  // beyond the 1000 bytes of the value.
  EXPECT_LE(after, remaining - 1000);
  EXPECT_EQ(rt()->QueryVariableInfo(0, &maximum, &after, &largest), EFI_INVALID_PARAMETER);
  // One byte more than the largest size that the query reported must be refused.
  EXPECT_EQ(Set(u"Huge", NV_BS, std::string(largest + 1, 'x')), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace vexo::test
