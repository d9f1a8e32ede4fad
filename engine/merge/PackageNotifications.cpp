/*
 * Collects the HII database's notifications about forms packages and later turns them into changes
 * of the dynamic pages. QueuePackageNotification runs as the notify routine and only appends a
 * node to gPackageNotifications and sets Pending. ReplayPackageNotifications prunes that queue,
 * then takes nodes from the front and hands each to Process. A REMOVE leaves gMerge.ReparseMode
 * on, so state passes from one node to the next and even from one replay to the next; an ADD, or
 * the next NEW or REMOVE, ends it.
 */
#include "engine/merge/PackageNotifications.h"

#include <algorithm>

#include "engine/core/EngineGlobals.h"
#include "engine/forms/FormsState.h"
#include "engine/merge/DynamicPages.h"
#include "engine/merge/HiiMerge.h"
#include "engine/merge/MergeState.h"

namespace vexo {

PackageNotificationState gPackageNotifications;

VOID ResetPackageNotificationState() { gPackageNotifications = PackageNotificationState{}; }

namespace {

using Node = PackageNotificationNode;
using Iter = std::list<Node>::iterator;

constexpr PackageNotifyType kNotifyKinds[kPackageNotifyKinds] = {PackageNotifyType::New, PackageNotifyType::Remove,
                                                                 PackageNotifyType::Add};
// Bound on the nodes one replay processes; notifications queued meanwhile wait for the next.
constexpr UINTN kMaxReplayNodes = 4096;

bool IsKnownList(UINT64 Handle) { return FindRecordIndex(Handle) >= 0; }

// Keeps one REMOVE and one ADD per package list: later duplicates go.
VOID DropDuplicates(std::list<Node> &Queue) {
  // NEW nodes are never compared, so they all stay. Erasing j leaves i valid, because a std::list
  // erase invalidates only the erased node's iterator.
  for (Iter i = Queue.begin(); i != Queue.end(); ++i) {
    if (i->Type == PackageNotifyType::New) continue;
    for (Iter j = std::next(i); j != Queue.end();) {
      j = (j->Handle == i->Handle && j->Type == i->Type) ? Queue.erase(j) : std::next(j);
    }
  }
}

// Removes the nodes of Handle other than Keep; returns the iterator after Keep.
Iter EraseOthers(std::list<Node> &Queue, Iter Keep, UINT64 Handle) {
  for (Iter j = Queue.begin(); j != Queue.end();) {
    j = (j != Keep && j->Handle == Handle) ? Queue.erase(j) : std::next(j);
  }
  return std::next(Keep);
}

// Drops the nodes whose work cancels out or is covered by another node, before Process sees them.
// The walk restarts at the front whenever an erase may have taken the current node; each restart
// follows the loss of at least one node, so it ends.
VOID Prune(std::list<Node> &Queue) {
  DropDuplicates(Queue);
  for (Iter i = Queue.begin(); i != Queue.end();) {
    if (i->Type == PackageNotifyType::New) {
      ++i;
      continue;
    }
    // Copied, because the erasures below can destroy the node that i points to while their
    // predicates still compare the handle.
    const UINT64 handle = i->Handle;
    if (!IsKnownList(handle)) {
      // A list announced and removed again within one pass leaves nothing behind.
      if (i->Type == PackageNotifyType::Remove) {
        std::erase_if(Queue, [&](const Node &n) { return n.Handle == handle; });
        i = Queue.begin();
      } else {
        i = Queue.erase(i);
      }
      continue;
    }
    if (i->Type == PackageNotifyType::Remove) {
      // With a later NEW of the same handle, every node of that handle goes; otherwise the REMOVE
      // stays and the list's other nodes go.
      const bool renewed = std::any_of(std::next(i), Queue.end(), [&](const Node &n) {
        return n.Handle == handle && n.Type == PackageNotifyType::New;
      });
      if (renewed) {
        std::erase_if(Queue, [&](const Node &n) { return n.Handle == handle; });
        i = Queue.begin();
      } else {
        i = EraseOthers(Queue, i, handle);
      }
      continue;
    }
    // Prune runs before Process, so a mode found on here dates from before this replay. The ADD is
    // kept, and other nodes of the list removed back then are dropped.
    if (gMerge.ReparseMode) {
      const UINT64 removed = gMerge.RemovedPackageList;
      for (Iter j = Queue.begin(); j != Queue.end();) {
        j = (j != i && j->Handle == removed) ? Queue.erase(j) : std::next(j);
      }
      ++i;
      continue;
    }
    // An ADD jumps to its list's later REMOVE, which then erases it. For a known list 5, the queue
    // ADD(5), REMOVE(5) becomes REMOVE(5).
    Iter next = std::find_if(std::next(i), Queue.end(), [&](const Node &n) {
      return n.Handle == handle && n.Type == PackageNotifyType::Remove;
    });
    i = next == Queue.end() ? std::next(i) : next;
  }
}

// DropDeadPages runs while the mode and the removed handle are still set; both are then cleared
// together.
VOID LeaveReparseMode() {
  DropDeadPages();
  gMerge.ReparseMode = false;
  gMerge.RemovedPackageList = 0;
}

// Prefers the copy taken at notification time and asks FindFormPackage only when that copy is
// empty. With neither, no page is added or re-parsed, but the mode still ends, as on every path
// here.
VOID ProcessAdd(Node &N) {
  const INTN index = FindRecordIndex(N.Handle);
  if (N.FormPackage.empty() && !FindFormPackage(N.Handle, &N.FormPackage)) {
    LeaveReparseMode();
    return;
  }
  if (index < 0) {
    AddDynamicPages(N.Handle, std::move(N.FormPackage));
  } else {
    ReparseChangedPackageList((UINTN)index, std::move(N.FormPackage));
  }
  LeaveReparseMode();
}

// A NEW or REMOVE first closes the mode an earlier REMOVE opened. For REMOVE(5), REMOVE(7), the
// dead pages are dropped before RemovedPackageList changes from 5 to 7.
VOID Process(Node &N) {
  if (N.Type != PackageNotifyType::Add && gMerge.ReparseMode) LeaveReparseMode();
  switch (N.Type) {
    case PackageNotifyType::New:
      AddDynamicPages(N.Handle, std::move(N.FormPackage));
      break;
    case PackageNotifyType::Remove:
      RemoveDynamicPages(N.Handle);
      gMerge.ReparseMode = true;
      gMerge.RemovedPackageList = N.Handle;
      break;
    case PackageNotifyType::Add:
      ProcessAdd(N);
      break;
  }
}

}  // namespace

EFI_STATUS RegisterPackageNotifications() {
  EFI_HII_DATABASE_PROTOCOL *db = gStartup.HiiDatabase;
  if (db == nullptr) return EFI_NOT_FOUND;
  for (UINTN k = 0; k < kPackageNotifyKinds; ++k) {
    // A filled slot is already registered, so a call after a failure retries just the missing
    // kinds. Registrations made before the failure stay.
    if (gMerge.NotifyHandles[k] != nullptr) continue;
    const EFI_STATUS status = db->RegisterPackageNotify(db, EFI_HII_PACKAGE_FORMS, nullptr, QueuePackageNotification,
                                                        (EFI_HII_DATABASE_NOTIFY_TYPE)kNotifyKinds[k],
                                                        &gMerge.NotifyHandles[k]);
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

VOID UnregisterPackageNotifications() {
  EFI_HII_DATABASE_PROTOCOL *db = gStartup.HiiDatabase;
  for (EFI_HANDLE &handle : gMerge.NotifyHandles) {
    if (handle != nullptr && db != nullptr) db->UnregisterPackageNotify(db, handle);
    handle = nullptr;
  }
}

// Copies the package bytes so that the replay does not depend on the caller's buffer. A package
// shorter than its own header leaves the copy empty, which ProcessAdd makes up for with a lookup.
EFI_STATUS EFIAPI QueuePackageNotification(UINT8 PackageType, CONST EFI_GUID *, CONST EFI_HII_PACKAGE_HEADER *Package,
                                           EFI_HII_HANDLE Handle, EFI_HII_DATABASE_NOTIFY_TYPE NotifyType) {
  Node node;
  node.Handle = (UINT64)(UINTN)Handle;
  node.Type = (PackageNotifyType)NotifyType;
  if (node.Type != PackageNotifyType::New && node.Type != PackageNotifyType::Remove &&
      node.Type != PackageNotifyType::Add) {
    return EFI_SUCCESS;
  }
  if (node.Type != PackageNotifyType::Remove && Package != nullptr && PackageType == EFI_HII_PACKAGE_FORMS) {
    const UINT32 length = HiiPackageLength(Package);
    if (length >= sizeof(EFI_HII_PACKAGE_HEADER)) {
      const UINT8 *bytes = reinterpret_cast<const UINT8 *>(Package);
      node.FormPackage.assign(bytes, bytes + length);
    }
  }
  gPackageNotifications.Queue.push_back(std::move(node));
  gPackageNotifications.Pending = true;
  return EFI_SUCCESS;
}

VOID ReplayPackageNotifications() {
  PackageNotificationState &state = gPackageNotifications;
  if (!state.Pending) return;
  // Without run-time tables the queued nodes are discarded, not kept for later.
  if (gMerge.RunTimeTables) {
    Prune(state.Queue);
    for (UINTN n = 0; n < kMaxReplayNodes && !state.Queue.empty(); ++n) {
      // The node leaves the queue before Process runs, so notifications queued during the call
      // can't disturb it.
      Node node = std::move(state.Queue.front());
      state.Queue.pop_front();
      Process(node);
    }
  } else {
    state.Queue.clear();
  }
  // Nodes beyond the bound keep Pending set: of 5000 nodes left after pruning, 4096 are handled
  // now and 904 by the next replay, if no more arrive.
  state.Pending = !state.Queue.empty();
}

VOID ReleasePackageNotifications() {
  gPackageNotifications.Queue.clear();
  gPackageNotifications.Pending = false;
}

}  // namespace vexo
