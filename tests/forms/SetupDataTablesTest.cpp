// Stored records, bounded lookups over the blob and reading the blob from its section.
#include <uefi/FirmwareVolume2.h>
#include <uefi/LoadedImage.h>

#include <cstdlib>

#include "FormsFixture.h"
#include "engine/forms/SetupDataLoader.h"
#include "fwbuild/setupdata/SetupDataWriter.h"

namespace vexo::test {
namespace {

// Checks the path from a firmware section to usable tables. SmallBlob writes a blob,
// ParseSetupDataBlob lays gForms.Tables over it, and the lookups have to stay within the stored
// counts even when the blob's own offsets are damaged. The loader tests come one step earlier:
// they find the right section through a fake Loaded Image and firmware volume and keep its buffer.
// The last test replaces the engine's start routines with ones that log their names, to pin down
// the order.
TEST(SetupDataRecords, SizesFollowTheStoredFormat) {
  EXPECT_EQ(ControlRecordSize(2, 3), 80u);  // 64 + 2 x 2 + 3 x (2 + 2)
  EXPECT_EQ(ControlRecordSize(0, 0), sizeof(SetupControl));
  EXPECT_EQ(sizeof(SetupPage), 32u);
  EXPECT_EQ(sizeof(SetupVariable), 128u);
  EXPECT_EQ(sizeof(FormSetRecord), 20u);
  // Offsets are rounded up to a multiple of 8, so 81 moves to 88.
  EXPECT_EQ(AlignControlOffset(81), 88u);
}

// A blob with two pages (the second without controls), two variables and two form sets.
std::vector<UINT8> SmallBlob() {
  fwbuild::SetupDataInput input;
  SetupControl head{};
  head.ControlType = (UINT16)ControlType::Numeric;
  head.ValueWidth = 2;
  head.QuestionId = 7;
  // The two byte lists are the manufacturing and the standard default, in that order. Then come
  // three default store entries, each an id and a value of ValueWidth bytes.
  const UINT32 a = fwbuild::AppendControl(input, head, {1, 0}, {2, 0}, {{0, {3, 0}}, {0x20, {4, 0}}, {5, {6, 0}}});
  // head is reused for the second control, so whatever is not changed here carries over from the
  // first.
  head.QuestionId = 8;
  head.ValueWidth = 1;
  const UINT32 b = fwbuild::AppendControl(input, head, {9}, {10});
  fwbuild::AppendPage(input, SetupPage{}, {a});
  SetupPage second{};
  second.PageId = 1;
  second.FormId = 0x1234;
  // Control a is listed on page 0 and here as well, so pages may share a control record.
  fwbuild::AppendPage(input, second, {a, b});
  SetupPage empty{};
  empty.PageId = 2;
  fwbuild::AppendPage(input, empty, {});
  input.Variables.resize(2);
  input.Variables[1].Size = 443;
  input.FormSets = {{kTestFormSetGuid, 1, 2}, {kOtherFormSetGuid, 3, 4}};
  // Package lengths are looked up from 1: package 1 gives 0x1234, and package 2, which has no
  // entry, gives 0.
  input.FormPackageSizes = {0x1234};
  input.TitleStringIds = {11, 12, 13};
  return fwbuild::WriteSetupData(input);
}

class SetupDataTables : public FormsFixture {};

TEST_F(SetupDataTables, LookupsRefuseIndexesPastTheirCount) {
  std::vector<UINT8> blob = SmallBlob();
  ASSERT_TRUE(ParseSetupDataBlob(blob.data(), blob.size()));
  const EngineTables &t = gForms.Tables;
  ASSERT_EQ(PageCount(t), 3u);
  // Valid page indexes are 0 to 2. An index equal to the count already gives null.
  EXPECT_EQ(PageAt(t, 3), nullptr);
  const SetupPage *page = PageAt(t, 1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->FormId, 0x1234);
  ASSERT_EQ(page->ControlCount, 2u);
  EXPECT_EQ(ControlAt(t, page, 2), nullptr);
  SetupControl *first = ControlAt(t, page, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->QuestionId, 7);
  EXPECT_EQ(first->DefaultStoreCount, 3);
  EXPECT_EQ(ControlManufacturingDefault(first)[0], 1);
  EXPECT_EQ(ControlStandardDefault(first)[0], 2);
  // An entry starts with its 2-byte store id, so index 2 is the first value byte, the 6 of the
  // third entry.
  EXPECT_EQ(ControlDefaultStoreEntry(first, 2)[2], 6);
  EXPECT_EQ(ControlAt(t, page, 1)->QuestionId, 8);
  EXPECT_EQ(PageAt(t, 2)->ControlCount, 0u);

  EXPECT_EQ(VariableCount(t), 2u);
  EXPECT_EQ(VariableAt(t, 1)->Size, 443);
  EXPECT_EQ(VariableAt(t, 2), nullptr);
  EXPECT_EQ(FormSetAt(t, 1)->SubClass, 4);
  EXPECT_EQ(FormSetAt(t, 2), nullptr);
  EXPECT_EQ(FormPackageLengthOf(t, 1), 0x1234u);
  EXPECT_EQ(FormPackageLengthOf(t, 2), 0u);
  EXPECT_EQ(ActionVariableCount(t), 0u);

  // Parsing filled the tables, but the title record is looked up in the blob itself, so the blob
  // has to be set here by hand.
  gForms.SetupData = blob.data();
  gForms.SetupDataSize = blob.size();
  ASSERT_NE(SetupDataTitleRecord(), nullptr);
  EXPECT_EQ(SetupDataTitleRecord()->TitleStringIds[2], 13);
}

TEST_F(SetupDataTables, OffsetsOutsideTheBlobDesignateNothing) {
  std::vector<UINT8> blob = SmallBlob();
  SetupDataHeader header;
  std::memcpy(&header, blob.data(), sizeof(header));
  // A page count far beyond its list, and a control offset past the control data.
  UINT32 huge = 0x7FFFFFFF;
  // Overwrites the count at the head of the page list, while the blob keeps its size.
  std::memcpy(blob.data() + header.PageListOffset, &huge, 4);
  ASSERT_TRUE(ParseSetupDataBlob(blob.data(), blob.size()));
  // Parsing still succeeds, but the stored count is not believed: the usable count comes out
  // smaller.
  EXPECT_LT(PageCount(gForms.Tables), 0x7FFFFFFFu);
  for (UINT32 i = 0; i < PageCount(gForms.Tables); ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    // The results are ignored. The loop visits each page and control that the counts admit, and a
    // page may be null.
    for (UINT32 j = 0; page && j < page->ControlCount; ++j) ControlAt(gForms.Tables, page, j);
  }
  header.VariableListOffset = (UINT32)blob.size() + 100;
  std::memcpy(blob.data(), &header, sizeof(header));
  ASSERT_TRUE(ParseSetupDataBlob(blob.data(), blob.size()));
  // A list that starts past the end of the blob counts as empty and does not make the parse fail.
  EXPECT_EQ(VariableCount(gForms.Tables), 0u);
  EXPECT_EQ(VariableAt(gForms.Tables, 0), nullptr);
  // One byte less than the header is too short to parse at all.
  EXPECT_FALSE(ParseSetupDataBlob(blob.data(), sizeof(SetupDataHeader) - 1));
}

// ---- LoadSetupData over a fake Loaded Image and FV2 ----

struct FakeVolume {
  std::vector<std::vector<UINT8>> Sections;
  UINTN Reads = 0;
  UINTN Frees = 0;
  EFI_GUID FileName{};
};
// The firmware callbacks take no context argument, so they reach the running test's volume through
// this pointer.
FakeVolume *gVolume = nullptr;
EFI_LOADED_IMAGE_PROTOCOL gImage{};
EFI_FIRMWARE_VOLUME2_PROTOCOL gFv2{};
// Serve as handles by their addresses alone; their values are not used.
UINT8 gImageHandle, gDeviceHandle;

// Each handle offers a single protocol, so the loader has to go from the image handle to its
// DeviceHandle to reach the volume.
EFI_STATUS EFIAPI FakeHandleProtocol(EFI_HANDLE Handle, EFI_GUID *Guid, VOID **Interface) {
  if (Handle == &gImageHandle && *Guid == EFI_LOADED_IMAGE_PROTOCOL_GUID) *Interface = &gImage;
  else if (Handle == &gDeviceHandle && *Guid == EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID) *Interface = &gFv2;
  else return EFI_UNSUPPORTED;
  return EFI_SUCCESS;
}

// Instance is the index into Sections. EFI_NOT_FOUND past the last one is what ends a search. The
// buffer comes from malloc and belongs to the caller, who returns it through FakeFreePool.
EFI_STATUS EFIAPI FakeReadSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL *, const EFI_GUID *Name, EFI_SECTION_TYPE Type,
                                  UINTN Instance, VOID **Buffer, UINTN *Size, UINT32 *) {
  ++gVolume->Reads;
  if (!(*Name == gVolume->FileName) || Type != EFI_SECTION_FREEFORM_SUBTYPE_GUID) return EFI_NOT_FOUND;
  if (Instance >= gVolume->Sections.size()) return EFI_NOT_FOUND;
  const std::vector<UINT8> &s = gVolume->Sections[Instance];
  *Buffer = std::malloc(s.size());
  std::memcpy(*Buffer, s.data(), s.size());
  *Size = s.size();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FakeFreePool(VOID *Buffer) {
  ++gVolume->Frees;
  std::free(Buffer);
  return EFI_SUCCESS;
}

class LoadSetupDataTest : public FormsFixture {
 protected:
  void SetUp() override {
    FormsFixture::SetUp();
    gVolume = &volume_;
    volume_.FileName = kOtherFormSetGuid;
    // Image path: FvFile(name) then the end node.
    path_.resize(sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH) + 4, 0);
    path_[0] = MEDIA_DEVICE_PATH;
    path_[1] = MEDIA_PIWG_FW_FILE_DP;
    // The length field takes bytes 2 and 3, low byte first. Byte 3 stays 0 from the resize.
    path_[2] = sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH);
    std::memcpy(path_.data() + 4, &volume_.FileName, 16);
    path_[20] = END_DEVICE_PATH_TYPE;
    path_[21] = END_ENTIRE_DEVICE_PATH_SUBTYPE;
    path_[22] = 4;
    gImage = {};
    gImage.DeviceHandle = &gDeviceHandle;
    gImage.FilePath = (EFI_DEVICE_PATH_PROTOCOL *)path_.data();
    gFv2 = {};
    gFv2.ReadSection = FakeReadSection;
    bs_.HandleProtocol = FakeHandleProtocol;
    bs_.FreePool = FakeFreePool;
  }
  void TearDown() override {
    // The loaded section is a malloc buffer and has to be freed before the base TearDown resets
    // the state that points to it.
    if (gForms.Section) std::free(gForms.Section);
    FormsFixture::TearDown();
  }
  FakeVolume volume_;
  std::vector<UINT8> path_;
  EFI_BOOT_SERVICES bs_{};
};

