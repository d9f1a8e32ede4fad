// What the file-browser pages (the update utility and the settings profiles) share in their
// tables: the row maker (each row's style id its key plus 0x800), the widget and value codes,
// the sub-kinds and rules of labels, buttons and page lists, and the style rows as row lists for
// their constexpr style tables.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "pages/dialogs/DialogStyleRows.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/PageListBinding.h"

namespace vexo::update {

// Row and the style macros below both derive the style id through StyleOf, so a row finds its
// style entries by its key alone, and a change of the offset moves both sides together. Key 0x12
// has style 0x812.
inline constexpr UINT32 kStyleOffset = 0x800;
constexpr UINT32 StyleOf(UINT32 Key) { return Key + kStyleOffset; }

namespace browser {

using toolkit::Code;
using toolkit::ValueKind;
using toolkit::WidgetKind;

// Code turns both enum types into plain UINT32 values, usable in constexpr tables. The compiler
// then no longer tells a value code from a widget code, so a mix-up of the two compiles without
// complaint.
constexpr UINT32 kText = Code(ValueKind::Text);
constexpr UINT32 kIndex = Code(ValueKind::OptionIndex);
constexpr UINT32 kSigned64 = Code(ValueKind::Signed64);
constexpr UINT32 kContainer = Code(WidgetKind::PageContainer);
constexpr UINT32 kImage = Code(WidgetKind::ImageBox);
constexpr UINT32 kLabel = Code(WidgetKind::TextLabel);
constexpr UINT32 kButton = Code(WidgetKind::Button);
constexpr UINT32 kList = Code(WidgetKind::ListBox);
constexpr UINT32 kSeparator = Code(WidgetKind::SeparatorLine);
constexpr UINT32 kBar = Code(WidgetKind::ProgressBar);

constexpr UINT32 kRootSubKind = 0x41006;    // its keys and its Escape go to its notify routine
constexpr UINT32 kLabelSubKind = 0x10013;   // shows its row's string
constexpr UINT32 kButtonSubKind = 0x10015;  // its string; activation runs its notify routine
constexpr UINT32 kBarSubKind = 0x10121;     // the 32-bit percentage the page keeps

// Makes one layout record from the key, its parent's key and the widget kind; the string, the
// value and the routine may be left out and are then 0, 0 and null.
constexpr toolkit::LayoutRecord Row(UINT32 Key, UINT32 Parent, UINT32 Kind, UINT32 StringId = 0, UINT32 Value = 0,
                           toolkit::StaticItemRoutine Routine = nullptr) {
  // The braces fill the record by position, in nearly the reverse of the parameters' order. Most
  // of these are UINT32, so two swapped entries would still compile. Row(0x12, 0x10, kLabel, 5)
  // gives null, 5, 0, kLabel, 0x10, 0x12, 0x812.
  return {Routine, StringId, Value, Kind, Parent, Key, StyleOf(Key)};
}

// A row has no field for its sub-kind; the rule supplies it and is tied to the row by the key. A
// label made as Row(0x12, ...) therefore goes with LabelRule(0x12), and a changed key has to
// change in both.
constexpr pages::OwnKeyRule LabelRule(UINT32 Key) { return {Key, kLabelSubKind, TRUE, FALSE}; }
// Differs from a label's rule in its sub-kind and in its last two flags, which are both TRUE; the
// label's rule has FALSE for the first of them and leaves the other at its default.
constexpr pages::OwnKeyRule ButtonRule(UINT32 Key) { return {Key, kButtonSubKind, TRUE, TRUE, TRUE}; }
// Takes the toolkit's page list sub-kind instead of one defined above.
constexpr pages::OwnKeyRule ListRule(UINT32 Key) {
  // The values are positional: the last FALSE has to be written out so that the display format
  // lands in the sixth place and not in that of a flag.
  return {Key, toolkit::kSubKindPageList, FALSE, TRUE, FALSE, Code(toolkit::DisplayFormat::OptionList)};
}

}  // namespace browser

}  // namespace vexo::update

// A box's place and size.
#define VEXO_BROWSER_BOX(Key, X, Y, W, H)                                                                       \
  ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 301, X),                                        \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 302, Y),                                    \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 303, W),                                    \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 304, H)
