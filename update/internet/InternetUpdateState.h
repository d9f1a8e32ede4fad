// The internet update's flow state: the connection being made and the one made, the network
// page and its panels, the PPPoE entries and the address octets the page's fields edit, the
// chosen server, the newest image's path, and the five network interfaces the flow installed
// and opened with the devices each one listed.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "update/net/HttpSession.h"
#include "update/net/NetCableProtocol.h"
#include "update/net/NetDnsProtocol.h"
#include "update/net/NetIpConfig.h"
#include "update/net/NetPppoeProtocol.h"

namespace vexo {

inline constexpr UINTN kEntryBufferBytes = 512;  // each PPPoE entry (the fields take 256 characters)
inline constexpr UINTN kAddressOctets = 16;      // address, mask, gateway, DNS server: four each
inline constexpr UINTN kRomPathChars = 100;      // the 200-byte path buffer: 99 characters and the NUL

enum class ConnectionType : UINT64 { None = 0, Dhcp = 1, Pppoe = 2, Fixed = 3 };

// The records of the five interfaces as they are installed; the network client's own unless
// a board or a test hands others in before the first installation.
struct NetworkInterfaceRecords {
  NetDnsProtocol Dns;
  NetHttpProtocol Http;
  NetPppoeProtocol Pppoe;
  NetCableProtocol Cable;
  NetDownloadProtocol Download;
};

// The devices one interface's DeviceHandle listed (a pool array the flow frees).
struct DeviceList {
  UINTN Count;
  EFI_HANDLE *Handles;
};

struct InternetUpdateState {
  ConnectionType Type = ConnectionType::None;
  ConnectionType ArmedButton = ConnectionType::None;  // the type button pressed once
  UINT64 Connected = 0;
  ConnectionType ConnectedType = ConnectionType::None;
  UINT8 DeviceIndex = 0;
  UINT32 CurrentPanel = 0;  // style id of the panel shown
  CHAR16 *Account = nullptr;   // kEntryBufferBytes pool blocks, wiped before they are freed
  CHAR16 *Password = nullptr;
  UINT16 Octets[kAddressOctets] = {};
  const CHAR8 *ServerHost = nullptr;
  const CHAR8 *IndexFolder = nullptr;
  CHAR16 RomPath[kRomPathChars] = {};
  pages::StaticPage Page;

  // The interfaces: the handle they are installed on, the records there and what was opened.
  BOOLEAN RecordsGiven = FALSE;
  NetworkInterfaceRecords Records = {};
  EFI_HANDLE InterfaceHandle = nullptr;
  NetDnsProtocol *Dns = nullptr;
  NetHttpProtocol *Http = nullptr;
  NetPppoeProtocol *Pppoe = nullptr;
  NetCableProtocol *Cable = nullptr;
  NetDownloadProtocol *Download = nullptr;
  DeviceList CableDevices = {};
  DeviceList PppoeDevices = {};
  DeviceList DnsDevices = {};
  DeviceList HttpDevices = {};
  DeviceList ConfigDevices = {};  // the devices with IP4 Config (the fixed type)
  EFI_HANDLE ConnectedDevice = nullptr;  // the device the link came up on

  // One connection's results.
  HttpSession *Session = nullptr;
  DnsSession *Resolver = nullptr;
  PPPOEService *PppoeState = nullptr;
  PppoeConfig *Config = nullptr;  // the 160-byte block of the attempt, wiped when it ends
  NetIpConfig IpConfig = {};
  EFI_IP4_ROUTE_TABLE FixedRoute = {};
  EFI_IPv4_ADDRESS StationAddress = {};
  EFI_IPv4_ADDRESS SubnetMask = {};
  EFI_IPv4_ADDRESS Gateway = {};
  EFI_IPv4_ADDRESS PrimaryDns = {};
  CHAR16 StatusText[128] = {};  // the failing step and its status (not shown)

  // The download's progress box.
  EFI_EVENT ProgressTimer = nullptr;
  UINTN ProgressPercent = 0;
  VOID *ProgressBox = nullptr;
};

}  // namespace vexo
