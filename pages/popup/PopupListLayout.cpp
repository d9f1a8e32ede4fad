// The popup list's page: a veil, a band with the title, the help line, a separator, the list
// and the Ok and Cancel buttons. Geometry is on the 1024 x 768 grid.
#include "pages/popup/PopupListLayout.h"

#include <iterator>

#include "pages/popup/PopupList.h"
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

constexpr UINT32 kVeilKey = 18, kBandKey = 24, kSeparatorKey = 26, kListAreaKey = 25, kButtonAreaKey = 28;
constexpr const EFI_GUID &kPopupFont = toolkit::kGuiFontGuids[0];

// The band is a page container, which places its children where their styles say (a row
// container would lay them out as one question row, the list beside the title).
constexpr LayoutRecord kPopupListLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kPopupRootKey, kPopupRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kPopupRootKey, kVeilKey, kVeilKey},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kPopupRootKey, kBandKey, kBandKey},
    {nullptr, 120, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kBandKey, kPopupTitleKey, kPopupTitleKey},
    {nullptr, 75, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kBandKey, kPopupHelpKey, kPopupHelpKey},
    {nullptr, 0, 0, Code(WidgetKind::SeparatorLine), kBandKey, kSeparatorKey, kSeparatorKey},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kBandKey, kListAreaKey, kListAreaKey},
    {nullptr, 0, Code(ValueKind::OptionIndex), Code(WidgetKind::ListBox), kListAreaKey, kPopupListKey, kPopupListKey},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kListAreaKey, kButtonAreaKey, kButtonAreaKey},
    {OnPopupListOk, 56, Code(ValueKind::Text), Code(WidgetKind::Button), kButtonAreaKey, kPopupOkKey, kPopupOkKey},
    {OnPopupListCancel, 57, Code(ValueKind::Text), Code(WidgetKind::Button), kButtonAreaKey, kPopupCancelKey,
     kPopupCancelKey},
};
static_assert(std::size(kPopupListLayoutTable) == 11);

// Every node reports to the engine callback.
constexpr OwnKeyRule kPopupListRules[] = {
    {kPopupRootKey, kPopupListRootSubKind, FALSE, TRUE}, {kVeilKey, 0, FALSE, TRUE},
    {kBandKey, 0, FALSE, TRUE},                          {kPopupTitleKey, 0x10030, TRUE, TRUE},
    {kPopupHelpKey, 0x10030, TRUE, TRUE},                {kSeparatorKey, 0, FALSE, TRUE},
    {kListAreaKey, 0, FALSE, TRUE},                      {kPopupListKey, kPopupListSubKind, FALSE, TRUE},
    {kButtonAreaKey, 0, FALSE, TRUE},                    {kPopupOkKey, 0x10030, TRUE, TRUE},
    {kPopupCancelKey, 0x10030, TRUE, TRUE},
};

#define VEXO_POPUP_FILL(Style, Colour)                                                                \
  StyleValue(Style, 306, Colour), StyleValue(Style, 1005, Colour), StyleValue(Style, 1006, Colour),   \
      StyleValue(Style, 1007, Colour), StyleValue(Style, 1008, Colour), StyleValue(Style, 1009, Colour)

#define VEXO_POPUP_BUTTON(Style, X)                                                                            \
  StyleValue(Style, 301, X), StyleValue(Style, 302, 15), StyleValue(Style, 303, 130), StyleValue(Style, 304, 35),  \
      StyleValue(Style, 305, palette::kText), StyleValue(Style, 314, 0xFFFFFFFF), StyleValue(Style, 315, 0xFF727271), \
      StyleValue(Style, 316, palette::kAccentCyan), StyleValue(Style, 317, 0xFFFFFFFF), StyleValue(Style, 312, 1),    \
      StyleValue(Style, 328, 1), StyleValue(Style, 393, 1), StyleValue(Style, 394, 1), StyleValue(Style, 395, 1),      \
      StyleValue(Style, 1000, 0xFFFFFFFF), StyleValue(Style, 1001, 0xCC1CECFE), StyleValue(Style, 1002, 0xFF727271),  \
      StyleValue(Style, 1003, 0xCC1CECFE), StyleValue(Style, 1004, 0xCC1CECFE), StyleValue(Style, 1005, 1),           \
      StyleValue(Style, 1006, 0xCC1CECFE), StyleValue(Style, 1007, 1), StyleValue(Style, 1008, 1),                    \
      StyleValue(Style, 1009, 0xCC1CECFE), StyleValue(Style, 310, 14), StyleGuid(Style, 309, kPopupFont), StyleEnd(Style)

