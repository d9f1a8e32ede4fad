// F12 in a graphical session on the demo board, with host folders as drives and the clock set:
// the BMP written to the chosen USB stick (named after the volume and the time, an older file
// replaced), the popup's keys, no USB stick, and a stick whose writes fail.
#include <uefi/SimpleFileSystem.h>
#include <uefi/SimpleText.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DialogSession.h"
#include "pages/PagesState.h"
#include "pages/capture/ScreenCapture.h"
#include "platform/host/storage/Storage.h"
#include "toolkit/input/FocusManager.h"
#include "toolkit/input/PointerDispatcher.h"
#include "toolkit/repaint/RepaintManager.h"

using namespace vexo;
using namespace vexo::pages;
using namespace vexo::toolkit;
using namespace vexo::test;

namespace {

using Bytes = std::vector<UINT8>;

const std::string kPickDrive = "Please select the USB flash drive";
const std::string kFailed = "Screen Capture Failed";
// SetClock's time read as two digits each for year, month, day, hour, minute and second:
// 2025-03-07 14:05:09 gives 250307140509. Change one and the other must follow.
const std::string kFileName = "250307140509.BMP";

// A stick that takes files but whose writes fail: the root's Open hands out files whose
// Write reports a full volume.
struct FailingWrites {
  // The firmware callbacks get no context argument, so the original function pointers are kept in
  // statics. OpenVolume has to be filled in before Volume is installed, because Volume calls
  // through it.
  static inline EFI_FILE_OPEN RootOpen = nullptr;
  static inline EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_OPEN_VOLUME OpenVolume = nullptr;
  static EFI_STATUS EFIAPI Write(EFI_FILE_PROTOCOL *, UINTN *Size, VOID *) {
    *Size = 0;
    return EFI_VOLUME_FULL;
  }
  static EFI_STATUS EFIAPI Open(EFI_FILE_PROTOCOL *This, EFI_FILE_PROTOCOL **New, CHAR16 *Name, UINT64 Mode,
                                UINT64 Attributes) {
    // The real Open runs first, so the file really is opened or created; only the Write pointer of
    // the returned handle is replaced. On an error *New is left alone and the status passes
    // through unchanged.
    const EFI_STATUS status = RootOpen(This, New, Name, Mode, Attributes);
    if (!EFI_ERROR(status)) (*New)->Write = Write;
    return status;
  }
  static EFI_STATUS EFIAPI Volume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *This, EFI_FILE_PROTOCOL **Root) {
    const EFI_STATUS status = OpenVolume(This, Root);
    if (!EFI_ERROR(status)) {
      // The root's own Open is saved before the next line overwrites it, since the replacement
      // forwards to it.
      RootOpen = (*Root)->Open;
      (*Root)->Open = Open;
    }
    return status;
  }
};

