/*
 * Keeps a pixel image of the present layout, copies all of it or one key to the drawing target,
 * and turns pointer readings into key presses. The protocol's entry points recover the object from
 * This and share its cells, image, place and held key. Cells, size and image all follow from the
 * layout, so a layout change has to go through Build. A pointer hand-over leads to ReadPointer,
 * which marks a key, and then to Release, which passes it through Type to the console keyboard.
 * Start must come before Show, and the keyboard's pixels reach the target just while it is shown.
 */
#include "console/OnScreenKeyboard.h"

#include <uefi/SimpleText.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "font/Unifont.h"

namespace vexo::host {
namespace {

// Blt pixels: blue, green, red, reserved (0) in memory, so 0x00RRGGBB as a word.
constexpr UINT32 kGround = 0x0013244A;
constexpr UINT32 kEdge = 0x001CECFE;
constexpr UINT32 kKeyFill = 0x00223A6E;
constexpr UINT32 kKeyBorder = 0x00425E9A;
constexpr UINT32 kKeyPressed = 0x00E040FB;
constexpr UINT32 kLabel = 0x00FFFFFF;
constexpr INT32 kKeyGap = 2;

// Only A to Z change; digits, signs and the 0 of a scan-code key pass through, so callers need not
// test for a letter first.
CHAR16 LowerCase(CHAR16 ch) { return ch >= u'A' && ch <= u'Z' ? (CHAR16)(ch - u'A' + u'a') : ch; }

}  // namespace

// Build runs here with no target set, so size and image are ready before Start, while the place on
// the screen waits for a target.
OnScreenKeyboard::OnScreenKeyboard(KeyboardInput &keys) : keys_(keys) {
  ON_SCREEN_KEYBOARD_PROTOCOL &p = instance_.protocol;
  p.Start = StartEntry;
  p.Reserved08 = ReservedEntry;
  p.Reserved10 = ReservedEntry;
  p.Show = ShowEntry;
  p.Hide = HideEntry;
  p.Reserved28 = ReservedEntry;
  p.Reserved30 = ReservedEntry;
  p.SetMode = SetModeEntry;
  p.GetSize = GetSizeEntry;
  p.Move = MoveEntry;
  p.GetPosition = GetPositionEntry;
  p.SetPointerSource = SetPointerSourceEntry;
  p.Shown = FALSE;
  p.Stop = StopEntry;
  p.SetDrawingTarget = SetDrawingTargetEntry;
  p.Reserved78 = ReservedEntry;
  p.GetImage = GetImageEntry;
  instance_.owner = this;
  Build();
}

// The cast holds because the protocol is the first member of Instance; a This that is not from
// this class would give a wild owner.
OnScreenKeyboard *OnScreenKeyboard::From(ON_SCREEN_KEYBOARD_PROTOCOL *This) {
  return This == nullptr ? nullptr : reinterpret_cast<Instance *>(This)->owner;
}

// The off mode also gets the text layout, so there is a layout to draw in each mode.
const OnScreenKeyLayout &OnScreenKeyboard::Layout() const {
  return mode_ == ON_SCREEN_KEYBOARD_MODE_DIGITS ? DigitLayout() : TextLayout();
}

// Lays the keys out left to right and the rows top to bottom. With the margins on both sides the
// text layout comes to 28 * 20 + 16 = 576 by 5 * 40 + 16 = 216 pixels, the keypad to 196 by 176.
// The cells point into the static layout tables and own nothing.
void OnScreenKeyboard::Build() {
  const OnScreenKeyLayout &layout = Layout();
  cells_.clear();
  INT32 y = kOnScreenKeyMargin;
  for (const OnScreenKeyRow &row : layout.Rows) {
    INT32 x = kOnScreenKeyMargin;
    for (const OnScreenKey &key : row.Keys) {
      const INT32 width = key.Units * kOnScreenKeyUnit;
      cells_.push_back({x, y, width, kOnScreenKeyHeight, &key});
      x += width;
    }
    y += kOnScreenKeyHeight;
  }
  width_ = (UINT32)(layout.Units * kOnScreenKeyUnit + 2 * kOnScreenKeyMargin);
  height_ = (UINT32)(layout.Rows.size() * kOnScreenKeyHeight + 2 * kOnScreenKeyMargin);
  // A held index belongs to the old cells and could lie past the end of the new ones. It is
  // cleared before DrawAll, which reads it to choose the fill.
  pressed_ = SIZE_MAX;
  DrawAll();
  Place();
}

// The mode is read afresh on each call, so a changed resolution is picked up; on false the outputs
// are left alone.
bool OnScreenKeyboard::ScreenSize(INT32 *width, INT32 *height) const {
  if (target_ == nullptr || target_->Mode == nullptr || target_->Mode->Info == nullptr) return false;
  *width = (INT32)target_->Mode->Info->HorizontalResolution;
  *height = (INT32)target_->Mode->Info->VerticalResolution;
  return true;
}

// First shown centred above the bottom of the screen; a place the setup gave is kept, inside
// the screen.
void OnScreenKeyboard::Place() {
  INT32 screenWidth = 0, screenHeight = 0;
  if (!ScreenSize(&screenWidth, &screenHeight)) return;
  // On a 1024 by 768 screen the text layout starts at left (1024 - 576) / 2 = 224 and top 768 -
  // 216 - 24 = 528.
  if (!placed_) {
    left_ = (screenWidth - (INT32)width_) / 2;
    top_ = screenHeight - (INT32)height_ - kOnScreenKeyboardBottomGap;
  }
  // The max is outermost, so a keyboard larger than the screen starts at 0 instead of a negative
  // place, which would turn into a huge value when cast to UINTN for Blt.
  left_ = std::max(0, std::min(left_, screenWidth - (INT32)width_));
  top_ = std::max(0, std::min(top_, screenHeight - (INT32)height_));
}

// Repaints the image in memory; the target sees nothing until BltAll. The frame lies in the outer
// margin, so the keys drawn after it do not cover it.
void OnScreenKeyboard::DrawAll() {
  image_.assign((size_t)width_ * height_, kGround);
  for (UINT32 x = 0; x < width_; ++x) image_[x] = image_[(size_t)(height_ - 1) * width_ + x] = kEdge;
  for (UINT32 y = 0; y < height_; ++y) image_[(size_t)y * width_] = image_[(size_t)y * width_ + width_ - 1] = kEdge;
  for (size_t i = 0; i < cells_.size(); ++i) DrawKey(i);
}

// Paints the whole cell, gap included, so the earlier state is fully covered and a single key can
// be redrawn without the rest.
void OnScreenKeyboard::DrawKey(size_t index) {
  const Cell &cell = cells_[index];
  const bool pressed = index == pressed_;
  const bool lit = cell.key->Action == KeyAction::Caps && capsOn_;
  // x1 and y1 are exclusive. A two-unit key has a cell of 40 by 40 and a visible box of 36 by 36.
  const INT32 x0 = cell.x + kKeyGap, y0 = cell.y + kKeyGap;
  const INT32 x1 = cell.x + cell.width - kKeyGap, y1 = cell.y + cell.height - kKeyGap;
  for (INT32 y = cell.y; y < cell.y + cell.height; ++y) {
    for (INT32 x = cell.x; x < cell.x + cell.width; ++x) {
      UINT32 colour = kGround;
      if (x >= x0 && x < x1 && y >= y0 && y < y1) {
        const bool edge = x == x0 || x == x1 - 1 || y == y0 || y == y1 - 1;
        // The border shows Caps and the fill shows the press, so the two states can be seen
        // together on one key.
        colour = edge ? (lit ? kEdge : kKeyBorder) : (pressed ? kKeyPressed : kKeyFill);
      }
      image_[(size_t)y * width_ + x] = colour;
    }
  }
  // The label in Unifont, centred; letters follow Caps.
  const size_t length = std::strlen(cell.key->Label);
  // The length test keeps word labels as they are written; only single letters change case.
  const bool letter = length == 1 && cell.key->Char >= u'A' && cell.key->Char <= u'Z';
  // Eight pixels a character: "Bksp" takes 32, so in a 120 pixel cell it starts 44 from the left.
  const INT32 labelX = cell.x + (cell.width - (INT32)length * 8) / 2;
  const INT32 labelY = cell.y + (cell.height - (INT32)kUnifontRows) / 2;
  for (size_t i = 0; i < length; ++i) {
    CHAR16 ch = (CHAR16)(unsigned char)cell.key->Label[i];
    if (letter && !capsOn_) ch = LowerCase(ch);
    const UnifontGlyph *glyph = Glyph(ch);
    // A character without a glyph leaves its column blank, since the position comes from i and not
    // from what was drawn.
    if (glyph == nullptr) continue;
    for (UINTN row = 0; row < kUnifontRows; ++row) {
      for (INT32 bit = 0; bit < 8; ++bit) {
        // The top bit of a glyph row is its leftmost pixel.
        if ((glyph->rows[row] & (0x80 >> bit)) == 0) continue;
        image_[(size_t)(labelY + (INT32)row) * width_ + (size_t)(labelX + (INT32)i * 8 + bit)] = kLabel;
      }
    }
  }
}

// The last argument, Delta, is 0: the buffer is exactly as wide as the rectangle, so Blt needs no
// row length.
void OnScreenKeyboard::BltAll() {
  if (target_ == nullptr || target_->Blt == nullptr || !Shown()) return;
  target_->Blt(target_, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(image_.data()), EfiBltBufferToVideo, 0, 0,
               (UINTN)left_, (UINTN)top_, width_, height_, 0);
}

// One key out of the whole image: the source offset and the row length of the image.
void OnScreenKeyboard::BltKey(size_t index) {
  if (target_ == nullptr || target_->Blt == nullptr || !Shown()) return;
  const Cell &cell = cells_[index];
  // Here the rectangle is narrower than the buffer, so Delta gives the row length in bytes, 576 *
  // 4 = 2304 for the text layout. The same offset inside the keyboard serves as source and, with
  // left_ and top_ added, as destination.
  target_->Blt(target_, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL *>(image_.data()), EfiBltBufferToVideo,
               (UINTN)cell.x, (UINTN)cell.y, (UINTN)(left_ + cell.x), (UINTN)(top_ + cell.y), (UINTN)cell.width,
               (UINTN)cell.height, width_ * sizeof(UINT32));
}

// Cells include the gaps around the drawn boxes, so a point between two keys still hits one of
// them; only the margin and the outside give cells_.size().
size_t OnScreenKeyboard::CellAt(INT32 x, INT32 y) const {
  const INT32 ix = x - left_, iy = y - top_;
  for (size_t i = 0; i < cells_.size(); ++i) {
    const Cell &c = cells_[i];
    if (ix >= c.x && ix < c.x + c.width && iy >= c.y && iy < c.y + c.height) return i;
  }
  return cells_.size();
}

// Compares with the label in the table, so a letter is found by its upper case even while Caps is
// off. Without a match x and y are not written.
bool OnScreenKeyboard::KeyCentre(std::string_view label, INT32 *x, INT32 *y) const {
  for (const Cell &cell : cells_) {
    if (label != cell.key->Label) continue;
    *x = left_ + cell.x + cell.width / 2;
    *y = top_ + cell.y + cell.height / 2;
    return true;
  }
  return false;
}

void OnScreenKeyboard::ReadPointer() {
  INT32 x = 0, y = 0, z = 0, code = BOARD_POINTER_NO_BUTTON;
  if (pointer_ == nullptr || pointer_->GetPosition == nullptr || pointer_->GetButtonState == nullptr ||
      EFI_ERROR(pointer_->GetPosition(pointer_, &x, &y, &z)) || EFI_ERROR(pointer_->GetButtonState(pointer_, &code))) {
    // Without a usable reading the held key is let go untyped.
    Release(false, cells_.size());
    return;
  }
  const size_t cell = CellAt(x, y);
  if (code == BOARD_POINTER_PRIMARY) {
    // A held key stays the held one while the button is down, even if the pointer slides to
    // another key. A press in the margin marks nothing, so sliding onto a key with the button
    // still down marks that key.
    if (pressed_ != SIZE_MAX || cell == cells_.size()) return;
    pressed_ = cell;
    DrawKey(cell);
    BltKey(cell);
  } else {
    // Any code other than the primary button counts as let go, and the key is typed if the pointer
    // is still on it.
    Release(true, cell);
  }
}

// The held key is let go; released over itself it is typed.
void OnScreenKeyboard::Release(bool typeKey, size_t cell) {
  if (pressed_ == SIZE_MAX) return;
  // pressed_ is cleared before the redraw, because DrawKey takes the pressed colour from it.
  const size_t held = std::exchange(pressed_, SIZE_MAX);
  DrawKey(held);
  BltKey(held);
  if (typeKey && cell == held) Type(*cells_[held].key);
}

void OnScreenKeyboard::Type(const OnScreenKey &key) {
  if (key.Action == KeyAction::Caps) {
    capsOn_ = !capsOn_;
    // Caps changes the label of each letter as well as its own border, so one key's redraw would
    // not be enough.
    DrawAll();
    BltAll();
    return;
  }
  // A scan-code key has character 0, which stays 0 in either case.
  keys_.Press(key.ScanCode, capsOn_ ? key.Char : LowerCase(key.Char));
}

EFI_STATUS EFIAPI OnScreenKeyboard::StartEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->started_ = true;
  return EFI_SUCCESS;
}

