// The pages' state: the advanced frame's stand-in (its root, one page node per form of the
// main form set over its row list) and the form ids it shows. ResetPagesState() returns it to
// the driver's load-time values (ResetDriverState calls it).
#pragma once

#include <uefi/Uefi.h>

#include <memory>
#include <vector>

#include "toolkit/nodes/LayoutNode.h"

namespace vexo::pages {

// One form page: the page node over the list of its question rows.
struct FormPageNodes {
  toolkit::LayoutNode Page{};
  toolkit::LayoutNode List{};
  toolkit::NodeDescriptor PageDescriptor{};
  toolkit::NodeDescriptor ListDescriptor{};
  UINT16 PageIndex = 0;
  UINT16 FormId = 0;
  UINT16 PageId = 0;
  UINT16 ParentPageId = 0;
};

struct PagesState {
  toolkit::LayoutNode FrameRoot{};
  toolkit::NodeDescriptor FrameDescriptor{};
  BOOLEAN FrameBuilt = FALSE;
  // In tab order, the first tab's form first; the nodes keep their addresses.
  std::vector<std::unique_ptr<FormPageNodes>> FormPages;
  UINT16 CurrentFormId = 0;
  UINT16 PreviousFormId = 0;
};
extern PagesState gPages;

// Frees the frame's rows and property lists (their widgets go with the views).
VOID FreeAdvancedFrame();
// Only lets the frame's widgets go (their views leave the screen); the blocks stay.
VOID ForgetFrameWidgets();
VOID ResetPagesState();

}  // namespace vexo::pages
