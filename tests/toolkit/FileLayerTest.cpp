#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "ToolkitWorld.h"
#include "gfx/Stream.h"
#include "gfx/Typeface.h"
#include "toolkit/files/BuiltInFileTable.h"
#include "toolkit/files/DeviceTables.h"
#include "toolkit/files/FileStream.h"

using namespace vexo;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

class FileLayer : public ToolkitWorld {
 protected:
  void SetUp() override {
    ToolkitWorld::SetUp();
    // The order gives the volumes their numbers, 0 to 4. Volumes 3 and 4 share a label, so a
    // lookup by label has to choose between them.
    for (const char16_t *label : {u"VEXO", u"OTHER", u"EFI", u"MY DISK", u"MY DISK"}) Mount(label);
    RefreshDeviceTables();
    // The tests use one number for the position in volumes_, for the fs name and for the file's
    // content, so these must agree before anything else is checked.
    for (size_t i = 0; i < volumes_.size(); ++i) ASSERT_EQ(FileSystemIndexOf(volumes_[i].partition), (INTN)i);
  }

  // The whole stream's text; the stream is closed.
  static std::string ReadAllAndClose(FileStream *stream) {
    // Needs an open stream. Reading exactly Size bytes matters, as a longer request would return
    // nothing.
    std::string text(stream->Size, '\0');
    EXPECT_EQ(ReadFileStream(stream, text.data(), stream->Size), stream->Size);
    CloseFileStream(stream);
    return text;
  }

  // Which volume a path opened on (each volume's copy holds its number), or "none".
  std::string OpenedOn(const char *path) {
    FileStream *stream = OpenFileStream(path, kStreamRead);
    return stream == nullptr ? "none" : ReadAllAndClose(stream);
  }
};

TEST_F(FileLayer, FilePathsSearchTheDriversVolumeThenTheOthersInOrder) {
  // Makes volume 2 the driver's own, which moves it to the front of the search for names without a
  // volume.
  LoadDriverFrom(2);
  struct Case {
    const char *path;
    std::set<int> holders;  // volumes that have the file
    const char *opened;
  };
  // With copies on 0, 1, 2 and 3 the driver's volume 2 wins; without it the lowest holder does, so
  // {0, 1, 3} gives 0. A volume named in the path comes before both: fs1 opens 1 although 2 has a
  // copy.
  const Case cases[] = {
      {"file://logo.png", {0, 1, 2, 3}, "2"},
      {"file://logo.png", {0, 1, 3}, "0"},
      {"file://logo.png", {1, 3}, "1"},
      {"file://logo.png", {3}, "3"},
      {"FILE://logo.png", {3}, "3"},
      {"file://logo.png", {}, "none"},
      {"file:/logo.png", {0, 1, 2, 3}, "none"},
      {"file://fs1:\\logo.png", {0, 1, 2, 3}, "1"},  // the named volume before the driver's
      {"file://FS1:\\logo.png", {0, 3}, "0"},        // then the same name on the others
      {"file://fs3:\\logo.png", {4}, "4"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.path) + " on " + std::to_string(c.holders.size()) + " volumes");
    for (size_t v = 0; v < volumes_.size(); ++v) {
      // Clears the copy left by the case before, so that the holders are exactly those listed.
      std::filesystem::remove(volumes_[v].folder / "logo.png");
      if (c.holders.count((int)v)) WriteFile(v, "logo.png", std::to_string(v));
    }
    EXPECT_EQ(OpenedOn(c.path), c.opened);
  }
}

TEST_F(FileLayer, WithoutAnImageHandleEveryVolumeIsSearchedInOrder) {
  WriteFile(3, "a.bmp", std::string("3"));
  // The second copy makes the order visible: both volumes could serve the name, and the lower
  // number is taken.
  WriteFile(4, "a.bmp", std::string("4"));
  EXPECT_EQ(OpenedOn("file://a.bmp"), "3");
}

