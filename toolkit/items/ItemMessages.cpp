/*
 * Translates engine actions into the navigation messages that items understand, by searching a
 * fixed table.
 */
#include "toolkit/items/ItemMessages.h"

#include "engine/text/EngineAction.h"

namespace vexo::toolkit {
namespace {

struct NavigationRow {
  EngineAction Action;
  UINT32 Message;
};

constexpr NavigationRow kNavigationTable[] = {
    {EngineAction::Left, kMessageNavigateLeft},         {EngineAction::Right, kMessageNavigateRight},
    {EngineAction::Up, kMessageNavigateUp},             {EngineAction::Down, kMessageNavigateDown},
    {EngineAction::PageUp, kMessageNavigatePageUp},     {EngineAction::PageDown, kMessageNavigatePageDown},
    {EngineAction::NextField, kMessageNavigateTab},     {EngineAction::Home, kMessageNavigateHome},
    {EngineAction::End, kMessageNavigateEnd},
};

}  // namespace

// Compares plain numbers, so any value may be passed in. NextField, for example, yields the Tab
// message, while an action without a row yields 0.
UINT32 NavigationMessageForAction(UINT32 Action) {
  for (const NavigationRow &row : kNavigationTable) {
    if ((UINT32)row.Action == Action) return row.Message;
  }
  return 0;
}

}  // namespace vexo::toolkit
