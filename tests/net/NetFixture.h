// A Platform with the host network and two NICs (the second one is where the real-peer tests
// go), an agent handle to open children BY_DRIVER as a driver does, and the flag-setting token
// events that the network client uses.
#pragma once

#include "PlatformFixture.h"

#include "net/HostNetwork.h"
#include "net/HostNic.h"

#include <uefi/Ip4Config.h>
#include <uefi/ServiceBinding.h>
#include <uefi/Tcp4.h>
#include <uefi/Udp4.h>

#include <vector>

namespace vexo::test {

class NetFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    network_ = &host::AttachHostNetwork(platform(), NetworkOptions());
    for (int i = 0; i < 2; ++i) {
      host::NicOptions nic;
      nic.mac[5] = (UINT8)(0x10 + i);
      nic.stationAddress = host::Ipv4(192, 0, 2, (UINT8)(10 + i));
      nic.subnetMask = host::Ipv4(255, 255, 255, 0);
      nic.gateway = host::Ipv4(192, 0, 2, 1);
      CustomizeNic(i, nic);
      EFI_HANDLE handle = nullptr;
      ASSERT_EQ(network_->AddNic(nic, &handle), EFI_SUCCESS);
      nics_.push_back(handle);
    }
    static UINT8 agentMarker;
    agent_ = InstallFakeProtocol(kAgentGuid, &agentMarker);
  }

  void TearDown() override {
    for (EFI_EVENT event : events_) {
      bs()->CloseEvent(event);
    }
    PlatformFixture::TearDown();
  }

  virtual host::NetworkOptions NetworkOptions() { return {}; }
  virtual void CustomizeNic(int index, host::NicOptions &nic) {}

  host::HostNetwork &network() { return *network_; }
  EFI_HANDLE Nic(int index) const { return nics_[index]; }
  EFI_HANDLE Agent() const { return agent_; }

  EFI_SERVICE_BINDING_PROTOCOL *Binding(int nic, const EFI_GUID &guid) {
    VOID *binding = nullptr;
    EFI_GUID copy = guid;
    EXPECT_EQ(bs()->HandleProtocol(Nic(nic), &copy, &binding), EFI_SUCCESS);
    return static_cast<EFI_SERVICE_BINDING_PROTOCOL *>(binding);
  }

  // CreateChild on the NIC's binding and OpenProtocol BY_DRIVER, as the network client does.
  template <class Protocol>
  Protocol *OpenChild(int nic, const EFI_GUID &bindingGuid, const EFI_GUID &protocolGuid, EFI_HANDLE *child) {
    *child = nullptr;
    EXPECT_EQ(Binding(nic, bindingGuid)->CreateChild(Binding(nic, bindingGuid), child), EFI_SUCCESS);
    VOID *iface = nullptr;
    EFI_GUID copy = protocolGuid;
    EXPECT_EQ(bs()->OpenProtocol(*child, &copy, &iface, Agent(), *child, EFI_OPEN_PROTOCOL_BY_DRIVER), EFI_SUCCESS);
    return static_cast<Protocol *>(iface);
  }

  EFI_STATUS CloseChild(int nic, const EFI_GUID &bindingGuid, const EFI_GUID &protocolGuid, EFI_HANDLE child) {
    EFI_GUID copy = protocolGuid;
    EXPECT_EQ(bs()->CloseProtocol(child, &copy, Agent(), child), EFI_SUCCESS);
    return Binding(nic, bindingGuid)->DestroyChild(Binding(nic, bindingGuid), child);
  }

  // A completion event whose notify sets *flag, at TPL_CALLBACK.
  EFI_EVENT FlagEvent(bool *flag) {
    EFI_EVENT event = nullptr;
    EXPECT_EQ(bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, &SetFlag, flag, &event), EFI_SUCCESS);
    events_.push_back(event);
    return event;
  }

  // Calls poll until *flag is set; false after maxPolls.
  template <class PollFn>
  static bool PollUntil(const bool &flag, PollFn poll, int maxPolls = 20000) {
    for (int i = 0; i < maxPolls && !flag; ++i) {
      poll();
    }
    return flag;
  }

 private:
  static VOID EFIAPI SetFlag(EFI_EVENT, VOID *context) { *static_cast<bool *>(context) = true; }
  static constexpr EFI_GUID kAgentGuid = {0x6e6f7661, 0x6167, 0x4e74, {0x8a, 0x11, 0x4e, 0x45, 0x54, 0x41, 0x47, 0x54}};

  host::HostNetwork *network_ = nullptr;
  std::vector<EFI_HANDLE> nics_;
  EFI_HANDLE agent_ = nullptr;
  std::vector<EFI_EVENT> events_;
};

}  // namespace vexo::test
