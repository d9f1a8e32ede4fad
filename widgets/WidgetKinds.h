// The widget kinds the widgets build, as one table: kind -> constructor. The node-widget
// factory looks a node's kind up here and makes the class under the parent view.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/items/SetupItem.h"

namespace vexo::widgets {

// A new item under the parent (the creator's reference returned), or null without memory.
using WidgetConstructor = toolkit::RefPtr<toolkit::CSetupItem> (*)(toolkit::CView *parent);

struct WidgetKindRow {
  UINT32 Kind;
  WidgetConstructor Make;
};

// The row of a kind, or null for a kind the widgets do not build.
const WidgetKindRow *FindWidgetKind(UINT32 Kind);
// Makes the kind's item under the parent; null for an unknown kind or without memory.
toolkit::RefPtr<toolkit::CSetupItem> MakeWidgetOfKind(UINT32 Kind, toolkit::CView *parent);

}  // namespace vexo::widgets
