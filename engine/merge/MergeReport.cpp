/*
 * Adds up the controls of the merged tables' pages and writes one summary line to the debug
 * output, with the other-driver count coming from ReadDynamicPageCount(). Nothing is changed.
 */
#include "engine/core/SystemServices.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/merge/HiiMerge.h"

namespace vexo {

VOID ReportMergedTables() {
  const UINT32 pages = PageCount(gForms.Tables);
  UINT64 controls = 0;
  for (UINT32 i = 0; i < pages; ++i) {
    // A null page adds no controls but still counts among the pages.
    if (const SetupPage *page = PageAt(gForms.Tables, i)) controls += page->ControlCount;
  }
  DebugPrint(kDebugInfo, u"Setup forms merged: %d pages (%d from other drivers), %d controls, %d variables",
             (UINT64)pages, ReadDynamicPageCount(), controls, (UINT64)VariableCount(gForms.Tables));
}

}  // namespace vexo
