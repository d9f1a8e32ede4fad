// The engine style table: the looks of the rows of the setup engine's pages (row, prompts,
// values, list heading). Geometry is on the 1024 x 768 grid; colours come from the palette.
#include "toolkit/nodes/EngineImageKeys.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/style/Palette.h"
#include "toolkit/text/GuiFonts.h"

namespace vexo::toolkit {
namespace {

using namespace palette;

constexpr const EFI_GUID &kRowFont = kGuiFontGuids[0];

#define VEXO_PROMPT_ROWS(Style, Foreground)                                                                  \
  StyleValue(Style, 305, Foreground), StyleValue(Style, 315, kTextMuted), StyleValue(Style, 316, kTextDisabled), \
      StyleValue(Style, 310, 14), StyleValue(Style, 304, 25), StyleValue(Style, 402, 25), StyleValue(Style, 330, 1), \
      StyleValue(Style, 328, 1), StyleValue(Style, 312, 0), StyleGuid(Style, 309, kRowFont), StyleValue(Style, 303, 500)

// The state looks of an edit field: borders 1000-1004 and fills 1005-1009 (normal, focused,
// disabled, hovered, hovered and focused).
#define VEXO_FIELD_LOOKS(Style)                                                                                 \
  StyleValue(Style, 1000, kFieldBorder), StyleValue(Style, 1001, kAccentCyan), StyleValue(Style, 1002, kNone),   \
      StyleValue(Style, 1003, kAccentCyan), StyleValue(Style, 1004, kAccentMagenta), StyleValue(Style, 1005, kFieldFill), \
      StyleValue(Style, 1006, kFieldFill), StyleValue(Style, 1007, kFieldFillDisabled),                         \
      StyleValue(Style, 1008, kFieldFill), StyleValue(Style, 1009, kRowFocused)

// The edit popup of a date or time box: three 60 x 30 fields between their steppers, packed
// from 25 pixels in with 10 between columns and 4 between lines. The value's width (280) holds
// three such columns and not four, so the popup's rows are the steppers, the fields, the
// steppers and the two buttons. The highlighted field and the focused button take the accent.
#define VEXO_POPUP_FIELDS(Style)                                                                            \
  StyleValue(Style, 314, kAccentCyan), StyleValue(Style, 527, 60), StyleValue(Style, 528, 30), StyleValue(Style, 342, 25), StyleValue(Style, 344, 10), \
      StyleValue(Style, 343, 2), StyleValue(Style, 345, 4)

#define VEXO_VALUE_ROWS(Style)                                                                                \
  StyleValue(Style, 305, kText), StyleValue(Style, 316, kTextDisabled), StyleValue(Style, 310, 14),           \
      StyleValue(Style, 303, 280), StyleValue(Style, 304, 25), StyleValue(Style, 402, 25), StyleValue(Style, 312, 1), \
      StyleGuid(Style, 309, kRowFont)

#define VEXO_ROW(Style)                                                                                      \
  StyleValue(Style, 330, 1), StyleValue(Style, 303, 816), StyleValue(Style, 342, 50), StyleValue(Style, 343, 5), \
      StyleValue(Style, 344, 0), StyleValue(Style, 345, 10), StyleValue(Style, 336, kRowFocused),            \
      StyleValue(Style, 337, kRowHovered)

#define VEXO_READOUT_PROMPT(Style, Width) VEXO_PROMPT_ROWS(Style, kText), StyleValue(Style, 303, Width), StyleEnd(Style)

// A readout beside a board question: a small label in the accent, its value read live.
#define VEXO_READOUT(Style)                                                                                  \
  StyleValue(Style, 303, 80), StyleValue(Style, 304, 25), StyleValue(Style, 305, kAccentCyan),             \
      StyleValue(Style, 310, 12), StyleValue(Style, 312, 1), StyleGuid(Style, 309, kRowFont), StyleEnd(Style)

constexpr StyleRow kEngineStyleTable[] = {
    // 65536: a question row, its height following its content; its focused and hovered bands.
    StyleValue(kStyleRow, 330, 1), StyleValue(kStyleRow, 303, 816), StyleValue(kStyleRow, 342, 50),
    StyleValue(kStyleRow, 343, 5), StyleValue(kStyleRow, 344, 0), StyleValue(kStyleRow, 345, 10),
    StyleValue(kStyleRow, 336, 0x55FFFFFF), StyleValue(kStyleRow, 337, 0x20FFFFFF), StyleEnd(kStyleRow),
    // 65537: the prompt of a question.
    StyleValue(kStylePrompt, 305, 0xFFFFFFFF), StyleValue(kStylePrompt, 315, 0xFF727271), StyleValue(kStylePrompt, 310, 14),
    StyleValue(kStylePrompt, 304, 25), StyleValue(kStylePrompt, 402, 25), StyleValue(kStylePrompt, 330, 1),
    StyleValue(kStylePrompt, 328, 1), StyleValue(kStylePrompt, 312, 0), StyleGuid(kStylePrompt, 309, kRowFont),
    StyleValue(kStylePrompt, 303, 500), StyleValue(kStylePrompt, 316, kTextDisabled), StyleEnd(kStylePrompt),
    // 65538: a submenu's prompt button and the values of submenus and actions, in the accent.
    VEXO_PROMPT_ROWS(kStyleSubmenu, kText), StyleValue(kStyleSubmenu, 314, kAccentCyan), StyleEnd(kStyleSubmenu),
    // 65539: a plain prompt.
    VEXO_PROMPT_ROWS(65539, kText), StyleEnd(65539),
    // 65540: a check box's toggle.
    StyleValue(kStyleCheckBoxValue, 303, 64), StyleValue(kStyleCheckBoxValue, 304, 25),
    VEXO_FIELD_LOOKS(kStyleCheckBoxValue), StyleEnd(kStyleCheckBoxValue),
    // 65541: a subtitle, a heading of the page's rows in the accent.
    StyleValue(kStyleSubtitle, 305, kAccentCyan), StyleValue(kStyleSubtitle, 310, 16), StyleValue(kStyleSubtitle, 304, 30),
    StyleValue(kStyleSubtitle, 402, 30), StyleValue(kStyleSubtitle, 330, 1), StyleValue(kStyleSubtitle, 312, 0),
    StyleGuid(kStyleSubtitle, 309, kRowFont), StyleValue(kStyleSubtitle, 303, 816), StyleEnd(kStyleSubtitle),
    // 65542: the prompt of a text statement.
    VEXO_PROMPT_ROWS(kStyleTextPrompt, kText), StyleEnd(kStyleTextPrompt),
    // 65543: the second text of a text statement, read-only.
    VEXO_VALUE_ROWS(kStyleTextValue), StyleValue(kStyleTextValue, 305, kTextValue), StyleEnd(kStyleTextValue),
    // 65544: a plain value.
    VEXO_VALUE_ROWS(65544), StyleEnd(65544),
    // 65545: a check box's prompt.
    VEXO_PROMPT_ROWS(kStyleCheckBoxPrompt, kText), StyleEnd(kStyleCheckBoxPrompt),
    // 65546: a one-of's drop-down with its state looks and its list's arrow image.
    VEXO_VALUE_ROWS(kStyleOneOfValue), VEXO_FIELD_LOOKS(kStyleOneOfValue),
    StyleGuid(kStyleOneOfValue, kPopupImageProperty, kDropDownImageGuid), StyleEnd(kStyleOneOfValue),
    // 65547: a one-of's prompt.
    VEXO_PROMPT_ROWS(kStyleOneOfPrompt, kText), StyleEnd(kStyleOneOfPrompt),
    // 65548: a password field.
    VEXO_VALUE_ROWS(kStylePasswordValue), VEXO_FIELD_LOOKS(kStylePasswordValue), StyleEnd(kStylePasswordValue),
    // 65549: a subtitle statement's prompt, a heading in the accent.
    StyleValue(kStyleTypeEightPrompt, 305, kAccentCyan), StyleValue(kStyleTypeEightPrompt, 310, 16),
    StyleValue(kStyleTypeEightPrompt, 304, 30), StyleValue(kStyleTypeEightPrompt, 402, 30),
    StyleValue(kStyleTypeEightPrompt, 330, 1), StyleValue(kStyleTypeEightPrompt, 312, 0),
    StyleGuid(kStyleTypeEightPrompt, 309, kRowFont), StyleValue(kStyleTypeEightPrompt, 303, 780), StyleEnd(kStyleTypeEightPrompt),
    // 65550: values of the other kinds.
    VEXO_VALUE_ROWS(65550), StyleEnd(65550),
    // 65551, 65552: date and time boxes with the images of their edit popups.
    VEXO_VALUE_ROWS(kStyleDateValue), VEXO_FIELD_LOOKS(kStyleDateValue), VEXO_POPUP_FIELDS(kStyleDateValue),
    StyleGuid(kStyleDateValue, kPopupImageProperty, kDatePopupImageGuid), StyleEnd(kStyleDateValue),
    VEXO_VALUE_ROWS(kStyleTimeValue), VEXO_FIELD_LOOKS(kStyleTimeValue), VEXO_POPUP_FIELDS(kStyleTimeValue),
    StyleGuid(kStyleTimeValue, kPopupImageProperty, kTimePopupImageGuid), StyleEnd(kStyleTimeValue),
    // 65553: the first row of a form page's list: a sub-page's back row.
    StyleValue(kStyleListHeading, 305, kAccentCyan), StyleValue(kStyleListHeading, 310, 18),
    StyleValue(kStyleListHeading, 304, 36), StyleValue(kStyleListHeading, 303, 816),
    StyleValue(kStyleListHeading, 342, 10), StyleValue(kStyleListHeading, 344, 8),
    StyleGuid(kStyleListHeading, 309, kRowFont), StyleEnd(kStyleListHeading),
    // 65554: numeric and string edit boxes with their state looks.
    VEXO_VALUE_ROWS(kStyleEditValue), VEXO_FIELD_LOOKS(kStyleEditValue), StyleEnd(kStyleEditValue),
    // 65555-65559 and 65560-65564: plain and one-of prompts with readouts beside them (kinds 0-3,
    // then any other kind): narrower, so that the readouts stand between prompt and value.
    VEXO_READOUT_PROMPT(kStyleReadoutPrompt + 0, 330), VEXO_READOUT_PROMPT(kStyleReadoutPrompt + 1, 250),
    VEXO_READOUT_PROMPT(kStyleReadoutPrompt + 2, 250), VEXO_READOUT_PROMPT(kStyleReadoutPrompt + 3, 250),
    VEXO_READOUT_PROMPT(kStyleReadoutPrompt + 4, 330),
    VEXO_READOUT_PROMPT(kStyleReadoutOneOfPrompt + 0, 330), VEXO_READOUT_PROMPT(kStyleReadoutOneOfPrompt + 1, 250),
    VEXO_READOUT_PROMPT(kStyleReadoutOneOfPrompt + 2, 250), VEXO_READOUT_PROMPT(kStyleReadoutOneOfPrompt + 3, 250),
    VEXO_READOUT_PROMPT(kStyleReadoutOneOfPrompt + 4, 330),
    // 65565-65567: the subtitle, text prompt and text value of the information form.
    StyleValue(kStyleInfoSubtitle, 305, kAccentCyan), StyleValue(kStyleInfoSubtitle, 310, 16),
    StyleValue(kStyleInfoSubtitle, 304, 30), StyleValue(kStyleInfoSubtitle, 330, 1),
    StyleGuid(kStyleInfoSubtitle, 309, kRowFont), StyleValue(kStyleInfoSubtitle, 303, 816), StyleEnd(kStyleInfoSubtitle),
    VEXO_PROMPT_ROWS(kStyleInfoPrompt, kTextValue), StyleValue(kStyleInfoPrompt, 303, 400), StyleEnd(kStyleInfoPrompt),
    VEXO_VALUE_ROWS(kStyleInfoValue), StyleValue(kStyleInfoValue, 303, 380), StyleEnd(kStyleInfoValue),
    // 65568-65570: the rows of statements, of dates and times and of submenus.
    VEXO_ROW(kStyleStatementRow), StyleEnd(kStyleStatementRow),
    VEXO_ROW(kStyleDateTimeRow), StyleEnd(kStyleDateTimeRow),
    VEXO_ROW(kStyleSubmenuRow), StyleEnd(kStyleSubmenuRow),
    // 30746: a sub-page's back button, "<" and the parent's way back.
    VEXO_PROMPT_ROWS(kStyleBackButton, kAccentCyan), StyleValue(kStyleBackButton, 303, 760), StyleValue(kStyleBackButton, 393, 1),
    StyleValue(kStyleBackButton, 1005, 0x01000000), StyleValue(kStyleBackButton, 1007, 0x01000000), StyleValue(kStyleBackButton, 1008, kRowHovered),
    StyleValue(kStyleBackButton, 314, kText), StyleValue(kStyleBackButton, 1001, kRowFocused),
    StyleValue(kStyleBackButton, 1006, kRowFocused), StyleValue(kStyleBackButton, 1009, kRowFocused),
    StyleEnd(kStyleBackButton),
    // 30748-30750: a form page over the frame's page area, its ground and its list of rows.
    StyleValue(kStyleFormPage, 301, 0), StyleValue(kStyleFormPage, 302, 0), StyleValue(kStyleFormPage, 303, 837),
    StyleValue(kStyleFormPage, 304, 466), StyleValue(kStyleFormPage, 353, 1), StyleEnd(kStyleFormPage),
    StyleValue(kStyleFormPageGround, 301, 0), StyleValue(kStyleFormPageGround, 302, 0),
    StyleValue(kStyleFormPageGround, 303, 837), StyleValue(kStyleFormPageGround, 304, 466),
    StyleValue(kStyleFormPageGround, 306, kPanel), StyleValue(kStyleFormPageGround, 329, 160),
    StyleValue(kStyleFormPageGround, 1005, kPanel), StyleValue(kStyleFormPageGround, 1006, kPanel),
    StyleValue(kStyleFormPageGround, 1007, kPanel), StyleValue(kStyleFormPageGround, 1008, kPanel),
    StyleValue(kStyleFormPageGround, 1009, kPanel), StyleEnd(kStyleFormPageGround),
    StyleValue(kStyleFormRowList, 301, 10), StyleValue(kStyleFormRowList, 302, 6), StyleValue(kStyleFormRowList, 303, 822),
    StyleValue(kStyleFormRowList, 304, 454), StyleEnd(kStyleFormRowList),
    // 30783-30788: the readouts of channel A, B, C, D, of another number and of a voltage.
    VEXO_READOUT(kStyleReadout + 0), VEXO_READOUT(kStyleReadout + 1), VEXO_READOUT(kStyleReadout + 2),
    VEXO_READOUT(kStyleReadout + 3), VEXO_READOUT(kStyleReadout + 4), VEXO_READOUT(kStyleReadout + 5),
    // 30789: the line a ":--:" text statement becomes.
    StyleValue(kStyleSeparatorRow, 303, 800), StyleValue(kStyleSeparatorRow, 304, 1),
    StyleValue(kStyleSeparatorRow, 305, kFieldBorder), StyleValue(kStyleSeparatorRow, 306, kFieldBorder),
    StyleEnd(kStyleSeparatorRow),
    // 30790: a submenu's arrow; 30791: the back row's arrow.
    StyleValue(kStyleSubmenuArrow, 303, 12), StyleValue(kStyleSubmenuArrow, 304, 25),
    StyleValue(kStyleSubmenuArrow, 306, kAccentCyan), StyleValue(kStyleSubmenuArrow, 329, 0),
    StyleEnd(kStyleSubmenuArrow),
    StyleValue(kStyleBackArrow, 303, 12), StyleValue(kStyleBackArrow, 304, 25),
    StyleValue(kStyleBackArrow, 306, kAccentCyan), StyleValue(kStyleBackArrow, 329, 0), StyleEnd(kStyleBackArrow),
    kStyleTableEnd,
};
static_assert(kEngineStyleTable[0].StyleId == kStyleRow && kEngineStyleTable[0].PropertyId == 330);
static_assert(kEngineStyleTable[std::size(kEngineStyleTable) - 1].StyleId == 0);

#undef VEXO_PROMPT_ROWS
#undef VEXO_FIELD_LOOKS
#undef VEXO_VALUE_ROWS
#undef VEXO_ROW
#undef VEXO_READOUT_PROMPT
#undef VEXO_READOUT

}  // namespace

StyleTable EngineStyleTable() { return kEngineStyleTable; }

}  // namespace vexo::toolkit
