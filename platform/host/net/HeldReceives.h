// Receive buffers the stand-in hands to the driver (UDP4 datagrams, MNP frames): each stays
// alive until the driver signals its recycle event, and the rest go with the child.
#pragma once

#include <uefi/Tables.h>

#include <list>
#include <vector>

namespace vexo::host {

template <class ReceiveData>
class HeldReceives {
 public:
  struct Entry {
    ReceiveData data{};
    std::vector<UINT8> bytes;
    EFI_EVENT recycle = nullptr;
    bool recycled = false;
  };

  explicit HeldReceives(EFI_BOOT_SERVICES *bs) : bs_(bs) {}
  ~HeldReceives() {
    for (Entry &entry : entries_) {
      bs_->CloseEvent(entry.recycle);
    }
  }
  HeldReceives(const HeldReceives &) = delete;
  HeldReceives &operator=(const HeldReceives &) = delete;

  // A new entry holding the bytes, with its recycle event made; nullptr when no event could be.
  Entry *Add(const UINT8 *bytes, size_t size) {
    Entry &entry = entries_.emplace_back();
    entry.bytes.assign(bytes, bytes + size);
    if (EFI_ERROR(bs_->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, &OnRecycle, &entry, &entry.recycle))) {
      entries_.pop_back();
      return nullptr;
    }
    return &entry;
  }

  // Frees what the driver gave back (never from inside the recycle notify itself).
  void FreeRecycled() {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->recycled) {
        bs_->CloseEvent(it->recycle);
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  static VOID EFIAPI OnRecycle(EFI_EVENT, VOID *context) { static_cast<Entry *>(context)->recycled = true; }

  EFI_BOOT_SERVICES *bs_;
  std::list<Entry> entries_;
};

}  // namespace vexo::host
