// The property ids a list is built from and applied by: per id, the size BuildPropertyList
// gives it, the axis and signedness by which its table value is scaled, and what the item base
// does with it. Ids that are absent are dropped when a list is built from a style table.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

enum class PropertyScale : UINT8 { None, XSigned, XUnsigned, YSigned, YUnsigned };

// What CSetupItem::ApplyProperties does with a record; Slot picks the member of a group.
enum class PropertyUse : UINT8 {
  Derived,          // only derived classes read it from the kept list
  ViewX,
  ViewY,
  ViewWidth,
  ViewHeight,
  Foreground,       // item colour slot 0 and the view's foreground
  Background,       // item colour slot 5 and the view's background
  ItemColor,        // kept by the item (slot)
  FontKey,          // 308
  FontGuid,         // 309
  FontSize,
  TextPlacement,
  ImageKey,         // image key slot, also the view's image (id 0)
  HorizontalInset,  // the view's and the content view's inset, and the content view's x
  VerticalInset,
  Alpha,
  AutoHeight,
  AutoWidth,
  AutoSize,
  ViewFocusable,      // 335
  ViewClips,          // 366
  ViewPointerTarget,  // 409
  FrameFill,
  FrameBorder,
  FrameShadow,
  Metric,        // 340-347 (slot)
  ImagePackage,  // package GUID of image slot A-D
  ImageId,       // resource id of image slot A-D
  ExtraText,     // 377-381 (slot)
  ExtraValue,    // 382-386 (slot)
  StateLook,     // 1000-1009 (slot)
  Look1024,
};

struct PropertySpec {
  UINT32 FirstId;
  UINT32 LastId;
  UINT16 Size;  // 0: applied when appended directly, never built from a style table
  PropertyScale Scale;
  PropertyUse Use;
  UINT8 Slot;  // of the first id; the ids of a range take consecutive slots
};

// The row of the id, or null for a dropped id.
const PropertySpec *FindPropertySpec(UINT32 Id);
// The slot of the id within its row's group.
inline UINT8 PropertySlot(const PropertySpec &Entry, UINT32 Id) { return (UINT8)(Entry.Slot + (Id - Entry.FirstId)); }

}  // namespace vexo::toolkit