class ScreenCapture : public DialogSession {
 protected:
  std::filesystem::path Folder(const std::string &name) {
    const std::filesystem::path dir = TempDir() / name;
    std::filesystem::create_directories(dir);
    return dir;
  }
  // EXPECT_EQ is used because a fatal assertion needs a void function. After a failed mount the
  // test therefore goes on with whatever the volume then holds.
  host::MountedVolume Mount(const std::string &name, host::DevicePathKind kind, UINT16 port) {
    host::MountedVolume volume;
    EXPECT_EQ(host::MountHostFolder(platform(), Folder(name).string(), kind, port, &volume), EFI_SUCCESS);
    return volume;
  }
  void SetClock() {
    EFI_TIME t{};
    t.Year = 2025;
    t.Month = 3;
    t.Day = 7;
    t.Hour = 14;
    t.Minute = 5;
    t.Second = 9;
    ASSERT_EQ(rt()->SetTime(&t), EFI_SUCCESS);
  }
  bool ShowsStart(const std::string &start) {
    for (const std::string &text : Texts()) {
      // Searching backwards from position 0 can match only at position 0, so this is a prefix test
      // that doesn't scan the rest of the text.
      if (text.rfind(start, 0) == 0) return true;
    }
    return false;
  }
  static CView *Focused() {
    CFocusManager *focus = GetFocusManager();
    return focus != nullptr ? focus->GetFocusedView() : nullptr;
  }
  // A file that can't be opened gives an empty vector, so the caller has to check the size before
  // indexing into it.
  static Bytes ReadHostFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Copies the bytes because header offsets such as 2 and 10 are not aligned for a UINT32. There
  // is no bounds check: at + 4 must not exceed the size.
  static UINT32 Le32(const Bytes &b, size_t at) {
    UINT32 v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  // The composed screen's rows, as the repaint manager holds them.
  std::vector<UINT32> ScreenRow(int y) {
    const gfx::Bitmap &screen = GetRepaintManager()->ScreenBitmap;
    // RowBytes counts bytes while the pointer steps in 32-bit pixels, hence the division by 4.
    // Stepping by the stride, not by Width, stays right if rows are padded.
    const UINT32 *row = screen.Pixels() + (size_t)y * screen.RowBytes() / 4;
    return std::vector<UINT32>(row, row + screen.Width());
  }
  // Row counts in file order after the 54 header bytes. A file too short for the row gives zeros
  // instead of reading past the end: row 767 at width 1024 needs 54 + 768 * 4096 = 3145782 bytes.
  static std::vector<UINT32> FileRow(const Bytes &file, size_t row, size_t width) {
    std::vector<UINT32> pixels(width);
    if (file.size() >= 54 + (row + 1) * width * 4) {
      std::memcpy(pixels.data(), file.data() + 54 + row * width * 4, width * 4);
    }
    return pixels;
  }
};

// The second volume is the stick: the popup lists it, Enter writes fs1:\250307140509.BMP over
// an older, longer file of that name, and the file holds the screen of F12 without the popup.
TEST_F(ScreenCapture, WritesTheScreenOfF12ToTheChosenStick) {
  Mount("sata", host::DevicePathKind::Sata, 0);
  Mount("stick", host::DevicePathKind::Usb, 1);
  const std::filesystem::path file = TempDir() / "stick" / kFileName;
  {
    // The old file is 4194304 bytes against 3145782 for the new one, so a leftover tail would show
    // in the size check. The inner scope closes the stream before the session starts.
    std::ofstream old(file, std::ios::binary);
    old << std::string(4 * 1024 * 1024, 'x');
  }
  std::vector<UINT32> top, bottom;
  bool listed = false, told = false, backOnPage = false;
  LayoutNode *page = nullptr;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        SetClock();
        page = gToolkit.Pages.ShownRoot;
        // Both edge rows are copied before F12 is pressed, so they can't contain the popup and
        // serve as the expected pixels.
        top = ScreenRow(0);
        bottom = ScreenRow(767);
        Key(SCAN_F12);
      }},
      Idle(3),
      {[&] {
        // The entry is expected to start with fs0 although the saved path below names fs1, so the
        // two numbers can't be used for each other. Results go into flags that are checked after
        // the session, so a mismatch doesn't cut the steps short.
        listed = Shows(kPickDrive) && ShowsStart("fs0:\\ [USB ") && Shows("Cancel");
        Key(0, CHAR_CARRIAGE_RETURN);
      }},
      Idle(3),
      {[&] {
        told = Shows("Screen Capture Successfully") && Shows("Image saved in fs1:\\" + kFileName);
        Key(0, CHAR_CARRIAGE_RETURN);
      }},
      Idle(3),
      {[&] { backOnPage = gToolkit.Pages.ShownRoot == page && !Shows(kPickDrive); }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  AfterEachPass({});
  EXPECT_TRUE(listed) << Dump();
  EXPECT_TRUE(told) << Dump();
  EXPECT_TRUE(backOnPage);
  const Bytes bmp = ReadHostFile(file);
  // Fatal, because the reads below index without checks. The size is 54 + 1024 * 768 * 4 =
  // 3145782.
  ASSERT_EQ(bmp.size(), 3145782u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Le32(bmp, 2), 3145782u);
  EXPECT_EQ(Le32(bmp, 10), 54u);
  EXPECT_EQ(Le32(bmp, 14), 40u);
  EXPECT_EQ(Le32(bmp, 18), 1024u);
  EXPECT_EQ(Le32(bmp, 22), 768u);
  // The bit depth is a 16-bit field at offset 28; the mask drops the compression field's low half,
  // which the 32-bit read also picks up.
  EXPECT_EQ(Le32(bmp, 28) & 0xFFFF, 32u);
  EXPECT_EQ(Le32(bmp, 34), 3145728u);
  // Bottom row first.
  EXPECT_EQ(FileRow(bmp, 0, 1024), bottom);
  EXPECT_EQ(FileRow(bmp, 767, 1024), top);
}

