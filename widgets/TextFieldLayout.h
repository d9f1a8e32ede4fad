// What the entry fields with one text view share (the edit box and the text area): the item
// follows a text view that sizes itself, the text view follows the content view otherwise, and
// a look's background and text colours.
#pragma once

#include "toolkit/items/SetupItem.h"

namespace vexo::widgets {

// After new text: the item takes the text view's height and width (plus the insets) on each
// axis on which the text view sizes itself.
VOID FitItemToTextView(toolkit::CSetupItem *Item, toolkit::CView *TextView);
// After a size change of the item: the text view takes the content view's width or height
// unless it sizes itself on that axis.
VOID TextViewFollowsWidth(toolkit::CSetupItem *Item, toolkit::CView *TextView);
VOID TextViewFollowsHeight(toolkit::CSetupItem *Item, toolkit::CView *TextView);
// The colour slots of a look: the background when it differs and is set (the normal one even
// when 0), the text colour when it is set and differs.
VOID ApplyTextLookColors(toolkit::CSetupItem *Item, toolkit::CView *TextView, UINT8 Background, UINT8 Text);

}  // namespace vexo::widgets
