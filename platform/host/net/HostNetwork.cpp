/*
 * Keeps the list of network children and gives them service passes, either from a driver's Poll or
 * from a periodic timer. NICs are installed through AddNic; children enter and leave children_
 * through Register and Unregister. A pass calls Service on the children, and if nothing moved it
 * may wait on their sockets through the pacer and try once more. UpdatePump then arms the timer
 * while some child has work outstanding and cancels it when none has.
 */
#include "net/HostNetwork.h"

#include "net/HostNic.h"
#include "net/NetChild.h"

#include "Clock.h"
#include "EventManager.h"
#include "StatusCodeLog.h"

#include <algorithm>

namespace vexo::host {

// The members initialise in declaration order, so raised_ can rely on old_. A caller already at
// TPL_CALLBACK or above is left alone, and the destructor then restores nothing.
NetTplGuard::NetTplGuard(HostNetwork &network)
    : events_(network.GetPlatform().Events()), old_(events_.CurrentTpl()), raised_(old_ < TPL_CALLBACK) {
  if (raised_) {
    events_.RaiseTpl(TPL_CALLBACK);
  }
}

NetTplGuard::~NetTplGuard() {
  if (raised_) {
    events_.RestoreTpl(old_);
  }
}

HostNetwork::HostNetwork(Platform &platform, const NetworkOptions &options)
    : platform_(platform), options_(options), map_(platform.StatusCodes()),
      loopback_(map_, platform.StatusCodes()), pacer_(platform.GetClock(), options.paceFactor) {
  EFI_STATUS status = BootServices()->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK,
                                                  &HostNetwork::OnPumpTimer, this, &pumpTimer_);
  if (EFI_ERROR(status)) {
    Log().Warn("net: no pump timer; tokens complete only from Poll");
    // A null timer makes UpdatePump return before SetTimer and the destructor skip CloseEvent.
    pumpTimer_ = nullptr;
  }
}

// Children go before the timer: their destructors close sockets and receive buffers.
HostNetwork::~HostNetwork() {
  nics_.clear();
  if (pumpTimer_ != nullptr) {
    BootServices()->CloseEvent(pumpTimer_);
  }
}

StatusCodeLog &HostNetwork::Log() { return platform_.StatusCodes(); }

EFI_STATUS HostNetwork::AddNic(const NicOptions &options, EFI_HANDLE *handle) {
  const bool framesOk = options.frames == FrameBackendKind::None ||
                        (options.frames == FrameBackendKind::Wire && options.wire != nullptr) ||
                        (options.frames == FrameBackendKind::Packet && options.ns != nullptr);
  const bool socketsOk = options.sockets == SocketBackendKind::Loopback || options.ns != nullptr;
  if (!socketsOk || !framesOk) {
    Log().Warn("net: NIC backend not available (a wire NIC needs its wire, a namespace or packet NIC its "
               "namespace)");
    return EFI_UNSUPPORTED;
  }
  // The index becomes the PCI function number in the device path. A NIC whose Install fails is not
  // added, so the next one gets the same index.
  auto nic = std::make_unique<HostNic>(*this, options, (UINT32)nics_.size());
  EFI_STATUS status = nic->Install();
  if (EFI_ERROR(status)) {
    return status;
  }
  if (handle != nullptr) {
    *handle = nic->Handle();
  }
  nics_.push_back(std::move(nic));
  return EFI_SUCCESS;
}

UINT64 HostNetwork::NowNanos() const { return platform_.GetClock().NowNanos(); }

UINT64 HostNetwork::TokenDeadline() const { return NowNanos() + options_.tokenLimitMicros * 1000; }

void HostNetwork::Register(NetChild *child) { children_.push_back(child); }

void HostNetwork::Unregister(NetChild *child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

bool HostNetwork::ServiceAll() {
  bool progressed = false;
  for (size_t i = 0; i < children_.size(); ++i) {
    // Service stands first so that an earlier child's progress cannot short-circuit it away.
    progressed = children_[i]->Service() || progressed;
  }
  return progressed;
}

bool HostNetwork::AnyOutstanding() const {
  return std::any_of(children_.begin(), children_.end(), [](const NetChild *c) { return c->Outstanding(); });
}

std::vector<pollfd> HostNetwork::PollFds() const {
  std::vector<pollfd> fds;
  for (const NetChild *child : children_) {
    child->AddPollFds(fds);
  }
  return fds;
}

void HostNetwork::Wake() { UpdatePump(); }

void HostNetwork::UpdatePump() {
  pacer_.Track(!PollFds().empty());
  const bool outstanding = AnyOutstanding();
  // The timer is touched only when the outstanding state flips, because setting it again on each
  // pass would restart its period.
  if (pumpTimer_ == nullptr || outstanding == pumpArmed_) {
    return;
  }
  pumpArmed_ = outstanding;
  // SetTimer counts in units of 100 ns, so a 1 ms tick is 1,000,000 / 100 = 10,000 units.
  BootServices()->SetTimer(pumpTimer_, outstanding ? TimerPeriodic : TimerCancel,
                           outstanding ? EventManager::kTimerTickNanos / 100 : 0);
}

EFI_STATUS HostNetwork::Poll() {
  NetTplGuard tpl(*this);
  std::vector<pollfd> fds = PollFds();
  pacer_.Track(!fds.empty());
  bool progressed = ServiceAll();
  if (!progressed && platform_.GetClock().Mode() == TimeMode::Virtual) {
    // The first pass may have opened or closed sockets, so the descriptors are collected again
    // before the wait.
    fds = PollFds();
    if (!fds.empty() && pacer_.Hold(NowNanos() + kIdlePollNanos, fds)) {
      progressed = ServiceAll();
    }
    if (!progressed) {
      // Virtual time moves only after both chances to progress have failed.
      platform_.GetClock().AdvanceNanos(kIdlePollNanos);
    }
  }
  UpdatePump();
  return progressed ? EFI_SUCCESS : EFI_NOT_READY;
}

// Runs at TPL_CALLBACK whenever the clock passes a tick with an exchange outstanding.
void HostNetwork::Pump() {
  std::vector<pollfd> fds = PollFds();
  pacer_.Track(!fds.empty());
  if (!ServiceAll()) {
    fds = PollFds();
    // Unlike Poll, this holds at the current time and adds no step, since the clock has already
    // moved.
    if (!fds.empty() && pacer_.Hold(NowNanos(), fds)) {
      ServiceAll();
    }
  }
  UpdatePump();
}

VOID EFIAPI HostNetwork::OnPumpTimer(EFI_EVENT Event, VOID *Context) { static_cast<HostNetwork *>(Context)->Pump(); }

HostNetwork &AttachHostNetwork(Platform &platform, const NetworkOptions &options) {
  if (HostNetwork *existing = platform.Find<HostNetwork>()) {
    return *existing;
  }
  return platform.Attach(std::make_unique<HostNetwork>(platform, options));
}

}  // namespace vexo::host
