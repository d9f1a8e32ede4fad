// The frame's small FAQ box above the bottom bar's FAQ button: a picture and a line of text on
// a half-transparent white ground. It stands behind the frame and comes to the front while the
// pointer is on the button or after the button was pressed.
#include <iterator>

#include "engine/core/SystemServices.h"
#include "pages/PageRoutines.h"
#include "pages/PageServices.h"
#include "pages/PagesState.h"
#include "pages/dialogs/DialogStyleRows.h"
#include "pages/frame/AdvancedFrame.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/view/View.h"

namespace vexo::pages {
namespace {

using toolkit::Code;
using toolkit::StyleEnd;
using toolkit::StyleRow;
using toolkit::StyleValue;
using toolkit::ValueKind;
using toolkit::WidgetKind;

constexpr UINT32 kFaqRootKey = 0x702f;
constexpr UINT32 kFaqGroundKey = 0x7030;
constexpr UINT32 kFaqBodyKey = 0x7031;
constexpr UINT32 kFaqImageKey = 0x7032;
constexpr UINT32 kFaqTextKey = 0x7033;
constexpr UINT32 kFaqButtonKey = 0x702e;

constexpr LayoutRecord kAdvancedFaqLayoutTable[] = {
    {nullptr, 0, 0, Code(WidgetKind::RefreshPageContainer), 0, kFaqRootKey, kFaqRootKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kFaqRootKey, kFaqGroundKey, kFaqGroundKey},
    {nullptr, 0, 0, Code(WidgetKind::PageContainer), kFaqRootKey, kFaqBodyKey, kFaqBodyKey},
    {nullptr, 0, 0, Code(WidgetKind::ImageBox), kFaqBodyKey, kFaqImageKey, kFaqImageKey},
    // "Search for more answers in the FAQ page."
    {nullptr, 530, Code(ValueKind::Text), Code(WidgetKind::TextLabel), kFaqBodyKey, kFaqTextKey, kFaqTextKey},
};
static_assert(std::size(kAdvancedFaqLayoutTable) == 5);

constexpr OwnKeyRule kAdvancedFaqRules[] = {
    {kFaqRootKey, 0x10100, FALSE, TRUE},
    {kFaqImageKey, 0x10015, FALSE, FALSE},
    {kFaqTextKey, 0x10013, TRUE, FALSE},
};

constexpr StyleRow kAdvancedFaqStyleTable[] = {
    StyleValue(kFaqRootKey, 301, 700), StyleValue(kFaqRootKey, 302, 609), StyleValue(kFaqRootKey, 303, 300),
    StyleValue(kFaqRootKey, 304, 100), StyleEnd(kFaqRootKey),
    StyleValue(kFaqGroundKey, 301, 0), StyleValue(kFaqGroundKey, 302, 0), StyleValue(kFaqGroundKey, 303, 300),
    StyleValue(kFaqGroundKey, 304, 100), VEXO_DIALOG_FILL(kFaqGroundKey, 0xFFFFFFFF), StyleValue(kFaqGroundKey, 329, 0x80),
    StyleEnd(kFaqGroundKey),
    StyleValue(kFaqBodyKey, 301, 0), StyleValue(kFaqBodyKey, 302, 0), StyleValue(kFaqBodyKey, 303, 300),
    StyleValue(kFaqBodyKey, 304, 100), StyleEnd(kFaqBodyKey),
    StyleValue(kFaqImageKey, 301, 10), StyleValue(kFaqImageKey, 302, 10), StyleValue(kFaqImageKey, 303, 81),
    StyleValue(kFaqImageKey, 304, 81), StyleValue(kFaqImageKey, 372, kFaqCodeImageId), StyleEnd(kFaqImageKey),
    VEXO_DIALOG_LABEL(kFaqTextKey, 101, 10, 190, 12, 0xFF000000),
};

StaticPage &FaqPage() { return gPages.Frame.FaqPage; }

toolkit::CView *FaqView() {
  LayoutNode *root = FaqPage().Root();
  return root != nullptr && root->Widget != nullptr ? root->Widget->GetView() : nullptr;
}

// The frame's FAQ button, the focus the frame gets back after the box was made.
NodeDescriptor *FaqButtonDescriptor() {
  const StaticPage &frame = gPages.Frame.Page;
  for (UINT32 i = 0; i < frame.Count; ++i) {
    if (frame.Nodes[i].Key == kFaqButtonKey) return frame.Nodes[i].Descriptor;
  }
  return nullptr;
}

// The box's widgets are made by showing its tree once; the frame is shown again over it.
BOOLEAN EnsureFaqWidgets() {
  if (FaqView() != nullptr) return TRUE;
  LayoutNode *root = FaqPage().Root();
  LayoutNode *frame = AdvancedFrameRoot();
  if (root == nullptr || frame == nullptr) return FALSE;
  toolkit::ShowPage(root, nullptr);
  toolkit::ShowPage(frame, FaqButtonDescriptor());
  return FaqView() != nullptr;
}

}  // namespace

VOID BuildAdvancedFaqPage() {
  const StaticPageTable table = {kAdvancedFaqLayoutTable, kAdvancedFaqRules, 0x10100,
                                 toolkit::StyleTable(kAdvancedFaqStyleTable)};
  const EFI_STATUS status = BuildStaticPage(table, &FaqPage());
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"FAQ box not built: %r\n", status);
}

VOID ReleaseAdvancedFaqPage() { ReleaseStaticPage(&FaqPage()); }

VOID RaiseFaqBox(BOOLEAN Front) {
  if (!EnsureFaqWidgets()) return;
  if (Front)
    FaqView()->BringToFront();
  else
    FaqView()->SendToBack();
}

VOID ShowFaqBox() { RaiseFaqBox(TRUE); }

}  // namespace vexo::pages
