// The DNS client, published as NetDnsProtocol: resolves the update server's name to an IPv4
// address (into gServerAddress) with one A/IN query over the UDP transport.
#pragma once

#include <uefi/Udp4.h>

#include "update/net/NetIpConfig.h"
#include "update/net/Udp4Session.h"

namespace vexo {

inline constexpr EFI_GUID kNetDnsProtocolGuid = {
    0x523e5d4f, 0x0eea, 0x44e3, {0x95, 0x13, 0xd1, 0x5b, 0x92, 0xd2, 0x0f, 0x96}};

// Made by DNSInit, zero-filled; released by the next DNSInit (or ReleaseDnsSession).
struct DnsSession {
  NetIpConfig *Routes;
  Udp4Session *Transport;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  EFI_UDP4_CONFIG_DATA *Udp4CfgData;
  UINT16 TransactionID;
};
static_assert(offsetof(DnsSession, Udp4CfgData) == 32);
static_assert(offsetof(DnsSession, TransactionID) == 40);

struct NetDnsProtocol;
typedef EFI_STATUS(EFIAPI *NET_DNS_DEVICE_HANDLE)(NetDnsProtocol *This, UINTN *Count, EFI_HANDLE **Handles);
typedef EFI_STATUS(EFIAPI *NET_DNS_INIT)(NetDnsProtocol *This, DnsSession **Session, EFI_IPv4_ADDRESS *SubnetMask);
typedef EFI_STATUS(EFIAPI *NET_DNS_CONNECT)(NetDnsProtocol *This, EFI_HANDLE DeviceHandle, NetIpConfig *Routes,
                                            DnsSession *Session);
typedef EFI_STATUS(EFIAPI *NET_DNS_GET_IP_BY_NAME)(NetDnsProtocol *This, DnsSession *Session, CHAR8 *HostName);
typedef EFI_STATUS(EFIAPI *NET_DNS_GET_IDX_IP_BY_NAME)(NetDnsProtocol *This, DnsSession *Session);

struct NetDnsProtocol {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  NET_DNS_DEVICE_HANDLE DNSDeviceHandle;
  NET_DNS_INIT DNSInit;
  NET_DNS_CONNECT DNSConnect;
  NET_DNS_GET_IP_BY_NAME GetIPbyName;
  NET_DNS_GET_IDX_IP_BY_NAME GetIdxIPbyName;
};
static_assert(sizeof(NetDnsProtocol) == 56);

// The record with its routines; the handles are stored at installation.
NetDnsProtocol MakeNetDnsProtocol();

// Closes the session's UDP4 child and frees what DNSInit made for it.
VOID ReleaseDnsSession(DnsSession *Session);

EFI_STATUS EFIAPI DNSDeviceHandle(NetDnsProtocol *This, UINTN *Count, EFI_HANDLE **Handles);
EFI_STATUS EFIAPI DNSInit(NetDnsProtocol *This, DnsSession **Session, EFI_IPv4_ADDRESS *SubnetMask);
EFI_STATUS EFIAPI DNSConnect(NetDnsProtocol *This, EFI_HANDLE DeviceHandle, NetIpConfig *Routes, DnsSession *Session);
// EFI_SUCCESS with gServerAddress set; EFI_PROTOCOL_ERROR for a reply that fails a check,
// EFI_NOT_FOUND for one without an A/IN answer; the transport's errors (EFI_TIMEOUT) unchanged.
EFI_STATUS EFIAPI GetIPbyName(NetDnsProtocol *This, DnsSession *Session, CHAR8 *HostName);
// GetIPbyName for the update server of the build settings (EFI_NOT_FOUND when it names none).
EFI_STATUS EFIAPI GetIdxIPbyName(NetDnsProtocol *This, DnsSession *Session);

}  // namespace vexo
