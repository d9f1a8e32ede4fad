/*
 * Exercises a UEFI file system served from a host folder, calling it through the protocol's
 * function tables as firmware code would. The fixture mounts a temporary folder, keeps its root
 * handle open for the test and opens other files relative to that root. Tests change the folder
 * from one side and check it from the other, either through UEFI handles or directly on the host.
 * Handles must be closed or deleted before the fixture is torn down, because the count of open
 * files is checked there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "TempFolder.h"
#include "lib/Utf16.h"
#include "storage/FolderFileSystem.h"

using namespace vexo;
using namespace vexo::host;
using namespace vexo::test;

namespace {

// UEFI allows just these three mode combinations for Open;
// RefusesBadModesStaleHandlesAndWritesToReadOnly checks that others are refused.
constexpr UINT64 kRead = EFI_FILE_MODE_READ;
constexpr UINT64 kWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr UINT64 kCreate = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE;

// Members are destroyed in reverse order, so the file system goes before the temporary folder it
// serves.
class FolderVolume : public ::testing::Test {
 protected:
  void SetUp() override { Mount({}); }
  // The root is itself an open handle, so it has to be closed before the count can be 0. A test
  // that gives up the root must set root_ to null, or it would be closed twice here.
  void TearDown() override {
    if (root_) root_->Close(root_);
    EXPECT_EQ(fs_->OpenFileCount(), 0u) << "a handle was left open";
  }
  // Also used to mount again with other settings. The old root is closed first because it belongs
  // to the file system that Create is about to replace; the folder's content stays.
  void Mount(const FolderVolumeSettings &settings) {
    if (root_) root_->Close(root_);
    ASSERT_EQ(FolderFileSystem::Create(folder_.Path(), settings, &fs_), EFI_SUCCESS);
    ASSERT_EQ(fs_->Protocol()->OpenVolume(fs_->Protocol(), &root_), EFI_SUCCESS);
  }
  // The attributes matter when something is created: EFI_FILE_DIRECTORY makes a folder, 0 a plain
  // file. Open takes a non-const name, hence the cast.
  EFI_STATUS OpenFile(const std::u16string &name, UINT64 mode, EFI_FILE_PROTOCOL **file, UINT64 attributes = 0) {
    return root_->Open(root_, file, const_cast<CHAR16 *>(name.c_str()), mode, attributes);
  }
  // Writes from the start of the file without cutting what is already there, so a test that
  // replaces a file with shorter content deletes it first.
  EFI_STATUS WriteFile(const std::u16string &name, const std::string &content) {
    EFI_FILE_PROTOCOL *file = nullptr;
    EFI_STATUS status = OpenFile(name, kCreate, &file);
    if (EFI_ERROR(status)) return status;
    UINTN size = content.size();
    status = file->Write(file, &size, const_cast<char *>(content.data()));
    file->Close(file);
    return status;
  }
  // Makes one read of at most 4096 bytes, so longer content would come back cut. "<missing>"
  // stands for any failed open, while a failed read gives an empty string.
  std::string ReadFile(const std::u16string &name) {
    EFI_FILE_PROTOCOL *file = nullptr;
    if (EFI_ERROR(OpenFile(name, kRead, &file))) return "<missing>";
    std::string content(4096, '\0');
    UINTN size = content.size();
    EFI_STATUS status = file->Read(file, &size, content.data());
    file->Close(file);
    content.resize(EFI_ERROR(status) ? 0 : size);
    return content;
  }
  // Names in the order the directory delivers them.
  std::vector<std::string> List(const std::u16string &name) {
    EFI_FILE_PROTOCOL *dir = nullptr;
    std::vector<std::string> names;
    if (EFI_ERROR(OpenFile(name, kRead, &dir))) return {"<missing>"};
    // EFI_FILE_INFO starts with 64-bit fields, hence the alignment. Its fixed part takes 80 bytes,
    // which leaves 432 for the name: 215 characters and the terminator. A longer name would end
    // the listing early, as an error does.
    alignas(8) UINT8 buffer[512];
    for (;;) {
      // Read overwrites size with the length of the entry, so it is set again each round;
      // otherwise the next entry would be offered only the space the last one used.
      UINTN size = sizeof(buffer);
      // A directory read that succeeds with size 0 marks the end of the listing.
      if (EFI_ERROR(dir->Read(dir, &size, buffer)) || size == 0) break;
      names.push_back(Utf16ToUtf8(reinterpret_cast<EFI_FILE_INFO *>(buffer)->FileName));
    }
    dir->Close(dir);
    return names;
  }

  TempFolder folder_;
  std::unique_ptr<FolderFileSystem> fs_;
  EFI_FILE_PROTOCOL *root_ = nullptr;
};

TEST_F(FolderVolume, CreatesWritesReadsListsAndDeletes) {
  EFI_FILE_PROTOCOL *file = nullptr;
  // Creating a file does not create the folders above it.
  EXPECT_EQ(OpenFile(u"\\EFI\\VEXO\\a.txt", kCreate, &file), EFI_NOT_FOUND);  // folders first
  EFI_FILE_PROTOCOL *dir = nullptr;
  ASSERT_EQ(OpenFile(u"\\EFI", kCreate, &dir, EFI_FILE_DIRECTORY), EFI_SUCCESS);
  dir->Close(dir);
  ASSERT_EQ(WriteFile(u"\\EFI\\Setup.cmo", "hello world"), EFI_SUCCESS);
  EXPECT_EQ(folder_.Read("EFI/Setup.cmo"), "hello world");
  // FAT names match in any case; the stored case is kept.
  EXPECT_EQ(ReadFile(u"\\efi\\SETUP.CMO"), "hello world");
  EXPECT_EQ(List(u"\\"), std::vector<std::string>{"EFI"});
  // A subfolder lists "." and ".." ahead of its content; the root, checked just above, has
  // neither.
  EXPECT_EQ(List(u"\\EFI"), (std::vector<std::string>{".", "..", "Setup.cmo"}));

  // Replacing a file: delete, then create; the new content is not followed by the old tail.
  ASSERT_EQ(OpenFile(u"\\EFI\\SETUP.CMO", kWrite, &file), EFI_SUCCESS);
  // Delete closes the handle whatever its result, so no Close may follow.
  EXPECT_EQ(file->Delete(file), EFI_SUCCESS);
  ASSERT_EQ(WriteFile(u"\\EFI\\Setup.cmo", "bye"), EFI_SUCCESS);
  EXPECT_EQ(folder_.Read("EFI/Setup.cmo"), "bye");

  // A folder with something in it stays; the handle is closed either way.
  ASSERT_EQ(OpenFile(u"\\EFI", kWrite, &dir), EFI_SUCCESS);
  // This is a warning and not an error: EFI_ERROR() is false for it, so a caller has to compare
  // the value itself.
  EXPECT_EQ(dir->Delete(dir), EFI_WARN_DELETE_FAILURE);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "EFI"));
  EXPECT_EQ(root_->Delete(root_), EFI_WARN_DELETE_FAILURE);
  // Delete has already closed the root, so TearDown must not close it again.
  root_ = nullptr;
}

// Covers three ways out of the folder: ".." steps, host-style absolute paths, and symbolic links.
// Going up or through a link is allowed as long as the target stays inside.
TEST_F(FolderVolume, RefusesPathsThatLeaveTheFolder) {
  TempFolder outside;
  outside.Write("secret.txt", "secret");
  folder_.Write("EFI/BOOT/BOOTX64.EFI", "loader");
  // Two links lead outside, one to a folder and one to a file; the third stays inside and must
  // keep working.
  std::filesystem::create_directory_symlink(outside.Path(), folder_ / "out");
  std::filesystem::create_symlink(outside / "secret.txt", folder_ / "EFI/link.txt");
  std::filesystem::create_directory_symlink(folder_ / "EFI/BOOT", folder_ / "boot-link");
  struct Case {
    const char16_t *name;
    UINT64 mode;
    EFI_STATUS expected;
  };
  // In "\EFI\..\..\secret.txt" the first ".." returns to the root and the second would go above
  // it, so it is denied. "\EFI\BOOT\..\..\EFI\BOOT\bootx64.efi" goes two down and two up, reaches
  // the root but never passes it, and opens.
  const Case cases[] = {
      {u"..", kRead, EFI_ACCESS_DENIED},
      {u"\\..\\", kRead, EFI_ACCESS_DENIED},
      {u"\\EFI\\..\\..\\secret.txt", kRead, EFI_ACCESS_DENIED},
      {u"..\\newfile", kCreate, EFI_ACCESS_DENIED},
      {u"/etc/passwd", kRead, EFI_ACCESS_DENIED},
      {u"C:\\Windows", kRead, EFI_ACCESS_DENIED},
      {u"\\out\\secret.txt", kRead, EFI_ACCESS_DENIED},
      {u"\\out\\new.txt", kCreate, EFI_ACCESS_DENIED},
      {u"\\EFI\\link.txt", kRead, EFI_ACCESS_DENIED},
      {u"\\EFI\\BOOT\\..\\..\\EFI\\BOOT\\bootx64.efi", kRead, EFI_SUCCESS},
      {u"\\boot-link\\BOOTX64.EFI", kRead, EFI_SUCCESS},
      {u"\\EFI\\missing.txt", kRead, EFI_NOT_FOUND},
  };
  for (const auto &c : cases) {
    EFI_FILE_PROTOCOL *file = nullptr;
    EFI_STATUS status = OpenFile(c.name, c.mode, &file);
    EXPECT_EQ(status, c.expected) << Utf16ToUtf8(c.name);
    if (!EFI_ERROR(status)) file->Close(file);
  }
  // The status alone is not enough for the create cases: a refused create must not leave a file
  // behind on the host either.
  EXPECT_FALSE(std::filesystem::exists(outside / "new.txt"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_.Path()).parent_path() / "newfile"));
  // Links out of the folder are not listed either.
  EXPECT_EQ(List(u"\\"), (std::vector<std::string>{"EFI", "boot-link"}));
}

TEST_F(FolderVolume, ReportsFileAndVolumeInfo) {
  FolderVolumeSettings settings;
  settings.label = u"MY DISK";
  settings.volumeSize = 64ull << 20;
  Mount(settings);
  ASSERT_EQ(WriteFile(u"\\data.bin", std::string(100, 'x')), EFI_SUCCESS);
  EFI_FILE_PROTOCOL *file = nullptr;
  ASSERT_EQ(OpenFile(u"\\DATA.BIN", kWrite, &file), EFI_SUCCESS);

  EFI_GUID fileInfoId = EFI_FILE_INFO_ID, systemInfoId = EFI_FILE_SYSTEM_INFO_ID,
           labelId = EFI_FILE_SYSTEM_VOLUME_LABEL_ID;
  UINTN size = 0;
  // Asking with size 0 and no buffer is the usual way to learn the needed size, which comes back
  // in size.
  EXPECT_EQ(file->GetInfo(file, &fileInfoId, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  // sizeof counts the terminator: 9 characters of 2 bytes make 18, so 80 + 18 = 98 bytes.
  EXPECT_EQ(size, SIZE_OF_EFI_FILE_INFO + sizeof(u"data.bin"));
  alignas(8) UINT8 buffer[256];
  size = sizeof(buffer);
  ASSERT_EQ(file->GetInfo(file, &fileInfoId, &size, buffer), EFI_SUCCESS);
  auto *info = reinterpret_cast<EFI_FILE_INFO *>(buffer);
  EXPECT_EQ(info->FileSize, 100u);
  EXPECT_EQ(info->Attribute & EFI_FILE_DIRECTORY, 0u);
  // The file was opened as "DATA.BIN", but the info reports the name as stored.
  EXPECT_EQ(std::u16string(info->FileName), u"data.bin");

  // SetInfo: a smaller size truncates, a new name renames inside the folder.
  info->FileSize = 10;
  std::u16string renamed = u"renamed.bin";
  std::memcpy(info->FileName, renamed.c_str(), (renamed.size() + 1) * 2);
  // Size has to cover the new name with its terminator: 12 characters of 2 bytes, so 80 + 24 =
  // 104.
  info->Size = SIZE_OF_EFI_FILE_INFO + (renamed.size() + 1) * 2;
  ASSERT_EQ(file->SetInfo(file, &fileInfoId, info->Size, info), EFI_SUCCESS);
  // One SetInfo call did both the truncation and the rename, through a handle that stays open.
  EXPECT_EQ(folder_.Read("renamed.bin"), std::string(10, 'x'));
  std::u16string escape = u"..\\x.bin";
  std::memcpy(info->FileName, escape.c_str(), (escape.size() + 1) * 2);
  info->Size = SIZE_OF_EFI_FILE_INFO + (escape.size() + 1) * 2;
  EXPECT_EQ(file->SetInfo(file, &fileInfoId, info->Size, info), EFI_ACCESS_DENIED);
  file->Close(file);

  // The buffer is reused from here on, so info no longer points at file info. The size is reset
  // because the last GetInfo changed it.
  size = sizeof(buffer);
  ASSERT_EQ(root_->GetInfo(root_, &systemInfoId, &size, buffer), EFI_SUCCESS);
  auto *fsInfo = reinterpret_cast<EFI_FILE_SYSTEM_INFO *>(buffer);
  EXPECT_EQ(fsInfo->VolumeSize, 64ull << 20);
  EXPECT_EQ(std::u16string(fsInfo->VolumeLabel), u"MY DISK");
  EXPECT_EQ(size, SIZE_OF_EFI_FILE_SYSTEM_INFO + sizeof(u"MY DISK"));
  size = sizeof(buffer);
  ASSERT_EQ(root_->SetInfo(root_, &labelId, sizeof(u"USB"), const_cast<char16_t *>(u"USB")), EFI_SUCCESS);
  ASSERT_EQ(root_->GetInfo(root_, &labelId, &size, buffer), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(reinterpret_cast<CHAR16 *>(buffer)), u"USB");
}

TEST_F(FolderVolume, RefusesBadModesStaleHandlesAndWritesToReadOnly) {
  folder_.Write("a.txt", "abc");
  EFI_FILE_PROTOCOL *file = nullptr;
  // UINT64{0} rather than 0 keeps all list elements of one type, which the braced list needs to
  // compile.
  for (UINT64 mode : {EFI_FILE_MODE_WRITE, EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ, UINT64{0}}) {
    EXPECT_EQ(OpenFile(u"a.txt", mode, &file), EFI_INVALID_PARAMETER) << mode;
  }
  ASSERT_EQ(OpenFile(u"a.txt", kRead, &file), EFI_SUCCESS);
  UINTN size = 1;
  // The volume is writable here; it is the handle's read mode that refuses the write.
  EXPECT_EQ(file->Write(file, &size, (void *)"z"), EFI_ACCESS_DENIED);
  // Reading at the end gives 0 bytes; the position can be set past it.
  ASSERT_EQ(file->SetPosition(file, ~0ULL), EFI_SUCCESS);
  UINT64 position = 0;
  file->GetPosition(file, &position);
  // An all-ones position means the end of the file, which is 3 for "abc".
  EXPECT_EQ(position, 3u);
  char byte;
  size = 1;
  EXPECT_EQ(file->Read(file, &size, &byte), EFI_SUCCESS);
  EXPECT_EQ(size, 0u);
  EFI_FILE_PROTOCOL *stale = file;
  file->Close(file);
  // A closed handle passed to a live table is refused, not followed.
  EXPECT_EQ(root_->Close(stale), EFI_INVALID_PARAMETER);
  // Both calls go through the root's function table, since stale->Read would already fetch the
  // function pointer from the closed handle.
  EXPECT_EQ(root_->Read(stale, &size, &byte), EFI_INVALID_PARAMETER);

  FolderVolumeSettings readOnly;
  readOnly.readOnly = true;
  // The same folder is mounted again, so a.txt is still there and the refusals come from the
  // read-only setting.
  Mount(readOnly);
  EXPECT_EQ(OpenFile(u"a.txt", kWrite, &file), EFI_WRITE_PROTECTED);
  EXPECT_EQ(OpenFile(u"b.txt", kCreate, &file), EFI_WRITE_PROTECTED);
  EXPECT_EQ(ReadFile(u"A.TXT"), "abc");
}

TEST_F(FolderVolume, DirectoryReadKeepsAnEntryThatDidNotFit) {
  folder_.Write("a-long-file-name.txt", "");
  EFI_FILE_PROTOCOL *dir = nullptr;
  ASSERT_EQ(OpenFile(u"\\", kRead, &dir), EFI_SUCCESS);
  alignas(8) UINT8 buffer[512];
  // Room for the fixed part but not for the name.
  UINTN size = SIZE_OF_EFI_FILE_INFO;
  EXPECT_EQ(dir->Read(dir, &size, buffer), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, SIZE_OF_EFI_FILE_INFO + sizeof(u"a-long-file-name.txt"));
  // size still holds the length reported by the failed read, 80 + 42 = 122 bytes, so this also
  // proves that an exact fit is enough.
  ASSERT_EQ(dir->Read(dir, &size, buffer), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(reinterpret_cast<EFI_FILE_INFO *>(buffer)->FileName), u"a-long-file-name.txt");
  size = sizeof(buffer);
  EXPECT_EQ(dir->Read(dir, &size, buffer), EFI_SUCCESS);
  // The entry was delivered once and the root has no "." or "..", so the listing is at its end.
  EXPECT_EQ(size, 0u);
  // Position 0 starts the listing again.
  ASSERT_EQ(dir->SetPosition(dir, 0), EFI_SUCCESS);
  size = sizeof(buffer);
  EXPECT_EQ(dir->Read(dir, &size, buffer), EFI_SUCCESS);
  EXPECT_NE(size, 0u);
  // Rewinding to 0 works, but a directory has no other position to seek to.
  EXPECT_EQ(dir->SetPosition(dir, 5), EFI_UNSUPPORTED);
  dir->Close(dir);
}

}  // namespace
