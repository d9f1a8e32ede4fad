// The services the widgets, pages and update utility use of the toolkit, by their code names
// (docs/glossary.md lists the other names they go by). The table only compiles while each one
// exists with its signature; the on-screen keyboard bridge and the exit clean-up are not built yet.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pages/PageServices.h"
#include "toolkit/images/ImageLoaders.h"
#include "toolkit/input/GuiHotKeys.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEvents.h"
#include "toolkit/nodes/LayoutRecord.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/StyleTable.h"
#include "toolkit/repaint/Invalidation.h"
#include "toolkit/repaint/InvalidationList.h"
#include "toolkit/session/GraphicalSession.h"

using namespace vexo::toolkit;

namespace {

// Pairs a service's spelled name with the address of the function. The compiler checks only the
// address, as the name is plain text, so renaming a service means changing both halves of its
// entry by hand. The name serves the failure messages and the search for duplicates.
struct Service {
  const char *name;
  const void *address;
};

// Deduces F from the function passed in, so an entry needs no signature written out. An overloaded
// name gives nothing to deduce from, which is why the RunEngineHotKey entry picks its overload
// with a static_cast first.
template <class F>
const void *Address(F *function) {
  // A static_cast does not turn a function pointer into an object pointer, so this has to be a
  // reinterpret_cast. The result is only compared with null and never called through.
  return reinterpret_cast<const void *>(function);
}

// Building the table does most of the work: taking an address needs a declaration to compile and a
// definition to link, so a removed service breaks the build before the test runs. No service is
// called here, so no screen or platform has to be set up. The loop then checks the table itself.
TEST(ToolkitServices, EachListedServiceExistsUnderItsCodeName) {
  const Service services[] = {
      // Page machinery.
      {"AppendChildNode", Address(&AppendChildNode)},
      {"RemoveChildNode", Address(&RemoveChildNode)},
      {"FindNodeById", Address(&FindNodeById)},
      {"ApplyStyleTable", Address(&ApplyStyleTable)},
      {"RemoveLayoutRecordsById", Address(&RemoveLayoutRecordsById)},
      {"CreateNodeWidgets", Address(&CreateNodeWidgets)},
      {"CreateWidgetForNode", Address(&CreateWidgetForNode)},
      {"BindNodeTree", Address(&BindNodeTree)},
      {"BindNodeWidget", Address(&BindNodeWidget)},
      {"ShowPage", Address(&ShowPage)},
      {"RefreshNodeTree", Address(&RefreshNodeTree)},
      {"UpdateNodeValues", Address(&UpdateNodeValues)},
      {"DetachNodeWidgets", Address(&DetachNodeWidgets)},
      {"FreeLayoutTree", Address(&FreeLayoutTree)},
      {"FreeControlNodeTree", Address(&FreeControlNodeTree)},
      {"RefreshAllPages", Address(&RefreshAllPages)},
      {"RefreshPageRows", Address(&RefreshPageRows)},
      {"RefreshAfterValueChange", Address(&RefreshAfterValueChange)},
      {"BuildNodeValueData", Address(&BuildNodeValueData)},
      {"BuildNodeDisplayText", Address(&BuildNodeDisplayText)},
      {"BuildControlNodes", Address(&BuildControlNodes)},
      {"BuildControlRow", Address(&BuildControlRow)},
      {"MapControlToValueNode", Address(&MapControlToValueNode)},
      {"FindPageByFormId", Address(&FindPageByFormId)},
      {"FindPageByFormAndGuid", Address(&FindPageByFormAndGuid)},
      {"SelectEnginePage", Address(&SelectEnginePage)},
      {"RefreshLiveValues", Address(&RefreshLiveValues)},
      {"SelectSpecialControl", Address(&SelectSpecialControl)},
      // Engine events and hot keys.
      {"EngineItemEvent", Address(&EngineItemEvent)},
      {"RunEngineHotKey", Address(static_cast<BOOLEAN (*)(const KeyRecord *)>(&RunEngineHotKey))},
      // Deferred listeners and images.
      {"GetInvalidationList", Address(&GetInvalidationList)},
      {"FlushInvalidationList", Address(&FlushInvalidationList)},
      {"GetPlaceholderImage", Address(&GetPlaceholderImage)},
      {"LoadImageById", Address(&LoadImageById)},
      {"LoadImageFromPixels", Address(&LoadImageFromPixels)},
      // Session.
      {"RunGraphicalSetup", Address(&RunGraphicalSetup)},
      {"StartGraphicalSetup", Address(&StartGraphicalSetup)},
      {"RunGraphicalSession", Address(&RunGraphicalSession)},
      {"ShowPopupList", Address(&vexo::pages::ShowPopupList)},
      {"MessageBoxWithTexts", Address(&vexo::pages::MessageBoxWithTexts)},
      {"GraphicalProgressBox", Address(&vexo::pages::GraphicalProgressBox)},
  };
  // Holds std::string rather than const char pointers, so that equal names match by their text and
  // not by where the literals lie.
  std::set<std::string> names;
  for (const Service &service : services) {
    // EXPECT rather than ASSERT lets the loop go on, so one run reports each bad entry.
    EXPECT_NE(service.address, nullptr) << service.name;
    // insert() returns false in second when the name is already in the set, so a second "ShowPage"
    // entry would fail here and be named. Addresses are not compared: two names for one function
    // would pass.
    EXPECT_TRUE(names.insert(service.name).second) << service.name << " listed twice";
  }
}

}  // namespace