TEST_F(LoadSetupDataTest, TakesTheSectionWithTheSetupDataGuidAndFreesTheOthers) {
  // The first section starts with a different GUID, so the loader has to read it, reject it and go
  // on to instance 1.
  std::vector<UINT8> other(40, 0xAB);
  std::memcpy(other.data(), &kTestFormSetGuid, 16);
  fwbuild::SetupDataInput input;
  input.Variables.resize(3);
  volume_.Sections = {other, fwbuild::WriteSetupDataSectionData(input)};

  ASSERT_EQ(LoadSetupDataFrom(&bs_, &gImageHandle), EFI_SUCCESS);
  // The rejected section was freed, and the accepted one was not, because gForms.Section now owns
  // it.
  EXPECT_EQ(volume_.Frees, 1u);
  // The blob begins after the 16-byte section GUID, so the pointer moves up by 16 and the size
  // drops by 16.
  EXPECT_EQ(gForms.SetupData, (UINT8 *)gForms.Section + 16);
  EXPECT_EQ(gForms.SetupDataSize, volume_.Sections[1].size() - 16);
  ASSERT_TRUE(ParseSetupDataBlob(gForms.SetupData, gForms.SetupDataSize));
  EXPECT_EQ(VariableCount(gForms.Tables), 3u);
}