constexpr StyleRow kPopupListStyleTable[] = {
    StyleValue(kPopupRootKey, 301, 0), StyleValue(kPopupRootKey, 302, 0), StyleValue(kPopupRootKey, 303, 1024),
    StyleValue(kPopupRootKey, 304, 786), StyleEnd(kPopupRootKey),
    // The veil darkens what lies under the popup.
    StyleValue(kVeilKey, 301, 0), StyleValue(kVeilKey, 302, 0), StyleValue(kVeilKey, 303, 1024),
    StyleValue(kVeilKey, 304, 768), VEXO_POPUP_FILL(kVeilKey, 0xFF000000), StyleValue(kVeilKey, 329, 70),
    StyleEnd(kVeilKey),
    StyleValue(kBandKey, 301, 0), StyleValue(kBandKey, 302, 229), StyleValue(kBandKey, 303, 1024),
    StyleValue(kBandKey, 304, 450), VEXO_POPUP_FILL(kBandKey, 0xFF2B2C2D), StyleEnd(kBandKey),
    StyleValue(kPopupTitleKey, 301, 256), StyleValue(kPopupTitleKey, 302, 10), StyleValue(kPopupTitleKey, 303, 512),
    StyleValue(kPopupTitleKey, 310, 18), StyleValue(kPopupTitleKey, 305, palette::kText),
    StyleValue(kPopupTitleKey, 330, 1), StyleGuid(kPopupTitleKey, 309, kPopupFont), StyleEnd(kPopupTitleKey),
    StyleValue(kPopupHelpKey, 301, 256), StyleValue(kPopupHelpKey, 302, 40), StyleValue(kPopupHelpKey, 303, 512),
    StyleValue(kPopupHelpKey, 310, 14), StyleValue(kPopupHelpKey, 305, palette::kTextValue),
    StyleValue(kPopupHelpKey, 330, 1), StyleGuid(kPopupHelpKey, 309, kPopupFont), StyleEnd(kPopupHelpKey),
    StyleValue(kSeparatorKey, 301, 256), StyleValue(kSeparatorKey, 302, 62), StyleValue(kSeparatorKey, 303, 512),
    StyleValue(kSeparatorKey, 304, 10), StyleValue(kSeparatorKey, 305, 0xFF777777), StyleEnd(kSeparatorKey),
    StyleValue(kListAreaKey, 301, 256), StyleValue(kListAreaKey, 302, 76), StyleValue(kListAreaKey, 303, 512),
    StyleValue(kListAreaKey, 304, 360), StyleEnd(kListAreaKey),
    StyleValue(kPopupListKey, 301, 0), StyleValue(kPopupListKey, 302, 0), StyleValue(kPopupListKey, 303, 512),
    StyleValue(kPopupListKey, 304, 300), StyleValue(kPopupListKey, 310, 14), StyleValue(kPopupListKey, 305, palette::kText),
    StyleValue(kPopupListKey, 314, palette::kAccentCyan), StyleGuid(kPopupListKey, 309, kPopupFont),
    StyleEnd(kPopupListKey),
    StyleValue(kButtonAreaKey, 301, 0), StyleValue(kButtonAreaKey, 302, 300), StyleValue(kButtonAreaKey, 303, 512),
    StyleValue(kButtonAreaKey, 304, 60), StyleEnd(kButtonAreaKey),
    VEXO_POPUP_BUTTON(kPopupOkKey, 240),
    VEXO_POPUP_BUTTON(kPopupCancelKey, 380),
    toolkit::kStyleTableEnd,
};

#undef VEXO_POPUP_FILL
#undef VEXO_POPUP_BUTTON

constexpr StaticPageTable kPopupListPage = {kPopupListLayoutTable, kPopupListRules, kPopupListRootSubKind,
                                            kPopupListStyleTable, sizeof(toolkit::StaticItemData),
                                            toolkit::Code(toolkit::DisplayFormat::OptionList)};

}  // namespace

const StaticPageTable &PopupListPageTable() { return kPopupListPage; }

}  // namespace vexo::pages