// Fills the reserved slots, so a call through one gets an error and not a jump through a null
// pointer.
EFI_STATUS EFIAPI OnScreenKeyboard::ReservedEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This) { return EFI_UNSUPPORTED; }

EFI_STATUS EFIAPI OnScreenKeyboard::ShowEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  if (!self->started_) return EFI_NOT_STARTED;
  // The screen mode may have changed since the target was set, so the place is worked out again.
  self->Place();
  // Shown has to be set before BltAll, which does nothing for a hidden keyboard.
  This->Shown = TRUE;
  self->BltAll();
  return EFI_SUCCESS;
}

// A Blt of no pixels takes the keyboard off the target.
EFI_STATUS EFIAPI OnScreenKeyboard::HideEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  if (!self->Shown()) return EFI_SUCCESS;
  // Done while still shown, so that the key's redraw passes BltKey; the image is then without a
  // pressed key for the next Show.
  self->Release(false, self->cells_.size());
  This->Shown = FALSE;
  if (self->target_ != nullptr && self->target_->Blt != nullptr) {
    self->target_->Blt(self->target_, nullptr, EfiBltBufferToVideo, 0, 0, (UINTN)self->left_, (UINTN)self->top_,
                       self->width_, self->height_, 0);
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::SetModeEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN Mode) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  if (Mode != ON_SCREEN_KEYBOARD_MODE_OFF && Mode != ON_SCREEN_KEYBOARD_MODE_DIGITS &&
      Mode != ON_SCREEN_KEYBOARD_MODE_TEXT) {
    return EFI_UNSUPPORTED;
  }
  // The layouts are single static objects, so their addresses tell them apart. Off and text share
  // one: a switch between them keeps the cells and a held key, while a switch to or from digits
  // rebuilds.
  const OnScreenKeyLayout *before = &self->Layout();
  self->mode_ = Mode;
  if (&self->Layout() == before) return EFI_SUCCESS;
  self->Build();
  self->BltAll();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::GetSizeEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINT32 *Width, UINT32 *Height) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr || Width == nullptr || Height == nullptr) return EFI_INVALID_PARAMETER;
  *Width = self->width_;
  *Height = self->height_;
  return EFI_SUCCESS;
}

