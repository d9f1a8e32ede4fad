// The message-box page: a veil over the screen, a band across it with the title and the text,
// and the Ok and Cancel buttons. Geometry is on the 1024 x 768 grid.
#include "pages/dialogs/MessageBoxLayout.h"

#include <iterator>

#include "pages/dialogs/MessageBoxActions.h"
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

constexpr UINT32 kVeilStyle = 63, kBandStyle = 64, kTitleStyle = 65, kTextStyle = 66;
constexpr const EFI_GUID &kBoxFont = toolkit::kGuiFontGuids[0];

constexpr LayoutRecord kMessageBoxLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kMessageBoxRootKey, kMessageBoxRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kMessageBoxRootKey, 63, kVeilStyle},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kMessageBoxRootKey, 64, kBandStyle},
    {nullptr, 0, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kMessageBoxRootKey, kMessageBoxTitleKey, kTitleStyle},
    {nullptr, 0, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kMessageBoxRootKey, kMessageBoxTextKey, kTextStyle},
    {RunMessageBoxAction, 56, Code(ValueKind::Text), Code(WidgetKind::Button), kMessageBoxRootKey, kMessageBoxOkKey,
     kMessageBoxOkStyle},
    {OnMessageBoxCancel, 57, Code(ValueKind::Text), Code(WidgetKind::Button), kMessageBoxRootKey, kMessageBoxCancelKey,
     kMessageBoxCancelStyle},
};
static_assert(std::size(kMessageBoxLayoutTable) == 7);

constexpr OwnKeyRule kMessageBoxRules[] = {
    {kMessageBoxRootKey, kMessageBoxRootSubKind, FALSE, TRUE},
    {kMessageBoxTitleKey, kDriverTextSubKind, TRUE, FALSE},
    {kMessageBoxTextKey, kDriverTextSubKind, TRUE, FALSE},
    {kMessageBoxOkKey, kDriverTextSubKind, TRUE, FALSE},
    {kMessageBoxCancelKey, kDriverTextSubKind, TRUE, FALSE},
};

// The fill of a plain image box in every state look, as well as its background.
#define VEXO_BOX_FILL(Style, Colour)                                                                  \
  StyleValue(Style, 306, Colour), StyleValue(Style, 1005, Colour), StyleValue(Style, 1006, Colour),   \
      StyleValue(Style, 1007, Colour), StyleValue(Style, 1008, Colour), StyleValue(Style, 1009, Colour)

#define VEXO_BOX_LABEL(Style, Y, Size)                                                                \
  StyleValue(Style, 301, 225), StyleValue(Style, 302, Y), StyleValue(Style, 303, 600),                \
      StyleValue(Style, 310, Size), StyleValue(Style, 305, palette::kText), StyleValue(Style, 330, 1), \
      StyleGuid(Style, 309, kBoxFont), StyleEnd(Style)

#define VEXO_BOX_BUTTON(Style, X)                                                                              \
  StyleValue(Style, 301, X), StyleValue(Style, 302, 534), StyleValue(Style, 303, 130), StyleValue(Style, 304, 35), \
      StyleValue(Style, 305, palette::kText), StyleValue(Style, 314, 0xFFFFFFFF), StyleValue(Style, 315, 0xFF727271), \
      StyleValue(Style, 316, palette::kAccentCyan), StyleValue(Style, 317, 0xFFFFFFFF), StyleValue(Style, 312, 1),    \
      StyleValue(Style, 328, 1), StyleValue(Style, 393, 1), StyleValue(Style, 394, 1), StyleValue(Style, 395, 1),      \
      StyleValue(Style, 1000, 0xFFFFFFFF), StyleValue(Style, 1001, 0xCC1CECFE), StyleValue(Style, 1002, 0xFF727271),  \
      StyleValue(Style, 1003, 0xCC1CECFE), StyleValue(Style, 1004, 0xCC1CECFE), StyleValue(Style, 1005, 1),           \
      StyleValue(Style, 1006, 0xCC1CECFE), StyleValue(Style, 1007, 1), StyleValue(Style, 1008, 1),                    \
      StyleValue(Style, 1009, 0xCC1CECFE), StyleValue(Style, 310, 14), StyleGuid(Style, 309, kBoxFont), StyleEnd(Style)

constexpr StyleRow kMessageBoxStyleTable[] = {
    StyleValue(kMessageBoxRootKey, 301, 0), StyleValue(kMessageBoxRootKey, 302, 0),
    StyleValue(kMessageBoxRootKey, 303, 1024), StyleValue(kMessageBoxRootKey, 304, 768), StyleEnd(kMessageBoxRootKey),
    // The veil darkens what lies under the box.
    StyleValue(kVeilStyle, 301, 0), StyleValue(kVeilStyle, 302, 0), StyleValue(kVeilStyle, 303, 1024),
    StyleValue(kVeilStyle, 304, 768), VEXO_BOX_FILL(kVeilStyle, 0xFF000000), StyleValue(kVeilStyle, 329, 70),
    StyleEnd(kVeilStyle),
    StyleValue(kBandStyle, 301, 0), StyleValue(kBandStyle, 302, 229), StyleValue(kBandStyle, 303, 1024),
    StyleValue(kBandStyle, 304, 350), VEXO_BOX_FILL(kBandStyle, 0xFF2B2C2D), StyleEnd(kBandStyle),
    VEXO_BOX_LABEL(kTitleStyle, 239, 18),
    VEXO_BOX_LABEL(kTextStyle, 279, 14),
    VEXO_BOX_BUTTON(kMessageBoxOkStyle, 520),
    VEXO_BOX_BUTTON(kMessageBoxCancelStyle, 660),
    VEXO_BOX_BUTTON(kMessageBoxOkAloneStyle, 480),
    toolkit::kStyleTableEnd,
};

#undef VEXO_BOX_FILL
#undef VEXO_BOX_LABEL
#undef VEXO_BOX_BUTTON

constexpr StaticPageTable kMessageBoxPage = {kMessageBoxLayoutTable, kMessageBoxRules, kMessageBoxRootSubKind,
                                             kMessageBoxStyleTable};

}  // namespace

const StaticPageTable &MessageBoxPageTable() { return kMessageBoxPage; }

}  // namespace vexo::pages
