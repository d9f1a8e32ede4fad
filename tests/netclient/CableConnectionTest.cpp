// Cable_Init against a scriptable DHCP4 double (already bound, bound later, another end state,
// never done, no router, a clock that stands still) and the records and child it leaves.
#include "NetClientWorld.h"

#include "EventManager.h"
#include "update/net/NetCableProtocol.h"

#include <uefi/Dhcp4.h>
#include <uefi/ServiceBinding.h>

namespace vexo::test {
namespace {

// What the double's DHCP does once started: after `after` microseconds of clock time (0:
// never) it enters `end` and signals the completion event.
struct DhcpScript {
  // The state a new child reports; Dhcp4Bound here plays a NIC that got its lease earlier.
  EFI_DHCP4_STATE initial = Dhcp4Stopped;
  EFI_DHCP4_STATE end = Dhcp4Bound;
  // Start multiplies this by 10 for SetTimer's 100 ns units, so the default of 3,000,000 becomes
  // 30,000,000 units, or 3 s.
  UINT64 after = 3'000'000;
  EFI_IPv4_ADDRESS router = host::Ipv4(10, 77, 0, 1);
};

// One object plays both the service binding and its single child. CreateChild sets the scripted
// initial state, Configure moves to Init, Start moves to Selecting and arms a timer, and Finish
// enters the end state. The state is shared, so only one child can be live at a time.
class DhcpDouble {
 public:
  DhcpDouble(EFI_BOOT_SERVICES *bs, const DhcpScript &script) : script_(script), bs_(bs) {
    // The boxes point back at this object, so it must stay at one address; the fixture holds it by
    // unique_ptr.
    binding_.self = this;
    binding_.protocol = {CreateChild, DestroyChild};
    child_.self = this;
    // Only the first three functions are filled in. Code under test that called another one, such
    // as Stop, would jump through a null pointer.
    child_.protocol = {GetModeData, Configure, Start, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  }
  EFI_SERVICE_BINDING_PROTOCOL *Binding() { return &binding_.protocol; }

  DhcpScript script_;
  EFI_DHCP4_STATE state_ = Dhcp4Stopped;
  int liveChildren = 0;
  int configures = 0;
  std::vector<UINT8> requested;  // the option list of the last Configure

 private:
  // The protocol has to be the first member: the callbacks get a pointer to it and cast that to
  // the box to reach self.
  struct BindingBox {
    EFI_SERVICE_BINDING_PROTOCOL protocol;
    DhcpDouble *self;
  };
  struct ChildBox {
    EFI_DHCP4_PROTOCOL protocol;
    DhcpDouble *self;
  };
  static DhcpDouble &Of(EFI_SERVICE_BINDING_PROTOCOL *This) { return *reinterpret_cast<BindingBox *>(This)->self; }
  static DhcpDouble &Of(EFI_DHCP4_PROTOCOL *This) { return *reinterpret_cast<ChildBox *>(This)->self; }

  static EFI_STATUS EFIAPI CreateChild(EFI_SERVICE_BINDING_PROTOCOL *This, EFI_HANDLE *Child) {
    DhcpDouble &d = Of(This);
    EFI_GUID guid = EFI_DHCP4_PROTOCOL_GUID;
    EFI_STATUS status = d.bs_->InstallProtocolInterface(Child, &guid, EFI_NATIVE_INTERFACE, &d.child_.protocol);
    // The count and the state change only when the install succeeded, so a liveChildren of 0 later
    // means every created child was removed.
    if (!EFI_ERROR(status)) ++d.liveChildren, d.state_ = d.script_.initial;
    return status;
  }
  static EFI_STATUS EFIAPI DestroyChild(EFI_SERVICE_BINDING_PROTOCOL *This, EFI_HANDLE Child) {
    DhcpDouble &d = Of(This);
    EFI_GUID guid = EFI_DHCP4_PROTOCOL_GUID;
    EFI_STATUS status = d.bs_->UninstallProtocolInterface(Child, &guid, &d.child_.protocol);
    if (!EFI_ERROR(status)) --d.liveChildren;
    // Closing a timer that is still pending keeps Finish from signalling a completion event the
    // caller has closed by then.
    if (d.timer_ != nullptr) d.bs_->CloseEvent(d.timer_), d.timer_ = nullptr;
    return status;
  }
  static EFI_STATUS EFIAPI GetModeData(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_MODE_DATA *Mode) {
    DhcpDouble &d = Of(This);
    *Mode = {};
    Mode->State = d.state_;
    // Addresses are reported only in the Bound state; in the others they stay zero from the reset
    // above.
    if (d.state_ == Dhcp4Bound) {
      Mode->ClientAddress = host::Ipv4(10, 77, 0, 120);
      Mode->SubnetMask = host::Ipv4(255, 255, 255, 0);
      Mode->RouterAddress = d.script_.router;
    }
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Configure(EFI_DHCP4_PROTOCOL *This, EFI_DHCP4_CONFIG_DATA *Config) {
    DhcpDouble &d = Of(This);
    ++d.configures;
    d.requested.clear();
    for (UINT32 i = 0; i < Config->OptionCount; ++i) {
      const EFI_DHCP4_PACKET_OPTION *o = Config->OptionList[i];
      // Each option is flattened to its code followed by its data, without the length byte. A
      // parameter request list (55) for mask, router and name server is therefore recorded as 55,
      // 1, 3, 6.
      d.requested.push_back(o->OpCode);
      d.requested.insert(d.requested.end(), o->Data, o->Data + o->Length);
    }
    d.state_ = Dhcp4Init;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Start(EFI_DHCP4_PROTOCOL *This, EFI_EVENT Completion) {
    DhcpDouble &d = Of(This);
    d.completion_ = Completion;
    d.state_ = Dhcp4Selecting;
    // Start still succeeds here, but no timer exists, so the state stays Selecting and the caller
    // has to end its own wait.
    if (d.script_.after == 0) return EFI_SUCCESS;
    EFI_STATUS status = d.bs_->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Finish, &d, &d.timer_);
    if (EFI_ERROR(status)) return status;
    return d.bs_->SetTimer(d.timer_, TimerRelative, d.script_.after * 10);
  }
  static VOID EFIAPI Finish(EFI_EVENT, VOID *Context) {
    auto &d = *static_cast<DhcpDouble *>(Context);
    // The state is set before the signal, so whoever wakes on the event already reads the final
    // state.
    d.state_ = d.script_.end;
    d.bs_->SignalEvent(d.completion_);
  }

  EFI_BOOT_SERVICES *bs_;
  BindingBox binding_;
  ChildBox child_;
  EFI_EVENT completion_ = nullptr;
  EFI_EVENT timer_ = nullptr;
};

// A clock whose second never moves.
EFI_STATUS EFIAPI FrozenTime(EFI_TIME *Time, EFI_TIME_CAPABILITIES *) {
  *Time = {};
  // A valid date is filled in, while the seconds stay 0 on every call, so a wait that counts
  // seconds by GetTime sees no progress.
  Time->Year = 2026;
  Time->Month = 1;
  Time->Day = 1;
  return EFI_SUCCESS;
}

class CableConnectionTest : public NetClientWorld {
 protected:
  // The event count and start time are taken last, just before the call, so later checks measure
  // what Start itself used or left behind. The double stays in double_ for its counters to be
  // read.
  EFI_STATUS Run(const DhcpScript &script, NetIpConfig *config) {
    double_ = std::make_unique<DhcpDouble>(bs(), script);
    EFI_HANDLE device = InstallFakeProtocol(EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID, double_->Binding());
    cable_ = MakeNetCableProtocol();
    cable_.ImageHandle = Agent();
    events_ = platform().Events().EventCount();
    start_ = platform().GetClock().NowNanos();
    return cable_.Start(&cable_, device, config);
  }
  UINT64 Waited() { return platform().GetClock().NowNanos() - start_; }

  std::unique_ptr<DhcpDouble> double_;
  NetCableProtocol cable_{};
  size_t events_ = 0;
  UINT64 start_ = 0;
};

// Distinct non-zero values make a stray write to the record visible, even one that only clears a
// field.
const NetIpConfig kUntouched{host::Ipv4(1, 2, 3, 4), host::Ipv4(5, 6, 7, 8), 9, nullptr};

TEST_F(CableConnectionTest, ALeaseFillsTheRecordWithOneDefaultRoute) {
  struct Case {
    const char *what;
    DhcpScript script;
    bool configured;
  };
  const Case cases[] = {
      {"bound after 3 s", DhcpScript{}, true},
      {"already bound", DhcpScript{Dhcp4Bound}, false},
      {"a lease without a router", DhcpScript{Dhcp4Stopped, Dhcp4Bound, 1'000'000, {}}, true},
  };
  for (const Case &c : cases) {
    NetIpConfig config = kUntouched;
    ASSERT_EQ(Run(c.script, &config), EFI_SUCCESS) << c.what;
    EXPECT_TRUE(host::SameIpv4(config.ClientAddress, host::Ipv4(10, 77, 0, 120))) << c.what;
    EXPECT_TRUE(host::SameIpv4(config.SubnetMask, host::Ipv4(255, 255, 255, 0))) << c.what;
    ASSERT_EQ(config.RouteTableSize, 1u) << c.what;
    ASSERT_NE(config.RouteTable, nullptr);
    EXPECT_TRUE(host::IsZeroIpv4(config.RouteTable[0].SubnetAddress));
    EXPECT_TRUE(host::IsZeroIpv4(config.RouteTable[0].SubnetMask));
    // Without a router the default route is still made, with a zero gateway.
    EXPECT_TRUE(host::SameIpv4(config.RouteTable[0].GatewayAddress, c.script.router)) << c.what;
    // An existing lease is used as it is: configuring the child again would reset its state to
    // Init.
    EXPECT_EQ(double_->configures, c.configured ? 1 : 0) << c.what;
    if (c.configured) {
      EXPECT_EQ(double_->requested, (std::vector<UINT8>{55, 1, 3, 6})) << c.what;
    } else {
      EXPECT_TRUE(Logged("Cable_Init DHCP already complete!"));
    }
    EXPECT_EQ(double_->liveChildren, 0) << c.what << ": the child is destroyed";
    EXPECT_EQ(platform().Events().EventCount(), events_) << c.what << ": the completion event is closed";
    // The route table is a pool block that the caller owns after a successful Start.
    bs()->FreePool(config.RouteTable);
  }
  EXPECT_TRUE(Logged("Cable_Init start success:"));
  EXPECT_TRUE(Logged("    10.77.0.120"));
}

TEST_F(CableConnectionTest, WithoutABoundLeaseTheRecordIsUntouched) {
  struct Case {
    const char *what;
    DhcpScript script;
    EFI_STATUS expected;
    // The bounds are in virtual time. The Init case ends at 2 s with 0.6 s of slack, whereas the
    // frozen clock allows no slack: both bounds are 11 s, so the wait must have an end that does
    // not depend on GetTime.
    UINT64 minWait, maxWait;  // nanoseconds of clock time
    bool frozenClock;
  };
  const Case cases[] = {
      {"ends in Init", DhcpScript{Dhcp4Stopped, Dhcp4Init, 2'000'000}, EFI_NO_MAPPING, 2'000'000'000, 2'600'000'000,
       false},
      {"never completes", DhcpScript{Dhcp4Stopped, Dhcp4Bound, 0}, EFI_TIMEOUT, 10'000'000'000, 11'600'000'000, false},
      {"never completes, clock standing still", DhcpScript{Dhcp4Stopped, Dhcp4Bound, 0}, EFI_TIMEOUT,
       11'000'000'000, 11'000'000'000, true},
  };
  for (const Case &c : cases) {
    // A copy of the table lets one function be replaced without touching the platform's own
    // services.
    EFI_RUNTIME_SERVICES frozen = *rt();
    frozen.GetTime = FrozenTime;
    gRT = c.frozenClock ? &frozen : rt();
    NetIpConfig config = kUntouched;
    EXPECT_EQ(Run(c.script, &config), c.expected) << c.what;
    EXPECT_GE(Waited(), c.minWait) << c.what;
    EXPECT_LE(Waited(), c.maxWait) << c.what;
    // The whole record is compared, including the null RouteTable, so a failed Start leaves
    // nothing to free.
    EXPECT_EQ(std::memcmp(&config, &kUntouched, sizeof(config)), 0) << c.what;
    EXPECT_EQ(double_->liveChildren, 0) << c.what;
    EXPECT_EQ(platform().Events().EventCount(), events_) << c.what;
  }
  // The last case leaves gRT pointing at a loop local that no longer exists, so it is restored
  // before anything else uses it.
  gRT = rt();
  EXPECT_TRUE(Logged("Cable_Init timeout fail -EFI_TIMEOUT!"));
}

TEST_F(CableConnectionTest, MissingArgumentsAndADeviceWithoutDhcpAreRefused) {
  NetCableProtocol cable = MakeNetCableProtocol();
  cable.ImageHandle = Agent();
  NetIpConfig config = kUntouched;
  EXPECT_EQ(cable.Start(&cable, nullptr, &config), EFI_INVALID_PARAMETER);
  EXPECT_EQ(cable.Start(&cable, Nic(0), nullptr), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(Logged("Cable_Init invalid parameters!"));
  // The agent handle is valid but carries no DHCP service binding, so the failure comes from
  // creating the child and not from the argument check.
  EXPECT_EQ(cable.Start(&cable, Agent(), &config), EFI_UNSUPPORTED);
  EXPECT_TRUE(Logged("Cable_Init create service child fail -EFI_UNSUPPORTED!"));
  // Stop reports success even though no Start on this protocol succeeded.
  EXPECT_EQ(cable.Stop(&cable), EFI_SUCCESS);
}

}  // namespace
}  // namespace vexo::test
