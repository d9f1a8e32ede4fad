// The graphical pages' function keys, in the order RunEngineHotKey compares them. No row asks
// for a modifier, so a key with Shift, Ctrl or Alt held runs none.
#include <uefi/SimpleText.h>

#include <iterator>

#include "pages/PageRoutines.h"
#include "pages/hotkeys/HotKeyRoutines.h"
#include "toolkit/input/GuiHotKeys.h"

namespace vexo::toolkit {
namespace {

using namespace pages;

// The mark of F2, F5 and F1 is not read by the graphical dispatch.
constexpr GuiHotKeyRow kGuiHotKeyTable[] = {
    {GuiHotKey(SCAN_F3, 0), 0, ShowFavoritesPage, 0},       // favourites editor
    {GuiHotKey(SCAN_F4, 0), 0, OnLumexHotKey, 0},           // lighting popup
    {GuiHotKey(SCAN_F7, 0), 0, ToggleDashboard, 0},         // frame and dashboard
    {GuiHotKey(SCAN_F8, 0), 0, OnBootMenuHotKey, 0},        // graphical boot menu
    {GuiHotKey(SCAN_F9, 0), 0, OpenSearchPage, 0},          // search
    {GuiHotKey(SCAN_F12, 0), 0, StartScreenCapture, 0},     // screen capture
    {GuiHotKey(SCAN_F6, 0), 0, OnFanHotKey, 0},             // fan control
    {GuiHotKey(SCAN_F10, 0), 0, OnSaveChangesHotKey, 0},    // save confirmation
    {GuiHotKey(SCAN_F2, 0), 0, OnLoadPreviousHotKey, 1},    // Load Previous Values
    {GuiHotKey(SCAN_F5, 0), 0, OnLoadDefaultsHotKey, 1},    // Load Optimized Defaults
    {GuiHotKey(SCAN_F1, 0), 0, ShowHotKeyHelp, 1},          // hot-key help
    {GuiHotKey(SCAN_ESC, 0), 0, AskExitDiscard, 0},         // Exit Without Saving
    {GuiHotKey(SCAN_F11, 0), 0, IgnoreHotKey, 0},           // nothing
};
static_assert(std::size(kGuiHotKeyTable) == 13);

}  // namespace

std::span<const GuiHotKeyRow> GuiHotKeyTable() { return kGuiHotKeyTable; }

}  // namespace vexo::toolkit