TEST_F(FileLayer, BuiltInFontOpensOnlyByItsExactName) {
  // A file of the same name on a volume must not replace the font; the kind and size below show
  // which of the two opened.
  WriteFile(0, "DroidSans.ttf", std::string("not the built-in one"));
  FileStream *font = OpenFileStream("DroidSans.ttf", kStreamRead);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Kind, FileStreamKind::BuiltIn);
  EXPECT_EQ(font->Size, std::filesystem::file_size("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  UINT8 head[4] = {};
  EXPECT_EQ(ReadFileStream(font, head, 4), 4u);
  EXPECT_EQ(std::memcmp(head, "\0\1\0\0", 4), 0);  // a TrueType font
  CloseFileStream(font);
  // Wrong case, a longer name, a shorter one, an empty one and one with a volume in front. The
  // last fails even though volume 0 has that file.
  for (const char *name : {"droidsans.ttf", "DroidSans.ttf.bak", "DroidSans.tt", "", "fs0:\\DroidSans.ttf"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenFileStream(name, kStreamRead), nullptr);
  }
}

TEST_F(FileLayer, DevicePathsByLabelAndVolumeNumber) {
  WriteFile(1, "a.txt", std::string("1"));
  WriteFile(3, "a.txt", std::string("3"));
  WriteFile(1, "a1.bmp", std::string("1"));
  struct Case {
    const char *path;
    INTN volume;  // -1: nothing opens
  };
  // An underscore stands for the space in a label, and the first word is enough, so "MY:" finds
  // "MY DISK", but a longer label does not match. Labels depend on case, fs names do not. Of the
  // two equal labels the first volume, 3, is used. Volumes end at 4, so fs5 finds nothing.
  const Case cases[] = {
      {"MY_DISK:\\a.txt", 3}, {"MY:\\a.txt", 3},    {"MY DISK:\\a.txt", 3}, {"MY_DISKS:\\a.txt", -1},
      {"my_disk:\\a.txt", -1}, {"OTHER:\\a.txt", 1}, {"fs1:\\a.txt", 1},      {"FS3:a.txt", 3},
      {"fs:\\a1.bmp", -1},     {"fs1x:\\a1.bmp", -1}, {"fs5:\\a.txt", -1},   {"fs1", -1},
      {"a.txt", -1},           {"", -1},              {"usb1:\\a.txt", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    DeviceFile *file = OpenFileHandle(c.path, EFI_FILE_MODE_READ, 3);
    if (c.volume < 0) {
      EXPECT_EQ(file, nullptr);
      continue;
    }
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Volume, volumes_[c.volume].partition);
    // The handle is closed within the loop, so no case leaves one open for the next.
    EXPECT_EQ(CloseFileHandle(file), EFI_SUCCESS);
  }
}

TEST_F(FileLayer, PathEndingAtTheColonOpensTheRoot) {
  // A label opens the root even without its colon, unlike a bare "fs1", which opens nothing.
  // Volume 2 is both fs2 and the one labelled EFI.
  for (const char *path : {"fs2:", "EFI:", "EFI"}) {
    SCOPED_TRACE(path);
    DeviceFile *root = OpenFileHandle(path, EFI_FILE_MODE_READ, 3);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name, "\\");
    EXPECT_TRUE(root->Info->Attribute & EFI_FILE_DIRECTORY);
    EXPECT_EQ(root->Volume, volumes_[2].partition);
    EXPECT_EQ(CloseFileHandle(root), EFI_SUCCESS);
  }
}

