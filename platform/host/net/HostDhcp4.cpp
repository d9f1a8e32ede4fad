/*
 * Runs a DHCP client exchange behind the EFI DHCP4 protocol. Configure copies the options and
 * timeouts and moves to Init; Start opens the socket and sends DISCOVER. From then on Service
 * reads replies and watches the resend deadline, taking the state through Selecting and Requesting
 * to Bound, or back to Init on failure. Finish closes the socket, settles the state and signals
 * the completion event when the exchange runs to its end. The state decides which calls are
 * accepted, so Configure must come before Start and is refused during an exchange.
 */
#include "net/HostDhcp4.h"

#include "net/HostNetwork.h"
#include "net/HostNic.h"
#include "net/SocketBackend.h"

#include "Clock.h"
#include "StatusCodeLog.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vexo::host {
namespace {

constexpr UINT32 kDefaultTimeouts[] = {4, 8, 16};  // seconds before each step is sent again
constexpr UINT64 kNanosPerSecond = 1'000'000'000;
constexpr size_t kMaxReply = 1500;

// Copies the caller's timeouts, so its array need not outlive Configure. The result has at least
// one entry, which SendStep relies on when it indexes with attempt 0.
std::vector<UINT32> Timeouts(UINT32 count, const UINT32 *given) {
  if (count == 0 || given == nullptr) {
    return std::vector<UINT32>(std::begin(kDefaultTimeouts), std::end(kDefaultTimeouts));
  }
  return std::vector<UINT32>(given, given + count);
}

}  // namespace

// The protocol is the first member of Box, which lets From cast the interface pointer back to the
// Box and reach its owner.
HostDhcp4::HostDhcp4(HostNic &nic)
    : NetChild(nic), box_{{&HostDhcp4::GetModeData, &HostDhcp4::Configure, &HostDhcp4::Start,
                           &HostDhcp4::RenewRebind, &HostDhcp4::Release, &HostDhcp4::Stop, &HostDhcp4::Build,
                           &HostDhcp4::TransmitReceive, &HostDhcp4::Parse},
                          this} {}

// ---- protocol entry points --------------------------------------------------------------