// Esc and Cancel close the popup onto the page and focus of F12; F12 on the popup does nothing.
TEST_F(ScreenCapture, EscAndCancelReturnAndF12OnThePopupDoesNothing) {
  Mount("stick", host::DevicePathKind::Usb, 0);
  LayoutNode *page = nullptr;
  CView *focus = nullptr;
  LayoutNode *popup = nullptr;
  bool shown = false, stillSame = false, backAfterEsc = false, backAfterCancel = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        page = gToolkit.Pages.ShownRoot;
        focus = Focused();
        Key(SCAN_F12);
      }},
      Idle(3),
      {[&] {
        popup = CapturePopupRoot();
        // The null test matters: without it, two null roots would compare equal and count as a
        // shown popup.
        shown = popup != nullptr && gToolkit.Pages.ShownRoot == popup;
        Key(SCAN_F12);
      }},
      Idle(3),
      {[&] {
        stillSame = CapturePopupRoot() == popup && gToolkit.Pages.ShownRoot == popup;
        Key(SCAN_ESC);
      }},
      Idle(3),
      {[&] {
        backAfterEsc = gToolkit.Pages.ShownRoot == page && Focused() == focus;
        Key(SCAN_F12);
      }},
      Idle(3),
      {[&] { Click(703, 611); }},  // Cancel
      Idle(3),
      {[&] { backAfterCancel = gToolkit.Pages.ShownRoot == page && Focused() == focus; }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  AfterEachPass({});
  EXPECT_TRUE(shown) << Dump();
  EXPECT_TRUE(stillSame);
  EXPECT_TRUE(backAfterEsc) << Dump();
  EXPECT_TRUE(backAfterCancel) << Dump();
}

// Only a SATA disk: the failure box of 415/416, F12 on it does nothing, and nothing is captured.
TEST_F(ScreenCapture, WithoutAStickTellsTheFailureOnce) {
  Mount("sata", host::DevicePathKind::Sata, 0);
  LayoutNode *page = nullptr;
  bool told = false, noSecond = false, backOnPage = false;
  LayoutNode *box = nullptr;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        page = gToolkit.Pages.ShownRoot;
        Key(SCAN_F12);
      }},
      Idle(3),
      {[&] {
        box = gToolkit.Pages.ShownRoot;
        told = Shows(kFailed) && box == MessageBoxRoot();
        Key(SCAN_F12);
      }},
      Idle(3),
      {[&] {
        // Comparing root pointers shows that the same box is still up, and the second test that
        // F12 didn't build the drive popup behind it.
        noSecond = gToolkit.Pages.ShownRoot == box && CapturePopupRoot() == nullptr;
        Key(0, CHAR_CARRIAGE_RETURN);
      }},
      Idle(3),
      {[&] { backOnPage = gToolkit.Pages.ShownRoot == page; }},
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  AfterEachPass({});
  EXPECT_TRUE(told) << Dump();
  EXPECT_TRUE(noSecond);
  EXPECT_TRUE(backOnPage);
  EXPECT_EQ(gPages.Capture.Snapshot, nullptr);
}

// A stick whose writes fail: the out-of-resources text, not success.
TEST_F(ScreenCapture, AFailingWriteIsToldAsOutOfResources) {
  host::MountedVolume stick = Mount("stick", host::DevicePathKind::Usb, 0);
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *fs = nullptr;
  EFI_GUID fsGuid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
  ASSERT_EQ(bs()->HandleProtocol(stick.partition, &fsGuid, (VOID **)&fs), EFI_SUCCESS);
  // Saved before the swap and put back after the session. The assertion above can leave the test
  // early, but at that point nothing has been replaced yet.
  FailingWrites::OpenVolume = fs->OpenVolume;
  fs->OpenVolume = FailingWrites::Volume;
  bool told = false, noSuccess = false;
  const Steps steps = Join({
      {[&] {
        PassUntilIdle();
        Key(SCAN_F12);
      }},
      Idle(3),
      {[&] { Key(0, CHAR_CARRIAGE_RETURN); }},
      Idle(3),
      {[&] {
        // The heading alone is shared with the case without a stick; the second text tells a
        // failed write apart from a missing drive.
        told = Shows(kFailed) && Shows("USB flash drive is out of resources.");
        noSuccess = !Shows("Screen Capture Successfully");
        Key(0, CHAR_CARRIAGE_RETURN);
      }},
      Idle(3),
  });
  EXPECT_EQ(EnterSetup(steps), EFI_SUCCESS);
  AfterEachPass({});
  fs->OpenVolume = FailingWrites::OpenVolume;
  EXPECT_TRUE(told) << Dump();
  EXPECT_TRUE(noSuccess);
}

}  // namespace
