// The rows of the boot-flow table, in search order.
#include "boot/flow/BootFlowTable.h"

namespace vexo {
namespace {

using namespace Condition;

// Sets subclass and message to 0, so these rows show no message and match only form sets of
// subclass 0. The flags after formId are page, allowed, retry, removable and stop, in that order.
constexpr BootFlowRow Row(UINT32 condition, UINT16 formSetClass, UINT16 formId, UINT8 openPage, UINT8 allowed,
                          UINT8 retry, UINT8 removable, UINT8 stop, BootFlowRowCallback callback = nullptr) {
  return BootFlowRow{condition, formSetClass, 0, formId, {}, 0, 0, openPage, allowed, retry, removable, stop, {},
                     callback};
}

// The search stops at EndOfTable and takes the first match, so a new row must stand before the
// marker and a repeated condition would never be reached. Condition 1 has allowed = 0, which makes
// the dispatcher return EFI_UNSUPPORTED.
constexpr BootFlowRow kBootFlowTable[] = {
    Row(Normal, 0, 0, 0, 1, 0, 0, 0),
    Row(UpdateRequested, 1, 10004, 1, 1, 0, 0, 0),
    Row(0xA002, 1, 10004, 1, 1, 0, 0, 0),
    Row(BootingNotAllowed, 0xF00C, 1, 1, 0, 0, 1, 0),
    Row(2, 64, 1, 1, 1, 0, 1, 0),
    Row(9, 121, 1, 1, 1, 0, 1, 0),
    Row(FirmwareUiRequested, 1, 10004, 1, 1, 0, 1, 0),
    Row(ProtocolBitmap, 0, 0, 0, 1, 0, 0, 0, DrawProtocolBitmap),
    Row(HotKeyOption, 0, 0, 0, 1, 0, 0, 0, BootHotKeyOption),
    Row(BootMenu, 0, 0, 0, 1, 0, 0, 0, BootMenuCondition),
    Row(CheckerClaimed, 0, 0, 0, 1, 0, 0, 0),  // its callback is kept at run time
    Row(Retry, 0, 0, 0, 1, 1, 0, 1),
    Row(FastBoot, 0, 0, 0, 1, 0, 1, 1, SetFastBootCondition),
    Row(EndOfTable, 0, 0, 0, 0, 0, 0, 0),
};

}  // namespace

std::span<const BootFlowRow> BootFlowTable() { return kBootFlowTable; }

}  // namespace vexo