EFI_STATUS EFIAPI HostDhcp4::GetModeData(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_MODE_DATA *Dhcp4ModeData) {
  if (This == nullptr || Dhcp4ModeData == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostDhcp4 &self = From(This);
  EFI_DHCP4_MODE_DATA &mode = *Dhcp4ModeData;
  mode = EFI_DHCP4_MODE_DATA{};
  mode.State = self.state_;
  mode.ConfigData = self.config_;
  std::memcpy(mode.ClientMacAddress.Addr, self.nic_.Options().mac, sizeof(self.nic_.Options().mac));
  // Lease fields stay zero in other states. ReplyPacket points into this object's own buffer, so
  // it holds only until Reset clears the lease or a later ACK replaces it.
  if (self.state_ == Dhcp4Bound) {
    mode.ClientAddress = self.lease_.yourAddress;
    mode.ServerAddress = self.lease_.serverId;
    mode.RouterAddress = self.lease_.router;
    mode.SubnetMask = self.lease_.subnetMask;
    mode.LeaseTime = self.lease_.leaseSeconds;
    mode.ReplyPacket = reinterpret_cast<EFI_DHCP4_PACKET *>(self.replyPacket_.data());
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostDhcp4::Configure(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_CONFIG_DATA *Dhcp4CfgData) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostDhcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  return self.DoConfigure(Dhcp4CfgData);
}

EFI_STATUS EFIAPI HostDhcp4::Start(EFI_DHCP4_PROTOCOL *This, EFI_EVENT CompletionEvent) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostDhcp4 &self = From(This);
  // The guard's scope ends before the wait below, so the polling loop runs without it.
  EFI_STATUS status;
  {
    NetTplGuard tpl(self.nic_.Network());
    status = self.DoStart(CompletionEvent);
  }
  if (EFI_ERROR(status) || CompletionEvent != nullptr) {
    return status;
  }
  // No event: Start itself waits for the end of the exchange, which its timeouts bound.
  HostNetwork &network = self.nic_.Network();
  // Finish takes the state out of the exchange on an ACK, a NAK or the last timeout, and that ends
  // the loop. The stall keeps an idle wait from spinning in real time.
  while (self.InExchange()) {
    if (network.Poll() == EFI_NOT_READY && network.GetPlatform().GetClock().Mode() == TimeMode::Real) {
      network.GetPlatform().GetClock().Stall(1000);
    }
  }
  return self.state_ == Dhcp4Bound ? EFI_SUCCESS : EFI_TIMEOUT;
}

EFI_STATUS EFIAPI HostDhcp4::RenewRebind(EFI_DHCP4_PROTOCOL *This, BOOLEAN RebindRequest, EFI_EVENT CompletionEvent) {
  return This == nullptr ? EFI_INVALID_PARAMETER : EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI HostDhcp4::Release(EFI_DHCP4_PROTOCOL *This) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostDhcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  if (self.state_ != Dhcp4Bound) {
    return EFI_ACCESS_DENIED;
  }
  self.Send(DhcpMessageType::Release);
  self.Reset();
  self.state_ = Dhcp4Init;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostDhcp4::Stop(EFI_DHCP4_PROTOCOL *This) {
  if (This == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HostDhcp4 &self = From(This);
  NetTplGuard tpl(self.nic_.Network());
  self.Reset();
  self.state_ = Dhcp4Stopped;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HostDhcp4::Build(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_PACKET *, UINT32, UINT8 *, UINT32,
                                   EFI_DHCP4_PACKET_OPTION *[], EFI_DHCP4_PACKET **) {
  return This == nullptr ? EFI_INVALID_PARAMETER : EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI HostDhcp4::TransmitReceive(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_TRANSMIT_RECEIVE_TOKEN *) {
  return This == nullptr ? EFI_INVALID_PARAMETER : EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI HostDhcp4::Parse(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_PACKET *, UINT32 *,
                                   EFI_DHCP4_PACKET_OPTION *[]) {
  return This == nullptr ? EFI_INVALID_PARAMETER : EFI_UNSUPPORTED;
}

// ---- calls ------------------------------------------------------------------------------

EFI_STATUS HostDhcp4::DoConfigure(const EFI_DHCP4_CONFIG_DATA *config) {
  // SendStep still reads the options and timeouts during an exchange, so they must not change
  // under it.
  if (InExchange()) {
    return EFI_ACCESS_DENIED;
  }
  if (config == nullptr) {
    Reset();
    config_ = EFI_DHCP4_CONFIG_DATA{};
    options_.clear();
    optionPointers_.clear();
    state_ = Dhcp4Stopped;
    return EFI_SUCCESS;
  }
  if (config->OptionCount != 0 && config->OptionList == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // The list is built aside, so a null entry returns an error with the previous configuration
  // untouched.
  std::vector<std::vector<UINT8>> options;
  for (UINT32 i = 0; i < config->OptionCount; ++i) {
    const EFI_DHCP4_PACKET_OPTION *option = config->OptionList[i];
    if (option == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    // Code, length and data in a row serve twice: as an EFI_DHCP4_PACKET_OPTION for GetModeData
    // and as the record appended to the outgoing message.
    std::vector<UINT8> bytes{option->OpCode, option->Length};
    bytes.insert(bytes.end(), option->Data, option->Data + option->Length);
    options.push_back(std::move(bytes));
  }
  options_ = std::move(options);
  optionPointers_.clear();
  // These pointers lead into the buffers of options_ and have to be rebuilt whenever that list is
  // replaced.
  for (std::vector<UINT8> &bytes : options_) {
    optionPointers_.push_back(reinterpret_cast<EFI_DHCP4_PACKET_OPTION *>(bytes.data()));
  }
  discoverTimeouts_ = Timeouts(config->DiscoverTryCount, config->DiscoverTimeout);
  requestTimeouts_ = Timeouts(config->RequestTryCount, config->RequestTimeout);
  config_ = *config;
  // The structure copy still carries the caller's arrays. The option list is redirected to our
  // copies and the timeout pointers are cleared, so GetModeData does not hand out arrays the
  // caller may have freed.
  config_.OptionList = optionPointers_.empty() ? nullptr : optionPointers_.data();
  config_.DiscoverTimeout = nullptr;
  config_.RequestTimeout = nullptr;
  state_ = Dhcp4Init;
  return EFI_SUCCESS;
}

EFI_STATUS HostDhcp4::DoStart(EFI_EVENT completion) {
  if (state_ == Dhcp4Stopped) {
    return EFI_NOT_STARTED;
  }
  if (state_ != Dhcp4Init) {
    return EFI_ALREADY_STARTED;
  }
  // The socket is held locally until opening has succeeded or proved unsupported; another error
  // leaves the state at Init.
  UniqueFd fd;
  EFI_STATUS status = nic_.Sockets().OpenBroadcastSocket(kDhcpClientPort, &fd, &broadcast_);
  if (EFI_ERROR(status) && status != EFI_UNSUPPORTED) {
    return status;
  }
  fd_ = std::move(fd);  // none when the NIC has no link to broadcast on: nothing is sent
  completion_ = completion;
  // The shift binds tighter than the XOR: the last MAC byte lands in the top 8 bits, so 0x12
  // contributes 0x12000000. Two NICs starting in the same microsecond thus get different ids if
  // that byte differs.
  xid_ = (UINT32)(nic_.Network().NowNanos() / 1000) ^ (UINT32)nic_.Options().mac[5] << 24 ^ 0x5645584F;
  offer_ = DhcpReply{};
  // The state and attempt must be set before SendStep, which picks the message and the timeout
  // from them.
  state_ = Dhcp4Selecting;
  attempt_ = 0;
  SendStep();
  nic_.Network().Wake();
  return EFI_SUCCESS;
}

void HostDhcp4::SendStep() {
  const bool selecting = state_ == Dhcp4Selecting;
  const std::vector<UINT32> &timeouts = selecting ? discoverTimeouts_ : requestTimeouts_;
  Send(selecting ? DhcpMessageType::Discover : DhcpMessageType::Request);
  // The deadline is set even when Send had no socket, so an exchange that sends nothing still
  // times out. With the defaults, sends fall due at 0, 4 and 12 s and the step fails at 28 s.
  resendAt_ = nic_.Network().NowNanos() + (UINT64)timeouts[attempt_] * kNanosPerSecond;
}

void HostDhcp4::Send(DhcpMessageType type) {
  if (!fd_.Valid()) {
    return;
  }
  DhcpRequest request;
  request.type = type;
  request.xid = xid_;
  std::memcpy(request.mac, nic_.Options().mac, sizeof(request.mac));
  if (type == DhcpMessageType::Request) {
    request.requestedAddress = offer_.yourAddress;
    request.serverId = offer_.serverId;
  }
  if (type == DhcpMessageType::Release) {
    request.clientAddress = lease_.yourAddress;
    request.serverId = lease_.serverId;
  } else {
    for (const std::vector<UINT8> &option : options_) {
      request.extraOptions.insert(request.extraOptions.end(), option.begin(), option.end());
    }
  }
  std::vector<UINT8> bytes = BuildDhcpRequest(request);
  if (SendDatagram(nic_.Sockets(), fd_.Get(), bytes.data(), bytes.size(), broadcast_) < 0) {
    nic_.Network().Log().Warn(std::string("net: DHCP message not sent: ") + std::strerror(errno));
  }
}

void HostDhcp4::AddPollFds(std::vector<pollfd> &fds) const {
  if (InExchange() && fd_.Valid()) {
    fds.push_back(pollfd{fd_.Get(), POLLIN, 0});
  }
}

bool HostDhcp4::Service() {
  if (!InExchange()) {
    return false;
  }
  bool progressed = false;
  UINT8 buffer[kMaxReply];
  // The order of the conditions matters: Finish closes the socket and leaves the exchange inside
  // the loop, so both are checked again before the next recv. With nothing waiting, recv returns
  // -1 and the loop ends.
  for (ssize_t n; fd_.Valid() && InExchange() && (n = ::recv(fd_.Get(), buffer, sizeof(buffer), MSG_DONTWAIT)) >= 0;) {
    progressed = true;
    DhcpReply reply;
    if (!ParseDhcpReply(std::span<const UINT8>(buffer, (size_t)n), &reply) || reply.xid != xid_ ||
        std::memcmp(reply.mac, nic_.Options().mac, sizeof(reply.mac)) != 0) {
      continue;  // not an answer to this exchange
    }
    // Only the first OFFER is taken, since the state is then Requesting and later offers match no
    // branch. The attempt count restarts, giving REQUEST its own full set of timeouts.
    if (state_ == Dhcp4Selecting && reply.type == DhcpMessageType::Offer) {
      offer_ = reply;
      state_ = Dhcp4Requesting;
      attempt_ = 0;
      SendStep();
    } else if (state_ == Dhcp4Requesting && reply.type == DhcpMessageType::Ack) {
      lease_ = reply;
      // The 8 bytes in front hold Size and Length. Size counts the whole buffer and Length the
      // message alone, so a 300-byte ACK gives 308 and 300.
      replyPacket_.assign(8 + (size_t)n, 0);
      auto *packet = reinterpret_cast<EFI_DHCP4_PACKET *>(replyPacket_.data());
      packet->Size = (UINT32)replyPacket_.size();
      packet->Length = (UINT32)n;
      std::memcpy(replyPacket_.data() + 8, buffer, (size_t)n);
      // The lease and packet are complete before this call, because the event it signals may lead
      // the driver straight to GetModeData.
      Finish(true);
    } else if (state_ == Dhcp4Requesting && reply.type == DhcpMessageType::Nak) {
      Finish(false);
    }
  }
  // The deadline is checked after the socket is drained, so a reply already waiting wins over a
  // resend.
  if (InExchange() && nic_.Network().NowNanos() >= resendAt_) {
    const size_t tries = state_ == Dhcp4Selecting ? discoverTimeouts_.size() : requestTimeouts_.size();
    if (++attempt_ < tries) {
      SendStep();
    } else {
      Finish(false);
    }
    progressed = true;
  }
  return progressed;
}

void HostDhcp4::Finish(bool bound) {
  fd_.Reset();
  state_ = bound ? Dhcp4Bound : Dhcp4Init;
  // The member is cleared and the new state set before signalling. A notify function that calls
  // Start again after a failure then finds Init, and its new event is not overwritten here.
  EFI_EVENT completion = completion_;
  completion_ = nullptr;
  if (completion != nullptr) {
    nic_.Network().BootServices()->SignalEvent(completion);
  }
}

// Drops the socket, the waiter and the lease but keeps the configuration; the caller sets the
// state that follows.
void HostDhcp4::Reset() {
  fd_.Reset();
  completion_ = nullptr;
  lease_ = DhcpReply{};
  replyPacket_.clear();
}

// DestroyChild: the exchange stops without a RELEASE; a waiter's event is signalled.
void HostDhcp4::Abort() {
  // Finish has to run before Reset, which clears the completion event without signalling it.
  if (InExchange()) {
    Finish(false);
  }
  Reset();
  state_ = Dhcp4Stopped;
}

}  // namespace vexo::host
