// The setup's deletion of boot and driver options: the record leaves its list and its order,
// and the option's variable is deleted so that it stays gone after a reboot.
#include <uefi/GlobalVariable.h>

#include <algorithm>
#include <cstring>

#include "boot/flow/PostManagerProtocol.h"
#include "boot/legacy/LegacyState.h"
#include "boot/legacy/OptionDeletion.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"
#include "boot/options/LoadOptionParser.h"
#include "engine/core/EngineGlobals.h"

namespace vexo {
namespace {

constexpr UINT32 kCacheBootOptionCount = 11;
constexpr UINT32 kCacheBootMenuCount = 12;
constexpr UINT32 kCacheDriverOptionCount = 22;
constexpr UINT8 kOkBox = 1;

// Copies the values in the CPU's byte order, which on UEFI's little-endian targets is the
// low-byte-first form OrderWithout reads back: 0x0102 becomes 02 01.
std::vector<UINT8> Words(const std::vector<UINT16> &Values) {
  std::vector<UINT8> bytes(Values.size() * sizeof(UINT16));
  // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
  // zero bytes.
  if (!bytes.empty()) std::memcpy(bytes.data(), Values.data(), bytes.size());
  return bytes;
}

EFI_STATUS WriteCount(UINT32 Index, UINT16 Count) { return WriteWorkingCopy(Index, Words({Count})); }

EFI_STATUS ShowSuccess(PostManagerProtocol *Post, const CHAR16 *Text) {
  UINT8 result = 0;
  return Post->PostMessageBox(const_cast<CHAR16 *>(u"SUCCESS"), const_cast<CHAR16 *>(Text), kOkBox, &result);
}

// Deletes the option's variable, then moves its record out of List into Deleted. A variable
// that stays (its delete failed) keeps its record: the option would come back at the next boot.
EFI_STATUS RemoveRecord(std::vector<BootOptionRecord> *List, std::vector<BootOptionRecord> *Deleted, UINT16 Number,
                        const CHAR16 *Prefix) {
  auto it = std::find_if(List->begin(), List->end(), [&](const BootOptionRecord &r) { return r.OptionNumber == Number; });
  if (it == List->end()) return EFI_NOT_FOUND;
  const std::u16string name = OptionVariableName(Prefix, Number);
  const EFI_STATUS status =
      gRT->SetVariable(const_cast<CHAR16 *>(name.c_str()), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), 0, 0, nullptr);
  // EFI_NOT_FOUND means the variable is already gone, which is the wanted end state, so the record
  // still moves.
  if (EFI_ERROR(status) && status != EFI_NOT_FOUND) return status;
  // The move must precede erase, which invalidates the iterator and any pointer to this record or
  // a later one, such as the caller's FindBootOption result.
  Deleted->push_back(std::move(*it));
  List->erase(it);
  return EFI_SUCCESS;
}

// The working order without Number, at most Limit entries.
BOOLEAN OrderWithout(UINT32 Index, UINT16 Number, UINTN Limit, std::vector<UINT16> *Out) {
  std::vector<UINT8> bytes;
  if (!ReadWorkingCopy(Index, &bytes)) return FALSE;
  Out->clear();
  // Stops before a trailing odd byte. With Number 1 and Limit 2, the bytes 03 00 01 00 02 00 give
  // entries 3, 1, 2 and leave {3, 2}; the dropped entry does not count toward Limit.
  for (UINTN i = 0; i + 1 < bytes.size() && Out->size() < Limit; i += 2) {
    const UINT16 entry = (UINT16)(bytes[i] | (bytes[i + 1] << 8));
    if (entry != Number) Out->push_back(entry);
  }
  return TRUE;
}

EFI_STATUS LocatePostManager(PostManagerProtocol **Post) {
  VOID *interface = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &interface);
  if (EFI_ERROR(status)) return status;
  if (interface == nullptr) return EFI_NOT_FOUND;
  *Post = static_cast<PostManagerProtocol *>(interface);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS DeleteBootOption(UINT16 Number) {
  PostManagerProtocol *post = nullptr;
  // Looked up before anything changes, so a missing message-box protocol ends the call with the
  // option intact.
  EFI_STATUS status = LocatePostManager(&post);
  if (EFI_ERROR(status)) return status;
  const BootOptionRecord *record = FindBootOption(Number);
  if (record == nullptr) return EFI_NOT_FOUND;
  // A legacy option reports success although nothing is deleted, and no message is shown.
  if (record->IsLegacy()) return EFI_SUCCESS;

  status = RemoveRecord(&gBootOptions.Boot, &gLegacy.DeletedBoot, Number, u"Boot");
  if (EFI_ERROR(status)) return status;
  std::vector<UINT16> order;
  // RemoveRecord has already shrunk the list, so its size is the number of options left and caps
  // the order. An unreadable order still ends in success: the variable and the record are already
  // gone.
  if (!OrderWithout(kCacheBootOrder, Number, gBootOptions.Boot.size(), &order)) return EFI_SUCCESS;
  MoveHiddenOptionsLast(OptionListKind::Boot, order.data(), order.size());
  status = WriteWorkingCopy(kCacheBootOrder, Words(order));
  if (EFI_ERROR(status)) return status;
  status = WriteCount(kCacheBootOptionCount, (UINT16)gBootOptions.Boot.size());
  if (EFI_ERROR(status)) return status;
  // Counted from the shortened list, and not the same as the option count: two EFI options and a
  // legacy one with four devices make 3 options but 6 menu entries.
  status = WriteCount(kCacheBootMenuCount, CountBootMenuEntries());
  if (EFI_ERROR(status)) return status;
  ShowSuccess(post, u"Boot Option Deleted Successfully");
  return EFI_SUCCESS;
}

EFI_STATUS DeleteDriverOption(UINT16 Number) {
  PostManagerProtocol *post = nullptr;
  EFI_STATUS status = LocatePostManager(&post);
  if (EFI_ERROR(status)) return status;
  // Unlike the boot path, an empty driver list counts as success; a number missing from a
  // non-empty list gives EFI_NOT_FOUND.
  if (gBootOptions.Driver.empty()) return EFI_SUCCESS;
  if (FindDriverOption(Number) == nullptr) return EFI_NOT_FOUND;

  status = RemoveRecord(&gBootOptions.Driver, &gLegacy.DeletedDriver, Number, u"Driver");
  if (EFI_ERROR(status)) return status;
  std::vector<UINT16> order;
  if (!OrderWithout(kCacheDriverOrder, Number, gBootOptions.Driver.size(), &order)) return EFI_SUCCESS;
  MoveHiddenOptionsLast(OptionListKind::Driver, order.data(), order.size());
  status = WriteWorkingCopy(kCacheDriverOrder, Words(order));
  if (EFI_ERROR(status)) return status;
  status = WriteCount(kCacheDriverOptionCount, (UINT16)gBootOptions.Driver.size());
  if (EFI_ERROR(status)) return status;
  ShowSuccess(post, u"Driver Deleted Successfully");
  return EFI_SUCCESS;
}

}  // namespace vexo
