/*
 * Turns the console into a plain text page that reports a boot, then holds it. Showing the page
 * blanks the graphics and the console first, then lays the title and lines out row by row, with
 * long ones cut by BreakLine to the width left between the margins. Waiting is a separate call to
 * make afterwards, and no state passes between the two.
 */
#include "platform/host/loader/StandInScreen.h"

#include <uefi/ConsoleControl.h>
#include <uefi/GraphicsOutput.h>
#include <uefi/SimpleText.h>

#include "Clock.h"
#include "Platform.h"

namespace vexo::host {
namespace {

constexpr UINTN kLeftMargin = 2;
constexpr UINTN kTopRow = 2;

template <class P>
P *Locate(EFI_BOOT_SERVICES *bs, const EFI_GUID &guid) {
  VOID *iface = nullptr;
  if (EFI_ERROR(bs->LocateProtocol(const_cast<EFI_GUID *>(&guid), nullptr, &iface))) return nullptr;
  return static_cast<P *>(iface);
}

// The boot screen's logo would show around the text area: the whole display goes black.
void ClearDisplay(EFI_BOOT_SERVICES *bs) {
  auto *gop = Locate<EFI_GRAPHICS_OUTPUT_PROTOCOL>(bs, EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID);
  if (gop == nullptr || gop->Mode == nullptr || gop->Mode->Info == nullptr) return;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL black{};
  gop->Blt(gop, &black, EfiBltVideoFill, 0, 0, 0, 0, gop->Mode->Info->HorizontalResolution,
           gop->Mode->Info->VerticalResolution, 0);
}

void WriteAt(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out, UINTN row, const std::u16string &text) {
  out->SetCursorPosition(out, kLeftMargin, row);
  std::u16string line = text;
  out->OutputString(out, line.data());
}

}  // namespace

// Each cut is searched for backwards from the full width and no further than the middle, so a cut
// piece keeps more than half the width and the loop always advances. With width 10,
// "abcdef/ghijkl" gives "abcdef/" and "ghijkl"; with no separator in that range the cut falls at
// exactly 10 characters. Empty text gives one empty piece, so a blank line still takes a row.
std::vector<std::u16string> BreakLine(const std::u16string &text, size_t width) {
  std::vector<std::u16string> pieces;
  if (width == 0) return pieces;
  size_t start = 0;
  while (text.size() - start > width) {
    size_t cut = start + width;
    for (size_t i = cut; i > start + width / 2; --i) {
      if (text[i - 1] == u'/' || text[i - 1] == u',') {
        cut = i;
        break;
      }
    }
    pieces.push_back(text.substr(start, cut - start));
    start = cut;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

void ShowStandInScreen(EFI_SYSTEM_TABLE *st, const std::u16string &title, const std::vector<std::u16string> &lines) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = st->ConOut;
  if (out == nullptr) return;
  EFI_BOOT_SERVICES *bs = st->BootServices;
  if (auto *control = Locate<EFI_CONSOLE_CONTROL_PROTOCOL>(bs, EFI_CONSOLE_CONTROL_PROTOCOL_GUID)) {
    control->SetMode(control, EfiConsoleControlScreenText);
  }
  ClearDisplay(bs);
  out->EnableCursor(out, FALSE);
  out->SetAttribute(out, EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK));
  out->ClearScreen(out);
  UINTN columns = 80, rows = 25;
  if (out->Mode != nullptr) out->QueryMode(out, (UINTN)out->Mode->Mode, &columns, &rows);
  const size_t width = columns > 2 * kLeftMargin ? columns - 2 * kLeftMargin : columns;
  UINTN row = kTopRow;
  out->SetAttribute(out, EFI_TEXT_ATTR(EFI_WHITE, EFI_BLACK));
  for (const std::u16string &piece : BreakLine(title, width)) WriteAt(out, row++, piece);
  out->SetAttribute(out, EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK));
  ++row;
  for (const std::u16string &line : lines) {
    // "Label: value": a value that goes on continues under itself, after the label.
    const size_t colon = line.find(u": ");
    // In "Path: value" the colon is at 4, so the indent is 6 and later pieces start under the
    // value. A label that reaches half the width gets no indent, which also keeps width - indent
    // above zero.
    const size_t indent = colon != std::u16string::npos && colon + 2 < width / 2 ? colon + 2 : 0;
    const std::u16string label = line.substr(0, indent);
    bool first = true;
    for (const std::u16string &piece : BreakLine(line.substr(indent), width - indent)) {
      // The bottom row stays empty: with 25 rows the last one written is row 23, counted from 0,
      // and the rest is dropped.
      if (row + 1 >= rows) return;
      WriteAt(out, row++, (first ? label : std::u16string(indent, u' ')) + piece);
      first = false;
    }
  }
}

void WaitOnStandInScreen(EFI_SYSTEM_TABLE *st) {
  if (st->ConIn == nullptr) return;
  Platform *platform = Platform::Current();
  // Without a current platform the wait acts as in virtual time: keys are read and thrown away and
  // the loop goes on.
  const bool realTime = platform != nullptr && platform->GetClock().Mode() == TimeMode::Real;
  for (;;) {
    UINTN index = 0;
    EFI_EVENT wait = st->ConIn->WaitForKey;
    // In virtual time a wait that nothing can end returns an error: the session is over.
    if (EFI_ERROR(st->BootServices->WaitForEvent(1, &wait, &index))) return;
    EFI_INPUT_KEY key{};
    const bool read = !EFI_ERROR(st->ConIn->ReadKeyStroke(st->ConIn, &key));
    if (read && realTime) return;
  }
}

}  // namespace vexo::host
