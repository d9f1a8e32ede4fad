// The edit box's page: a veil, a band, the title and prompt, the field and the Ok and Cancel
// buttons. Geometry is on the 1024 x 768 grid.
#include "pages/editbox/EditBoxLayout.h"

#include <iterator>

#include "pages/editbox/EditBox.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/style/Palette.h"
#include "toolkit/text/GuiFonts.h"

namespace vexo::pages {
namespace {

namespace palette = toolkit::palette;
using toolkit::Code;
using toolkit::StyleEnd;
using toolkit::StyleGuid;
using toolkit::StyleRow;
using toolkit::StyleValue;
using toolkit::ValueKind;
using toolkit::WidgetKind;

constexpr UINT32 kVeilKey = 0x9001, kBandKey = 0x9002, kOkKey = 0x9007, kCancelKey = 0x9008;
constexpr UINT32 kRootSubKind = 0x10100, kFieldSubKind = 0x1001F, kButtonSubKind = 0x10015, kTextSubKind = 0x10013;
constexpr const EFI_GUID &kEditFont = toolkit::kGuiFontGuids[0];

constexpr LayoutRecord kEditBoxLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kEditBoxRootKey, kEditBoxRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kEditBoxRootKey, kVeilKey, kVeilKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kEditBoxRootKey, kBandKey, kBandKey},
    {nullptr, 503, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kEditBoxRootKey, kEditBoxTitleKey,
     kEditBoxTitleKey},
    {nullptr, 504, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kEditBoxRootKey, kEditBoxPromptKey,
     kEditBoxPromptKey},
    {CloseEditBox, 0, Code(ValueKind::Text), Code(WidgetKind::EditBox), kEditBoxRootKey, kEditBoxFieldKey,
     kEditBoxFieldStyle},
    {OnEditBoxOk, 56, Code(ValueKind::Text), Code(WidgetKind::Button), kEditBoxRootKey, kOkKey, kOkKey},
    {CloseEditBox, 57, Code(ValueKind::Text), Code(WidgetKind::Button), kEditBoxRootKey, kCancelKey, kCancelKey},
};
static_assert(std::size(kEditBoxLayoutTable) == 8);

constexpr OwnKeyRule kEditBoxRules[] = {
    {kEditBoxRootKey, kRootSubKind, FALSE, TRUE},
    {kEditBoxTitleKey, kTextSubKind, TRUE, FALSE},
    {kEditBoxPromptKey, kTextSubKind, TRUE, FALSE},
    {kEditBoxFieldKey, kFieldSubKind, FALSE, TRUE, FALSE, Code(toolkit::DisplayFormat::TextLimits)},
    {kOkKey, kButtonSubKind, TRUE, TRUE, TRUE},
    {kCancelKey, kButtonSubKind, TRUE, TRUE, TRUE},
};

#define VEXO_EDIT_FILL(Style, Colour)                                                                 \
  StyleValue(Style, 306, Colour), StyleValue(Style, 1005, Colour), StyleValue(Style, 1006, Colour),   \
      StyleValue(Style, 1007, Colour), StyleValue(Style, 1008, Colour), StyleValue(Style, 1009, Colour)

#define VEXO_EDIT_LABEL(Style, Y, Size)                                                               \
  StyleValue(Style, 301, 222), StyleValue(Style, 302, Y), StyleValue(Style, 303, 512),                \
      StyleValue(Style, 310, Size), StyleValue(Style, 305, palette::kText), StyleValue(Style, 330, 1), \
      StyleGuid(Style, 309, kEditFont), StyleEnd(Style)

