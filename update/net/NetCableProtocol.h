// The cable connection, published as NetCableProtocol: an IPv4 configuration for a wired device
// by DHCP (address, mask and one default route through the router), for the DNS and HTTP clients.
#pragma once

#include <uefi/Dhcp4.h>
#include <uefi/ServiceBinding.h>

#include "update/net/NetIpConfig.h"

namespace vexo {

inline constexpr EFI_GUID kNetCableProtocolGuid = {
    0xad5308bb, 0x8507, 0x4a42, {0xa9, 0x17, 0x45, 0x37, 0x0e, 0xdb, 0xcf, 0xfb}};

// The DHCP wait: at most 10 changes of the clock's second, and at most 22 stalls of 500 ms.
inline constexpr UINTN kCableWaitSecondChanges = 10;
inline constexpr UINTN kCableWaitStalls = 22;
inline constexpr UINTN kCableWaitStallMicros = 500'000;

struct NetCableProtocol;
typedef EFI_STATUS(EFIAPI *NET_CABLE_DEVICE_HANDLE)(NetCableProtocol *This, UINTN *Count, EFI_HANDLE **Handles);
typedef EFI_STATUS(EFIAPI *NET_CABLE_START)(NetCableProtocol *This, EFI_HANDLE DeviceHandle, NetIpConfig *IpConfig);
typedef EFI_STATUS(EFIAPI *NET_CABLE_STOP)(NetCableProtocol *This);

struct NetCableProtocol {
  EFI_HANDLE ImageHandle;  // the agent of every open
  NET_CABLE_DEVICE_HANDLE DeviceHandle;
  NET_CABLE_START Start;
  NET_CABLE_STOP Stop;
};
static_assert(sizeof(NetCableProtocol) == 32);

// The record with its routines; the image handle is stored at installation.
NetCableProtocol MakeNetCableProtocol();

EFI_STATUS EFIAPI CableDeviceHandle(NetCableProtocol *This, UINTN *Count, EFI_HANDLE **Handles);
// DHCP on the device. EFI_SUCCESS fills IpConfig (its route table is a new block the caller
// owns); a DHCP that ends in another state than Bound is EFI_NO_MAPPING with IpConfig untouched.
EFI_STATUS EFIAPI Cable_Init(NetCableProtocol *This, EFI_HANDLE DeviceHandle, NetIpConfig *IpConfig);
EFI_STATUS EFIAPI CableStop(NetCableProtocol *This);

}  // namespace vexo
