// The keyboard's pixels as the overlay shows them: what the keyboard draws through its drawing
// substitute lands in the overlay's image, and what it reads back comes from there.
#include "toolkit/keyboard/KeyboardBridge.h"

#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "widgets/KeyboardOverlay.h"

#include <algorithm>
#include <cstring>

namespace vexo::toolkit {
namespace {

inline constexpr UINT32 kImageBoxKind = 1005;

struct Span {
  INT64 first, last;  // [first, last)
  BOOLEAN Empty() const { return first >= last; }
};

// The part of [at, at + length) inside [start, start + size).
Span Clip(INT64 at, INT64 length, INT64 start, INT64 size) {
  return {std::max(at, start), std::min(at + length, start + size)};
}

CView *KeyboardView() {
  widgets::CKeyboardOverlay *overlay = gToolkit.Keyboard.Overlay;
  return overlay != nullptr ? overlay->GetContentView() : nullptr;
}

// A blank image was made: the page's first image box (along the first children) is refreshed.
VOID RefreshPageImageBox() {
  LayoutNode *root = gToolkit.Pages.ShownRoot;
  for (LayoutNode *node = root; node != nullptr; node = node->FirstChild) {
    if (node->WidgetKind != kImageBoxKind) continue;
    node->DirtyLevel = 1;
    break;
  }
  if (root != nullptr) RefreshNodeTree(root);
}

// The keyboard-sized image a rectangle is patched into: a copy of the shown one, a blank one
// when the shown one has another size, or none while nothing is shown.
UINT8 *PrepareKeyboardImage(CView *view, UINT32 width, UINT32 height) {
  const ImageRef &shown = view->GetImage();
  if (!shown || !shown->HasPixels()) return nullptr;
  const UINTN rowBytes = (UINTN)width * sizeof(UINT32);
  UINT8 *image = static_cast<UINT8 *>(AllocateZeroPool(rowBytes * height));
  if (image == nullptr) return nullptr;
  if ((UINT32)shown->Width() == width && (UINT32)shown->Height() == height) {
    const UINT8 *from = reinterpret_cast<const UINT8 *>(shown->Pixels());
    for (UINT32 row = 0; row < height; ++row) std::memcpy(image + row * rowBytes, from + row * shown->RowBytes(), rowBytes);
  } else {
    RefreshPageImageBox();
  }
  return image;
}

}  // namespace

VOID WriteKeyboardPixels(const UINT8 *Buffer, INT32 X, INT32 Y, UINT32 Width, UINT32 Height, UINTN Stride) {
  CView *view = KeyboardView();
  INT32 left = 0, top = 0;
  UINT32 width = 0, height = 0;
  if (Buffer == nullptr || view == nullptr || !GetKeyboardArea(&left, &top, &width, &height)) return;
  if (width == 0 || height == 0 || width > 0x4000 || height > 0x4000) return;
  const UINTN rowBytes = (UINTN)width * sizeof(UINT32);
  const UINTN bytes = rowBytes * height;
  UINT8 *image = nullptr;
  if (Width == width && Height == height) {
    // The whole keyboard, wherever the keyboard put it.
    image = static_cast<UINT8 *>(AllocateZeroPool(bytes));
    if (image == nullptr) return;
    for (UINT32 row = 0; row < height; ++row) std::memcpy(image + row * rowBytes, Buffer + row * Stride, rowBytes);
  } else {
    image = PrepareKeyboardImage(view, width, height);
    if (image == nullptr) return;
    const Span rows = Clip(Y, Height, top, height), columns = Clip(X, Width, left, width);
    if (!rows.Empty() && !columns.Empty()) {
      const UINTN count = (UINTN)(columns.last - columns.first) * sizeof(UINT32);
      for (INT64 y = rows.first; y < rows.last; ++y) {
        const UINT8 *from = Buffer + (UINTN)(y - Y) * Stride + (UINTN)(columns.first - X) * sizeof(UINT32);
        UINT8 *to = image + (UINTN)(y - top) * rowBytes + (UINTN)(columns.first - left) * sizeof(UINT32);
        std::memcpy(to, from, count);
      }
    }
  }
  widgets::UpdateKeyboardOverlay(gToolkit.Keyboard.Overlay, FALSE, image, bytes);
  FreeAndClear(&image);
}

VOID ReadKeyboardPixels(UINT8 *Buffer, INT32 X, INT32 Y, UINT32 Width, UINT32 Height, UINTN Stride) {
  CView *view = KeyboardView();
  INT32 left = 0, top = 0;
  UINT32 width = 0, height = 0;
  if (Buffer == nullptr || view == nullptr || !GetKeyboardArea(&left, &top, &width, &height)) return;
  const ImageRef &shown = view->GetImage();
  if (!shown || !shown->HasPixels()) return;
  // Inside the keyboard area and the image alike.
  const Span rows = Clip(Y, Height, top, std::min<INT64>(height, shown->Height()));
  const Span columns = Clip(X, Width, left, std::min<INT64>(width, shown->Width()));
  if (rows.Empty() || columns.Empty()) return;
  const UINT8 *pixels = reinterpret_cast<const UINT8 *>(shown->Pixels());
  const UINTN count = (UINTN)(columns.last - columns.first) * sizeof(UINT32);
  for (INT64 y = rows.first; y < rows.last; ++y) {
    const UINT8 *from = pixels + (UINTN)(y - top) * shown->RowBytes() + (UINTN)(columns.first - left) * sizeof(UINT32);
    std::memcpy(Buffer + (UINTN)(y - Y) * Stride + (UINTN)(columns.first - X) * sizeof(UINT32), from, count);
  }
}

}  // namespace vexo::toolkit
