// IPv4 configuration protocol (UEFI 2.0-2.4, section "EFI IPv4 Configuration Protocol"): starts
// the device's address policy and reports the address, mask and routes it settled on.
#pragma once

#include "Ip4.h"

inline constexpr EFI_GUID EFI_IP4_CONFIG_PROTOCOL_GUID = {
    0x3b95aa31, 0x3793, 0x434b, {0x86, 0x67, 0xc8, 0x07, 0x08, 0x92, 0xe0, 0x5e}};

// Followed in GetData's buffer by RouteTableSize route entries that RouteTable points to.
struct EFI_IP4_IPCONFIG_DATA {
  EFI_IPv4_ADDRESS StationAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  UINT32 RouteTableSize;
  EFI_IP4_ROUTE_TABLE *RouteTable;
};
static_assert(offsetof(EFI_IP4_IPCONFIG_DATA, RouteTableSize) == 8);
static_assert(offsetof(EFI_IP4_IPCONFIG_DATA, RouteTable) == 16);
static_assert(sizeof(EFI_IP4_IPCONFIG_DATA) == 24);

struct EFI_IP4_CONFIG_PROTOCOL;

typedef EFI_STATUS(EFIAPI *EFI_IP4_CONFIG_START)(EFI_IP4_CONFIG_PROTOCOL *This, EFI_EVENT DoneEvent,
                                                 EFI_EVENT ReconfigEvent);
typedef EFI_STATUS(EFIAPI *EFI_IP4_CONFIG_STOP)(EFI_IP4_CONFIG_PROTOCOL *This);
typedef EFI_STATUS(EFIAPI *EFI_IP4_CONFIG_GET_DATA)(EFI_IP4_CONFIG_PROTOCOL *This, UINTN *IpConfigDataSize,
                                                    EFI_IP4_IPCONFIG_DATA *IpConfigData);

struct EFI_IP4_CONFIG_PROTOCOL {
  EFI_IP4_CONFIG_START Start;
  EFI_IP4_CONFIG_STOP Stop;
  EFI_IP4_CONFIG_GET_DATA GetData;
};
static_assert(sizeof(EFI_IP4_CONFIG_PROTOCOL) == 24);