#define VEXO_EDIT_BUTTON(Style, X)                                                                             \
  StyleValue(Style, 301, X), StyleValue(Style, 302, 526), StyleValue(Style, 303, 130), StyleValue(Style, 304, 35), \
      StyleValue(Style, 305, palette::kText), StyleValue(Style, 314, 0xFFFFFFFF), StyleValue(Style, 315, 0xFF727271), \
      StyleValue(Style, 316, palette::kAccentCyan), StyleValue(Style, 317, 0xFFFFFFFF), StyleValue(Style, 312, 1),    \
      StyleValue(Style, 328, 1), StyleValue(Style, 393, 1), StyleValue(Style, 394, 1), StyleValue(Style, 395, 1),      \
      StyleValue(Style, 1000, 0xFFFFFFFF), StyleValue(Style, 1001, 0xCC1CECFE), StyleValue(Style, 1002, 0xFF727271),  \
      StyleValue(Style, 1003, 0xCC1CECFE), StyleValue(Style, 1004, 0xCC1CECFE), StyleValue(Style, 1005, 1),           \
      StyleValue(Style, 1006, 0xCC1CECFE), StyleValue(Style, 1007, 1), StyleValue(Style, 1008, 1),                    \
      StyleValue(Style, 1009, 0xCC1CECFE), StyleValue(Style, 310, 14), StyleGuid(Style, 309, kEditFont), StyleEnd(Style)

constexpr StyleRow kEditBoxStyleTable[] = {
    StyleValue(kEditBoxRootKey, 301, 0), StyleValue(kEditBoxRootKey, 302, 0), StyleValue(kEditBoxRootKey, 303, 1024),
    StyleValue(kEditBoxRootKey, 304, 786), StyleEnd(kEditBoxRootKey),
    StyleValue(kVeilKey, 301, 0), StyleValue(kVeilKey, 302, 0), StyleValue(kVeilKey, 303, 1024),
    StyleValue(kVeilKey, 304, 768), VEXO_EDIT_FILL(kVeilKey, 0xFF000000), StyleValue(kVeilKey, 329, 70),
    StyleEnd(kVeilKey),
    StyleValue(kBandKey, 301, 0), StyleValue(kBandKey, 302, 229), StyleValue(kBandKey, 303, 1024),
    StyleValue(kBandKey, 304, 400), VEXO_EDIT_FILL(kBandKey, 0xFF2B2C2D), StyleEnd(kBandKey),
    VEXO_EDIT_LABEL(kEditBoxTitleKey, 239, 18),
    VEXO_EDIT_LABEL(kEditBoxPromptKey, 275, 14),
    // The field: the edit looks of the engine's rows.
    StyleValue(kEditBoxFieldStyle, 301, 222), StyleValue(kEditBoxFieldStyle, 302, 475),
    StyleValue(kEditBoxFieldStyle, 303, 522), StyleValue(kEditBoxFieldStyle, 304, 30),
    StyleValue(kEditBoxFieldStyle, 310, 16), StyleValue(kEditBoxFieldStyle, 305, palette::kText),
    StyleGuid(kEditBoxFieldStyle, 309, kEditFont), StyleValue(kEditBoxFieldStyle, 1000, palette::kFieldBorder),
    StyleValue(kEditBoxFieldStyle, 1001, palette::kAccentCyan), StyleValue(kEditBoxFieldStyle, 1005, palette::kFieldFill),
    StyleValue(kEditBoxFieldStyle, 1006, palette::kFieldFill), StyleEnd(kEditBoxFieldStyle),
    VEXO_EDIT_BUTTON(kOkKey, 470),
    VEXO_EDIT_BUTTON(kCancelKey, 610),
    toolkit::kStyleTableEnd,
};

#undef VEXO_EDIT_FILL
#undef VEXO_EDIT_LABEL
#undef VEXO_EDIT_BUTTON

constexpr StaticPageTable kEditBoxPage = {kEditBoxLayoutTable, kEditBoxRules, kRootSubKind, kEditBoxStyleTable,
                                          sizeof(toolkit::StaticItemRoutines)};

}  // namespace

const StaticPageTable &EditBoxPageTable() { return kEditBoxPage; }

}  // namespace vexo::pages
