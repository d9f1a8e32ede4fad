/*
 * Builds one simulated network device and publishes its protocols on a single handle. The
 * constructor prepares the device path, the service bindings and their child factories; Install
 * then opens a packet socket if needed and installs everything. Children come back to the NIC for
 * their socket backend, for the frame backend and for the mode records they report. Incoming
 * frames are pulled from the frame backend by PumpFrames and offered to the registered MNP
 * children.
 */
#include "net/HostNic.h"

#include "net/HostDhcp4.h"
#include "net/HostIp4.h"
#include "net/HostMnp.h"
#include "net/InProcessWire.h"
#include "net/NamespaceSockets.h"
#include "net/PacketFrames.h"
#include "net/HostNetwork.h"
#include "net/HostTcp4.h"
#include "net/HostUdp4.h"

#include <uefi/Dhcp4.h>
#include <uefi/ManagedNetwork.h>
#include <uefi/MessagingDevicePath.h>
#include <uefi/Tcp4.h>
#include <uefi/Udp4.h>

#include <algorithm>
#include <cstring>

#include "lib/DevicePathLib.h"

namespace vexo::host {
namespace {

EFI_GUID gDevicePathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
EFI_GUID gTcp4BindingGuid = EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID;
EFI_GUID gUdp4BindingGuid = EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID;
EFI_GUID gIp4BindingGuid = EFI_IP4_SERVICE_BINDING_PROTOCOL_GUID;
EFI_GUID gIp4ConfigGuid = EFI_IP4_CONFIG_PROTOCOL_GUID;
EFI_GUID gDhcp4BindingGuid = EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID;
EFI_GUID gMnpBindingGuid = EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID;

// The first NIC sits at root port 0x1C function 0, the next at function 1, and so on.
constexpr UINT8 kRootPortDevice = 0x1C;
// The largest payload, without the 14-byte media header that is reported separately.
constexpr UINT32 kEthernetMaxPacket = 1500;
constexpr UINT32 kEthernetHeader = 14;

// Takes the node by value so its header can be filled in here. The length is stored low byte
// first: a 6-byte PCI node gets {6, 0}. An empty path is passed as null, which starts a new path.
template <class T>
void AppendNode(std::vector<UINT8> &path, UINT8 type, UINT8 subType, T node) {
  node.Header = EFI_DEVICE_PATH_PROTOCOL{type, subType, {(UINT8)(sizeof(T) & 0xFF), (UINT8)(sizeof(T) >> 8)}};
  path = AppendDevicePathNode(path.empty() ? nullptr : reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(path.data()),
                              &node.Header);
}

std::vector<UINT8> NicDevicePath(const UINT8 (&mac)[6], UINT32 index) {
  std::vector<UINT8> path;
  AppendNode(path, ACPI_DEVICE_PATH, ACPI_DP, ACPI_HID_DEVICE_PATH{{}, EISA_PNP_ID(0x0A03), 0});
  AppendNode(path, HARDWARE_DEVICE_PATH, HW_PCI_DP, PCI_DEVICE_PATH{{}, (UINT8)index, kRootPortDevice});
  AppendNode(path, HARDWARE_DEVICE_PATH, HW_PCI_DP, PCI_DEVICE_PATH{{}, 0, 0});
  // The node starts zeroed because the address field is wider than the six bytes copied into it.
  MAC_ADDR_DEVICE_PATH node{};
  std::memcpy(node.MacAddress.Addr, mac, sizeof(mac));
  node.IfType = NET_IFTYPE_ETHERNET;
  AppendNode(path, MESSAGING_DEVICE_PATH, MSG_MAC_ADDR_DP, node);
  return path;
}

}  // namespace

HostNic::HostNic(HostNetwork &network, const NicOptions &options, UINT32 index)
    : network_(network), options_(options), devicePath_(NicDevicePath(options.mac, index)) {
  // The factories capture this, so the NIC must stay at one address while its bindings live; it is
  // non-copyable and held by pointer.
  tcp4_ = std::make_unique<ChildServiceBinding>(network, EFI_TCP4_PROTOCOL_GUID,
                                                [this] { return std::make_unique<HostTcp4>(*this); });
  udp4_ = std::make_unique<ChildServiceBinding>(network, EFI_UDP4_PROTOCOL_GUID,
                                                [this] { return std::make_unique<HostUdp4>(*this); });
  ip4_ = std::make_unique<ChildServiceBinding>(network, EFI_IP4_PROTOCOL_GUID,
                                               [this] { return std::make_unique<HostIp4>(*this); });
  dhcp4_ = std::make_unique<ChildServiceBinding>(network, EFI_DHCP4_PROTOCOL_GUID,
                                                 [this] { return std::make_unique<HostDhcp4>(*this); });
  ip4Config_ = std::make_unique<HostIp4Config>(*this);
  // When this stays null, Sockets falls back to the network's shared loopback backend.
  if (options.sockets == SocketBackendKind::Namespace && options.ns) {
    namespaceSockets_ = std::make_unique<NamespaceSockets>(*options.ns, network.Log());
  }
  // A null mnp_ is how Install later knows that no MNP binding is to be published.
  if (options.frames != FrameBackendKind::None) {
    mnp_ = std::make_unique<ChildServiceBinding>(network, EFI_MANAGED_NETWORK_PROTOCOL_GUID,
                                                 [this] { return std::make_unique<HostMnp>(*this); });
  }
}

// Defined here because the header only forward-declares the backends, and unique_ptr needs their
// full types to delete them. Members go in reverse order, so mnp_ is destroyed while mnps_ still
// exists.
HostNic::~HostNic() = default;

EFI_STATUS HostNic::Install() {
  EFI_BOOT_SERVICES *bs = network_.BootServices();
  // The socket is opened before any protocol is installed, so a failure here leaves no handle
  // behind. AddNic has already checked that ns is set for a packet NIC.
  if (options_.frames == FrameBackendKind::Packet) {
    UniqueFd fd;
    EFI_STATUS status = options_.ns->OpenPacketSocket(options_.mac, &fd);
    if (EFI_ERROR(status)) {
      return status;
    }
    packetFrames_ = std::make_unique<PacketFrames>(std::move(fd));
  }
  // handle_ is null at this point, so the call creates the handle. The installed interface points
  // into devicePath_, whose bytes must therefore not move or change afterwards.
  EFI_STATUS status = bs->InstallMultipleProtocolInterfaces(
      &handle_, &gDevicePathGuid, devicePath_.data(), &gTcp4BindingGuid, tcp4_->Protocol(), &gUdp4BindingGuid,
      udp4_->Protocol(), &gIp4BindingGuid, ip4_->Protocol(), &gDhcp4BindingGuid, dhcp4_->Protocol(), &gIp4ConfigGuid,
      ip4Config_->Protocol(), nullptr);
  if (EFI_ERROR(status) || !mnp_) {
    return status;
  }
  // handle_ is now set, so MNP joins the same handle instead of creating another.
  return bs->InstallProtocolInterface(&handle_, &gMnpBindingGuid, EFI_NATIVE_INTERFACE, mnp_->Protocol());
}

FrameBackend *HostNic::Frames() const {
  switch (options_.frames) {
    case FrameBackendKind::Wire:
      return options_.wire.get();
    case FrameBackendKind::Packet:
      return packetFrames_.get();
    case FrameBackendKind::None:
      break;
  }
  return nullptr;
}

void HostNic::PumpFrames() {
  FrameBackend *frames = Frames();
  std::vector<UINT8> frame;
  // Drains the backend until it has no frame left. The frames are read even when no MNP child is
  // registered, and are then dropped.
  while (frames != nullptr && frames->Receive(&frame)) {
    for (HostMnp *mnp : mnps_) {
      mnp->Offer(frame);
    }
  }
}

void HostNic::RemoveMnp(HostMnp *mnp) { mnps_.erase(std::remove(mnps_.begin(), mnps_.end(), mnp), mnps_.end()); }

// The choice follows namespaceSockets_, which the constructor fixes for the NIC's lifetime.
SocketBackend &HostNic::Sockets() { return namespaceSockets_ ? *namespaceSockets_ : network_.Loopback(); }

bool HostNic::HasAddress() const { return !IsZeroIpv4(options_.stationAddress); }

void HostNic::FillSnpMode(EFI_SIMPLE_NETWORK_MODE *mode) const {
  *mode = EFI_SIMPLE_NETWORK_MODE{};
  mode->State = EfiSimpleNetworkInitialized;
  mode->HwAddressSize = sizeof(options_.mac);
  mode->MediaHeaderSize = kEthernetHeader;
  mode->MaxPacketSize = kEthernetMaxPacket;
  mode->ReceiveFilterMask = EFI_SIMPLE_NETWORK_RECEIVE_UNICAST | EFI_SIMPLE_NETWORK_RECEIVE_BROADCAST;
  mode->ReceiveFilterSetting = mode->ReceiveFilterMask;
  mode->MaxMCastFilterCount = MAX_MCAST_FILTER_CNT;
  std::memcpy(mode->CurrentAddress.Addr, options_.mac, sizeof(options_.mac));
  std::memcpy(mode->PermanentAddress.Addr, options_.mac, sizeof(options_.mac));
  // Only the first six bytes become 0xFF; the rest of the wider address field stays zero from the
  // reset above.
  std::memset(mode->BroadcastAddress.Addr, 0xFF, sizeof(options_.mac));
  mode->IfType = NET_IFTYPE_ETHERNET;
  mode->MediaPresentSupported = TRUE;
  mode->MediaPresent = options_.linkUp ? TRUE : FALSE;
}

void HostNic::FillIp4Mode(EFI_IP4_MODE_DATA *mode, bool configured, const EFI_IPv4_ADDRESS &station,
                          const EFI_IPv4_ADDRESS &mask) const {
  *mode = EFI_IP4_MODE_DATA{};
  mode->IsStarted = configured ? TRUE : FALSE;
  // The IPv4 header without options takes 20 bytes, which leaves 1500 - 20 = 1480 for the payload.
  mode->MaxPacketSize = kEthernetMaxPacket - 20;
  mode->ConfigData.StationAddress = station;
  mode->ConfigData.SubnetMask = mask;
  mode->IsConfigured = configured ? TRUE : FALSE;
}

}  // namespace vexo::host
