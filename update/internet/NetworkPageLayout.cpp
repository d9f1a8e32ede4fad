// The network page on the 1024 x 768 grid: a veil and a band, and on the band one panel at a
// time: the connection types, the PPPoE account, the fixed addresses (four rows of four octet
// fields), the newest file found and the status of a connection.
#include "update/internet/NetworkPageLayout.h"

#include <iterator>

#include "toolkit/nodes/NodeCodes.h"
#include "update/browser/BrowserPageRows.h"
#include "update/internet/InternetUpdateFlow.h"

namespace vexo::update {
namespace {

namespace palette = toolkit::palette;
using namespace browser;
using toolkit::Code;
using toolkit::LayoutRecord;
using toolkit::StyleRow;

// Adapts a button routine without parameters to the event signature the layout rows take. The
// routine is a template argument, so each button gets a plain function of its own whose address
// can stand in a constexpr table, with no context to pass.
template <EFI_STATUS (*Routine)()>
EFI_STATUS ButtonEvent(toolkit::NodeDescriptor *, VOID *) {
  return Routine();
}

constexpr UINT32 kRoot = kNetworkRootKey;
constexpr UINT32 kDialog = Code(WidgetKind::RefreshPageContainer);
constexpr UINT32 kField = Code(WidgetKind::EditBox);
constexpr UINT32 kNumber = Code(toolkit::ValueKind::Signed16);
// The password field alone takes this kind; the account field beside it is ordinary text.
constexpr UINT32 kSecret = Code(toolkit::ValueKind::Password);
constexpr UINT32 kTypePanel = kTypePanelKey, kPppoePanel = kPppoePanelKey, kFixedPanel = kFixedPanelKey;
constexpr UINT32 kResultPanel = kResultPanelKey, kStatusPanel = kStatusPanelKey;

// One address row of the fixed panel from its first key: the caption, then four fields with
// a "." between each two.
#define VEXO_ADDRESS_ROW(First, Caption)                                                                          \
  Row(First, kFixedPanel, kLabel, Caption, kText), Row(First + 1, kFixedPanel, kField, 0, kNumber),               \
      Row(First + 2, kFixedPanel, kLabel, 622, kText), Row(First + 3, kFixedPanel, kField, 0, kNumber),           \
      Row(First + 4, kFixedPanel, kLabel, 622, kText), Row(First + 5, kFixedPanel, kField, 0, kNumber),           \
      Row(First + 6, kFixedPanel, kLabel, 622, kText), Row(First + 7, kFixedPanel, kField, 0, kNumber)

// Each row gives its key, its parent's key and its widget kind, then where needed a string id, a
// value kind and the button's routine. The edit fields carry string 0, as their contents come from
// the variables BuildNetworkPage binds. An address row takes eight keys in a line, with its fields
// at First + 1, + 3, + 5 and + 7. OctetFieldKey relies on that spacing: index 5, the mask's second
// octet, gives 0xAB04E + 8 + 2 = 0xAB058, which is 0xAB055 + 3. Moving a row's keys means changing
// that formula too.
constexpr LayoutRecord kNetworkPageLayoutTable[] = {
    Row(kRoot, 0, kDialog),
    Row(0xAB033, kRoot, kImage),  // veil
    Row(0xAB034, kRoot, kImage),  // band
    // The connection types.
    Row(kTypePanel, kRoot, kContainer),
    Row(0xAB036, kTypePanel, kImage),
    Row(0xAB037, kTypePanel, kLabel, 600, kText),
    Row(0xAB038, kTypePanel, kLabel, 607, kText),
    Row(0xAB039, kTypePanel, kSeparator),
    Row(kDhcpButtonKey, kTypePanel, kButton, 608, kText, ButtonEvent<OnDhcpButton>),
    Row(kPppoeButtonKey, kTypePanel, kButton, 609, kText, ButtonEvent<OnPppoeButton>),
    Row(kFixedButtonKey, kTypePanel, kButton, 610, kText, ButtonEvent<OnFixedIpButton>),
    Row(0xAB03D, kTypePanel, kButton, 631, kText, ButtonEvent<OnConnectionNextButton>),
    Row(0xAB03E, kTypePanel, kButton, 633, kText, ButtonEvent<OnNetworkCancelButton>),
    // The PPPoE account.
    Row(kPppoePanel, kRoot, kContainer),
    Row(0xAB040, kPppoePanel, kLabel, 611, kText),
    Row(0xAB041, kPppoePanel, kLabel, 612, kText),
    Row(0xAB042, kPppoePanel, kSeparator),
    Row(0xAB043, kPppoePanel, kLabel, 613, kText),
    Row(kAccountFieldKey, kPppoePanel, kField, 0, kText),
    Row(0xAB045, kPppoePanel, kLabel, 614, kText),
    Row(kPasswordFieldKey, kPppoePanel, kField, 0, kSecret),
    Row(0xAB047, kPppoePanel, kButton, 630, kText, ButtonEvent<OnNetworkBackButton>),
    Row(0xAB048, kPppoePanel, kButton, 632, kText, ButtonEvent<OnAddressOkButton>),
    // The fixed addresses (the page has no secondary DNS server row: 0xAB06D and 0xAB06E).
    Row(kFixedPanel, kRoot, kContainer),
    Row(0xAB04A, kFixedPanel, kLabel, 615, kText),
    Row(0xAB04B, kFixedPanel, kLabel, 616, kText),
    Row(0xAB04C, kFixedPanel, kSeparator),
    VEXO_ADDRESS_ROW(0xAB04D, 617),
    VEXO_ADDRESS_ROW(0xAB055, 618),
    VEXO_ADDRESS_ROW(0xAB05D, 619),
    VEXO_ADDRESS_ROW(0xAB065, 620),
    Row(0xAB06F, kFixedPanel, kButton, 630, kText, ButtonEvent<OnNetworkBackButton>),
    Row(0xAB070, kFixedPanel, kButton, 632, kText, ButtonEvent<OnAddressOkButton>),
    // The newest file.
    Row(kResultPanel, kRoot, kContainer),
    Row(0xAB072, kResultPanel, kImage),
    Row(0xAB073, kResultPanel, kLabel, 623, kText),
    Row(0xAB074, kResultPanel, kLabel, 624, kText),
    Row(kFileNameKey, kResultPanel, kLabel, kFileNameString, kText),
    Row(0xAB076, kResultPanel, kLabel, 626, kText),
    Row(kDownloadingKey, kResultPanel, kLabel, 627, kText),
    Row(kDownloadOkKey, kResultPanel, kButton, 634, kText, ButtonEvent<OnDownloadOkButton>),
    Row(0xAB079, kResultPanel, kButton, 633, kText, ButtonEvent<OnNetworkCancelButton>),
    // The status of a connection.
    Row(kStatusPanel, kRoot, kContainer),
    Row(kStatusLine1Key, kStatusPanel, kLabel, kStatusLine1String, kText),
    Row(kStatusLine2Key, kStatusPanel, kLabel, kStatusLine2String, kText),
    Row(kStatusOkKey, kStatusPanel, kButton, 632, kText, ButtonEvent<OnStatusOkButton>),
};
// The keys 0xAB032 to 0xAB07D span 76 values, and the two unused ones leave 74 rows. A row added
// or removed without changing kNetworkPageRows stops the build here.
static_assert(std::size(kNetworkPageLayoutTable) == kNetworkPageRows);
#undef VEXO_ADDRESS_ROW

// The two entry fields are given the text limits format, while the octets use the signed 16-bit
// one to agree with their value kind.
constexpr UINT32 kTextLimits = Code(toolkit::DisplayFormat::TextLimits);
constexpr UINT32 kSigned16 = Code(toolkit::DisplayFormat::Signed16);

// The account, the password and the octets share the same flags, so a field's rule differs only in
// its key, sub-kind and format.
constexpr pages::OwnKeyRule FieldRule(UINT32 Key, UINT32 SubKind, UINT32 Format) {
  return {Key, SubKind, FALSE, TRUE, FALSE, Format};
}
// Key and sub-kind both come from the index, but they advance differently: sub-kinds run without
// gaps while keys skip the dots and captions. Index 15 gives sub-kind 0x1003B + 15 = 0x1004A and
// key 0xAB04E + 24 + 6 = 0xAB06C.
constexpr pages::OwnKeyRule OctetRule(UINTN Index) {
  return FieldRule(OctetFieldKey(Index), kFirstOctetSubKind + (UINT32)Index, kSigned16);
}

// The root, the labels, the buttons and the edit fields have a rule here; the panel containers,
// images and separators have none. A label, button or field added to the layout table needs its
// entry here as well, and the dots between octets count as labels.
constexpr pages::OwnKeyRule kNetworkPageRules[] = {
    {kRoot, 0, FALSE, FALSE},
    LabelRule(0xAB037), LabelRule(0xAB038), ButtonRule(kDhcpButtonKey), ButtonRule(kPppoeButtonKey),
    ButtonRule(kFixedButtonKey), ButtonRule(0xAB03D), ButtonRule(0xAB03E),
    LabelRule(0xAB040), LabelRule(0xAB041), LabelRule(0xAB043), LabelRule(0xAB045),
    FieldRule(kAccountFieldKey, kAccountSubKind, kTextLimits), FieldRule(kPasswordFieldKey, kPasswordSubKind, kTextLimits),
    ButtonRule(0xAB047), ButtonRule(0xAB048),
    LabelRule(0xAB04A), LabelRule(0xAB04B),
    LabelRule(0xAB04D), LabelRule(0xAB04F), LabelRule(0xAB051), LabelRule(0xAB053),
    LabelRule(0xAB055), LabelRule(0xAB057), LabelRule(0xAB059), LabelRule(0xAB05B),
    LabelRule(0xAB05D), LabelRule(0xAB05F), LabelRule(0xAB061), LabelRule(0xAB063),
    LabelRule(0xAB065), LabelRule(0xAB067), LabelRule(0xAB069), LabelRule(0xAB06B),
    OctetRule(0), OctetRule(1), OctetRule(2), OctetRule(3), OctetRule(4), OctetRule(5), OctetRule(6), OctetRule(7),
    OctetRule(8), OctetRule(9), OctetRule(10), OctetRule(11), OctetRule(12), OctetRule(13), OctetRule(14),
    OctetRule(15),
    ButtonRule(0xAB06F), ButtonRule(0xAB070),
    LabelRule(0xAB073), LabelRule(0xAB074), LabelRule(kFileNameKey), LabelRule(0xAB076), LabelRule(kDownloadingKey),
    ButtonRule(kDownloadOkKey), ButtonRule(0xAB079),
    LabelRule(kStatusLine1Key), LabelRule(kStatusLine2Key), ButtonRule(kStatusOkKey),
};

// A field of the panels: the edit look of the dialogs, committed when the focus leaves it.
#define VEXO_NETWORK_FIELD(Key, X, Y, W)                                                                           \
  VEXO_BROWSER_BOX(Key, X, Y, W, 46), ::vexo::toolkit::StyleValue(StyleOf(Key), 310, 18),                          \
      ::vexo::toolkit::StyleValue(StyleOf(Key), 305, palette::kText),                                              \
      ::vexo::toolkit::StyleGuid(StyleOf(Key), 309, ::vexo::pages::kDialogFont),                                   \
      ::vexo::toolkit::StyleValue(StyleOf(Key), 1000, palette::kFieldBorder),                                      \
      ::vexo::toolkit::StyleValue(StyleOf(Key), 1001, palette::kAccentCyan),                                       \
      ::vexo::toolkit::StyleValue(StyleOf(Key), 1005, palette::kFieldFill),                                        \
      ::vexo::toolkit::StyleValue(StyleOf(Key), 1006, palette::kFieldFill),                                        \
      ::vexo::toolkit::StyleValue(StyleOf(Key), 312, 1), ::vexo::toolkit::StyleValue(StyleOf(Key), 355, 1),       \
      ::vexo::toolkit::StyleEnd(StyleOf(Key))
// One address row at height Y. The fields are 70 wide and start 94 apart, at 220, 314, 408 and
// 502. Between two of them sits a dot label 16 wide with 4 free on both sides: the first field
// ends at 290, the dot covers 294 to 310 and the next field begins at 314. The last field ends at
// 572, inside the panel's 600. The labels start 14 below the field's top to sit near the middle of
// its height of 46.
#define VEXO_ADDRESS_STYLE(First, Y)                                                                               \
  VEXO_BROWSER_LABEL(First, 0, Y + 14, 200, 14, palette::kText), VEXO_NETWORK_FIELD(First + 1, 220, Y, 70),         \
      VEXO_BROWSER_LABEL(First + 2, 294, Y + 14, 16, 14, palette::kText), VEXO_NETWORK_FIELD(First + 3, 314, Y, 70), \
      VEXO_BROWSER_LABEL(First + 4, 388, Y + 14, 16, 14, palette::kText), VEXO_NETWORK_FIELD(First + 5, 408, Y, 70), \
      VEXO_BROWSER_LABEL(First + 6, 482, Y + 14, 16, 14, palette::kText), VEXO_NETWORK_FIELD(First + 7, 502, Y, 70)
// The head shared by the PPPoE and fixed panels. The type and result panels write theirs out,
// because an accent mark moves their title 14 to the right and narrows it to 586.
#define VEXO_PANEL_HEAD(Panel, Title, Prompt, Separator)                                                           \
  VEXO_BROWSER_AREA(Panel, 212, 200, 600, 370), VEXO_BROWSER_LABEL(Title, 0, 4, 600, 20, palette::kText),          \
      VEXO_BROWSER_LABEL(Prompt, 0, 42, 600, 14, palette::kTextValue), VEXO_BROWSER_SEPARATOR(Separator, 0, 72, 600)

// The panels share one place, 212, 200 with 600 by 370: centred across, as (1024 - 600) / 2 = 212,
// and inside the band, which runs from 184 to 584. This is why a panel has to be hidden when
// another is shown. Positions within a panel count from its own corner. The address rows are 52
// apart for fields 46 high, so the last one, at 244, ends at 290 and clears the buttons at 320.
// The button pairs end flush with the panel: 470 + 130 = 600. The kStyleTableEnd row has to stay
// last.
constexpr StyleRow kNetworkPageStyleTable[] = {
    VEXO_BROWSER_AREA(kRoot, 0, 0, 1024, 768),
    VEXO_DIALOG_VEIL(StyleOf(0xAB033)),
    VEXO_DIALOG_BAND(StyleOf(0xAB034), 184, 400),
    // The connection types: an accent mark before the title.
    VEXO_BROWSER_AREA(kTypePanel, 212, 200, 600, 370),
    VEXO_BROWSER_FILL(0xAB036, 0, 4, 6, 22, palette::kAccentCyan),
    VEXO_BROWSER_LABEL(0xAB037, 14, 4, 586, 20, palette::kText),
    VEXO_BROWSER_LABEL(0xAB038, 0, 42, 600, 14, palette::kTextValue),
    VEXO_BROWSER_SEPARATOR(0xAB039, 0, 72, 600),
    VEXO_BROWSER_BUTTON(kDhcpButtonKey, 0, 110, 180),
    VEXO_BROWSER_BUTTON(kPppoeButtonKey, 210, 110, 180),
    VEXO_BROWSER_BUTTON(kFixedButtonKey, 420, 110, 180),
    VEXO_BROWSER_BUTTON(0xAB03D, 330, 320, 130),
    VEXO_BROWSER_BUTTON(0xAB03E, 470, 320, 130),
    // The PPPoE account.
    VEXO_PANEL_HEAD(kPppoePanel, 0xAB040, 0xAB041, 0xAB042),
    VEXO_BROWSER_LABEL(0xAB043, 0, 116, 160, 14, palette::kText),
    VEXO_NETWORK_FIELD(kAccountFieldKey, 170, 100, 400),
    VEXO_BROWSER_LABEL(0xAB045, 0, 178, 160, 14, palette::kText),
    VEXO_NETWORK_FIELD(kPasswordFieldKey, 170, 162, 400),
    VEXO_BROWSER_BUTTON(0xAB047, 330, 320, 130),
    VEXO_BROWSER_BUTTON(0xAB048, 470, 320, 130),
    // The fixed addresses.
    VEXO_PANEL_HEAD(kFixedPanel, 0xAB04A, 0xAB04B, 0xAB04C),
    VEXO_ADDRESS_STYLE(0xAB04D, 88),
    VEXO_ADDRESS_STYLE(0xAB055, 140),
    VEXO_ADDRESS_STYLE(0xAB05D, 192),
    VEXO_ADDRESS_STYLE(0xAB065, 244),
    VEXO_BROWSER_BUTTON(0xAB06F, 330, 320, 130),
    VEXO_BROWSER_BUTTON(0xAB070, 470, 320, 130),
    // The newest file.
    VEXO_BROWSER_AREA(kResultPanel, 212, 200, 600, 370),
    VEXO_BROWSER_FILL(0xAB072, 0, 4, 6, 22, palette::kAccentMagenta),
    VEXO_BROWSER_LABEL(0xAB073, 14, 4, 586, 20, palette::kText),
    VEXO_BROWSER_LABEL(0xAB074, 0, 52, 600, 14, palette::kTextValue),
    VEXO_BROWSER_LABEL(kFileNameKey, 0, 80, 600, 16, palette::kAccentCyan),
    VEXO_BROWSER_LABEL(0xAB076, 0, 130, 600, 14, palette::kText),
    VEXO_BROWSER_LABEL(kDownloadingKey, 0, 230, 600, 14, palette::kAccentCyan),
    VEXO_BROWSER_BUTTON(kDownloadOkKey, 330, 320, 130),
    VEXO_BROWSER_BUTTON(0xAB079, 470, 320, 130),
    // The status of a connection.
    VEXO_BROWSER_AREA(kStatusPanel, 212, 200, 600, 370),
    VEXO_BROWSER_LABEL(kStatusLine1Key, 0, 40, 600, 20, palette::kText),
    VEXO_BROWSER_LABEL(kStatusLine2Key, 0, 90, 600, 14, palette::kTextValue),
    VEXO_BROWSER_BUTTON(kStatusOkKey, 470, 320, 130),
    toolkit::kStyleTableEnd,
};
#undef VEXO_NETWORK_FIELD
#undef VEXO_ADDRESS_STYLE
#undef VEXO_PANEL_HEAD

}  // namespace

// Returning a reference to the array keeps the row count in its type, so a caller can loop over it
// or take its size without a separate count.
const toolkit::LayoutRecord (&NetworkPageLayoutTable())[kNetworkPageRows] { return kNetworkPageLayoutTable; }

// Puts the layout, rules and styles together for RebuildStaticPage. The size passed is that of
// StaticItemRoutines, the record type in which Bind later stores each field's target, so the two
// have to stay in agreement.
pages::StaticPageTable NetworkPageTable() {
  return {kNetworkPageLayoutTable, kNetworkPageRules, 0, kNetworkPageStyleTable, sizeof(toolkit::StaticItemRoutines)};
}

}  // namespace vexo::update