TEST_F(LoadSetupDataTest, FailuresEndWithTheirStatus) {
  std::vector<UINT8> other(20, 0);
  volume_.Sections = {other};
  // Instance 0 is read, rejected and freed; the request for instance 1 then fails and its status
  // is returned.
  EXPECT_EQ(LoadSetupDataFrom(&bs_, &gImageHandle), EFI_NOT_FOUND);  // no further instance
  EXPECT_EQ(volume_.Frees, 1u);
  EXPECT_EQ(gForms.SetupData, nullptr);
  EXPECT_EQ(LoadSetupDataFrom(&bs_, &gDeviceHandle), EFI_UNSUPPORTED);  // no Loaded Image there
}

// ---- StartSetupEngine's order of steps ----

std::vector<std::string> gSteps;
EFI_STATUS gMergeStatus = EFI_SUCCESS;
EFI_STATUS StepMerge() { gSteps.push_back("merge"); return gMergeStatus; }
VOID StepCallbacks(UINTN Action) { gSteps.push_back("callbacks " + std::to_string(Action)); }
EFI_STATUS StepDefaults() { gSteps.push_back("defaults"); return EFI_SUCCESS; }
VariableCacheEntry gStandard[1];
VariableCacheEntry *StepStandard() { return gStandard; }
// Logs whether the cache step received the very array that StepStandard returned, which shows that
// the result is passed on.
EFI_STATUS StepCache(VariableCacheEntry *Fallback) {
  gSteps.push_back(Fallback == gStandard ? "cache standard" : "cache");
  return EFI_SUCCESS;
}
EFI_STATUS StepReread(UINTN) {
  gSteps.push_back("reread");
  return EFI_SUCCESS;
}

TEST_F(SetupDataTables, StartSetupEngineRunsItsStepsInOrder) {
  const SetupEngineRoutines routines{StepMerge, StepCallbacks, StepDefaults, StepStandard, StepCache, StepReread};
  gSteps.clear();
  gMergeStatus = EFI_SUCCESS;
  EXPECT_EQ(StartSetupEngineWith(routines), EFI_SUCCESS);
  // StepStandard logs nothing itself and shows up through "cache standard". The reread routine is
  // supplied but not called during the start.
  EXPECT_EQ(gSteps, (std::vector<std::string>{"merge", "callbacks 3", "defaults", "cache standard", "callbacks 2"}));

  gSteps.clear();
  gMergeStatus = EFI_OUT_OF_RESOURCES;
  EXPECT_EQ(StartSetupEngineWith(routines), EFI_OUT_OF_RESOURCES);
  // A failed merge ends the start at once: its status is returned and no later step runs.
  EXPECT_EQ(gSteps, std::vector<std::string>{"merge"});
}

}  // namespace
}  // namespace vexo::test