TEST_F(FileLayer, ReadsAreAllOrNothing) {
  std::string hundred(100, 'x');
  // Each byte holds its own offset, so a value that was read tells where the read began.
  for (int i = 0; i < 100; ++i) hundred[i] = (char)i;
  WriteFile(0, "hundred.bin", hundred);
  FileStream *stream = OpenFileStream("file://hundred.bin", kStreamRead);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Size, 100u);
  UINT8 buffer[10] = {};
  ASSERT_EQ(SeekFileStream(stream, 95, 0), EFI_SUCCESS);
  // 95 + 10 goes past the 100 bytes, so nothing is read, not even the five that are there. Both
  // the stream and the file handle below it stay at 95.
  EXPECT_EQ(ReadFileStream(stream, buffer, 10), 0u);
  EXPECT_EQ(stream->Position, 95u);
  EXPECT_EQ(stream->File->Position, 95u);
  EXPECT_EQ(ReadFileStream(stream, buffer, 5), 5u);
  EXPECT_EQ(buffer[0], 95);
  EXPECT_EQ(stream->Position, 100u);
  // Relative and end seeks; a target past the end moves nothing.
  EXPECT_EQ(SeekFileStream(stream, -50, 1), EFI_SUCCESS);
  EXPECT_EQ(stream->Position, 50u);
  // 50 + 51 = 101 is one past the end and is refused; offset 100 itself is allowed, as the seek to
  // the end shows.
  EXPECT_EQ(SeekFileStream(stream, 51, 1), EFI_NOT_FOUND);
  // On a volume's file the end is reachable only with offset 0. The built-in font below does
  // accept an offset from its end.
  EXPECT_EQ(SeekFileStream(stream, 1, 2), EFI_UNSUPPORTED);
  EXPECT_EQ(SeekFileStream(stream, 0, 2), EFI_SUCCESS);
  EXPECT_EQ(stream->Position, 100u);
  EXPECT_EQ(SeekFileStream(stream, 0, 3), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(RewindFileStream(stream));
  EXPECT_EQ(ReadFileStream(stream, buffer, 10), 10u);
  EXPECT_EQ(buffer[9], 9);
  CloseFileStream(stream);

  FileStream *font = OpenFileStream("DroidSans.ttf", kStreamRead);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(SeekFileStream(font, -5, 2), EFI_SUCCESS);
  EXPECT_EQ(ReadFileStream(font, buffer, 10), 0u);
  EXPECT_EQ(font->Position, font->Size - 5);
  // From Size - 5, six bytes forward would be Size + 1. A refused seek leaves the position alone,
  // which the last check confirms.
  EXPECT_EQ(SeekFileStream(font, 6, 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ(SeekFileStream(font, -1, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(font->Position, font->Size - 5);
  CloseFileStream(font);
}

TEST_F(FileLayer, DamagedSignaturesAreRefusedByEveryHandleOperation) {
  WriteFile(0, "a.txt", std::string("abc"));
  for (size_t offset : {offsetof(DeviceFileBlock, HeadSignature), offsetof(DeviceFileBlock, TailSignature)}) {
    SCOPED_TRACE(offset);
    DeviceFile *file = OpenFileHandle("fs0:\\a.txt", EFI_FILE_MODE_READ, 3);
    ASSERT_NE(file, nullptr);
    // The handle points 8 bytes into its block, so stepping back 8 gives the block's start, from
    // which the two offsets are measured.
    auto *signature = reinterpret_cast<UINT32 *>(reinterpret_cast<UINT8 *>(file) - 8 + offset);
    const UINT32 saved = *signature;
    *signature ^= 1;
    UINT8 buffer[3];
    UINTN count = 3;
    EXPECT_EQ(GetFileHandleSize(file), 0u);
    EXPECT_EQ(SeekFileHandle(file, 0, 0), EFI_INVALID_PARAMETER);
    EXPECT_EQ(ReadFileHandle(file, buffer, &count), EFI_INVALID_PARAMETER);
    // A refused close leaves the handle open. That is why the signature is restored and the handle
    // closed again below.
    EXPECT_EQ(CloseFileHandle(file), EFI_INVALID_PARAMETER);
    *signature = saved;
    EXPECT_EQ(GetFileHandleSize(file), 3u);
    EXPECT_EQ(CloseFileHandle(file), EFI_SUCCESS);
  }
}

TEST_F(FileLayer, PathsLongerThanTheBuffersOpenNothing) {
  // 520 characters, which is more than either path buffer takes; the short name on the same volume
  // still opens.
  const std::string name(520, 'n');
  WriteFile(0, "short", std::string("s"));
  EXPECT_EQ(OpenFileStream(("file://" + name).c_str(), kStreamRead), nullptr);
  EXPECT_EQ(OpenFileHandle(("fs0:\\" + name).c_str(), EFI_FILE_MODE_READ, 3), nullptr);
  EXPECT_NE(OpenedOn("file://short"), "none");
}

TEST_F(FileLayer, TheDriversPortReadsOnlyThroughTheFileLayer) {
  // ResetDriverState installed the port: host paths do not open, the layer's names do.
  EXPECT_FALSE(gfx::FileStream("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").IsValid());
  WriteFile(0, "seven.bin", std::string("1234567"));
  gfx::FileStream file("file://seven.bin");
  ASSERT_TRUE(file.IsValid());
  EXPECT_EQ(file.GetLength(), 7u);
  // Skipping 2 of the 7 bytes leaves exactly 5, so the read ends at the end of the file.
  EXPECT_EQ(file.Skip(2), 2u);
  char rest[5] = {};
  EXPECT_EQ(file.Read(rest, 5), 5u);
  EXPECT_EQ(std::string(rest, 5), "34567");
  EXPECT_TRUE(file.Rewind());
  EXPECT_EQ(file.Read(rest, 1), 1u);
  EXPECT_EQ(rest[0], '1');

  // Host paths are closed to the port, so the default face has to come through the layer; its
  // family name is that of the built-in font.
  std::shared_ptr<gfx::Typeface> face = gfx::Typeface::Default();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->FamilyName(), "DejaVu Sans");
}

}  // namespace