// A filled image box.
#define VEXO_BROWSER_FILL(Key, X, Y, W, H, Colour)                                                              \
  VEXO_BROWSER_BOX(Key, X, Y, W, H), VEXO_DIALOG_FILL(::vexo::update::StyleOf(Key), Colour),                   \
      ::vexo::toolkit::StyleEnd(::vexo::update::StyleOf(Key))
// A box with a place and a size but no look of its own. VEXO_BROWSER_BOX leaves the style open so
// that other macros can append values to it; this form closes it with StyleEnd and can stand alone
// in a table. VEXO_BROWSER_AREA(0x20, 10, 40, 300, 200) gives style 0x820 the values 301=10,
// 302=40, 303=300 and 304=200, then the end. The expansion has no trailing comma, so the table
// writes one after each use.
#define VEXO_BROWSER_AREA(Key, X, Y, W, H) VEXO_BROWSER_BOX(Key, X, Y, W, H), ::vexo::toolkit::StyleEnd(::vexo::update::StyleOf(Key))
// The dialog macros take a style id, the browser macros a key, and the conversion happens here. An
// id that is already converted must not be passed in: the offset would be added twice and key 0x12
// would end up as style 0x1012 instead of 0x812.
#define VEXO_BROWSER_LABEL(Key, X, Y, W, Size, Colour) VEXO_DIALOG_LABEL(::vexo::update::StyleOf(Key), X, Y, W, Size, Colour)
// The height is fixed at 2, so a separator at Y 100 reaches down to 102 and what follows it has to
// start there or lower. The colour has 0xFF in its top byte, which makes the line fully opaque.
// The key is repeated in each entry of the expansion, so it should be a plain constant.
#define VEXO_BROWSER_SEPARATOR(Key, X, Y, W)                                                                    \
  VEXO_BROWSER_BOX(Key, X, Y, W, 2), ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 305, 0xFF3A4A6E), \
      ::vexo::toolkit::StyleEnd(::vexo::update::StyleOf(Key))
// A button W wide: the dialogs' look (white text, accent frame when focused or hovered).
#define VEXO_BROWSER_BUTTON(Key, X, Y, W)                                                                       \
  VEXO_BROWSER_BOX(Key, X, Y, W, 35), ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 305, ::vexo::toolkit::palette::kText), \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 314, 0xFFFFFFFF),                           \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 315, 0xFF727271),                           \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 316, ::vexo::toolkit::palette::kAccentCyan), \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 317, 0xFFFFFFFF),                           \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 312, 1),                                    \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 328, 1),                                    \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 393, 1),                                    \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 394, 1),                                    \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 395, 1),                                    \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1000, 0xFFFFFFFF),                          \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1001, 0xCC1CECFE),                          \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1002, 0xFF727271),                          \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1003, 0xCC1CECFE),                          \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1004, 0xCC1CECFE),                          \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1005, 1),                                   \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1006, 0xCC1CECFE),                          \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1007, 1),                                   \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1008, 1),                                   \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1009, 0xCC1CECFE),                          \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 310, 14),                                   \
      ::vexo::toolkit::StyleGuid(::vexo::update::StyleOf(Key), 309, ::vexo::pages::kDialogFont),            \
      ::vexo::toolkit::StyleEnd(::vexo::update::StyleOf(Key))
// A list box on the panel colour, its rows white with the accent when focused.
#define VEXO_BROWSER_LIST(Key, W, H)                                                                            \
  VEXO_BROWSER_BOX(Key, 0, 0, W, H), ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 310, 14),      \
      VEXO_DIALOG_FILL(::vexo::update::StyleOf(Key), ::vexo::toolkit::palette::kPanel),                      \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 1011, ::vexo::toolkit::palette::kPanel),     \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 305, ::vexo::toolkit::palette::kText),       \
      ::vexo::toolkit::StyleValue(::vexo::update::StyleOf(Key), 314, ::vexo::toolkit::palette::kAccentCyan), \
      ::vexo::toolkit::StyleGuid(::vexo::update::StyleOf(Key), 309, ::vexo::pages::kDialogFont),            \
      ::vexo::toolkit::StyleEnd(::vexo::update::StyleOf(Key))