// The order is Top, then Left. Setting placed_ stops Place from centring again, and Place still
// pulls the values inside the screen; without a target they are stored as given until one is set.
EFI_STATUS EFIAPI OnScreenKeyboard::MoveEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN Reserved, INT32 Top,
                                              INT32 Left) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->top_ = Top;
  self->left_ = Left;
  self->placed_ = true;
  self->Place();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::GetPositionEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, UINTN Reserved, INT32 *Top,
                                                     INT32 *Left) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr || Top == nullptr || Left == nullptr) return EFI_INVALID_PARAMETER;
  *Top = self->top_;
  *Left = self->left_;
  return EFI_SUCCESS;
}

// The setup hands the pointer over while it is on the keyboard; each hand-over is a reading.
EFI_STATUS EFIAPI OnScreenKeyboard::SetPointerSourceEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This,
                                                          BOARD_POINTER_PROTOCOL *Pointer) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->pointer_ = Pointer;
  // Taking the pointer away drops a held key without typing it.
  if (Pointer == nullptr) {
    self->Release(false, self->cells_.size());
  } else if (self->Shown()) {
    self->ReadPointer();
  }
  return EFI_SUCCESS;
}

// Show is refused after this until Start is called again; mode, place, Caps and drawing target are
// kept.
EFI_STATUS EFIAPI OnScreenKeyboard::StopEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  self->started_ = false;
  self->pressed_ = SIZE_MAX;
  This->Shown = FALSE;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::SetDrawingTargetEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This,
                                                          EFI_GRAPHICS_OUTPUT_PROTOCOL *Target, UINTN Enable) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  // Enable 0 detaches the target whatever was passed; Place then returns early and the old
  // coordinates stay.
  self->target_ = Enable != 0 ? Target : nullptr;
  self->Place();
  return EFI_SUCCESS;
}

// Pixels points to a buffer the caller already owns, which must hold Width * Height * 4 bytes as
// GetSize reports them: 576 * 216 * 4 = 497664 for the text layout. The size changes with the
// mode, so it has to be asked for again after SetMode.
EFI_STATUS EFIAPI OnScreenKeyboard::GetImageEntry(ON_SCREEN_KEYBOARD_PROTOCOL *This, VOID **Pixels) {
  OnScreenKeyboard *self = From(This);
  if (self == nullptr || Pixels == nullptr || *Pixels == nullptr) return EFI_INVALID_PARAMETER;
  std::memcpy(*Pixels, self->image_.data(), self->image_.size() * sizeof(UINT32));
  return EFI_SUCCESS;
}

}  // namespace vexo::host
