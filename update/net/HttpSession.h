// The HTTP client of the update, published as NetHttpProtocol (the connection and the index)
// and NetDownloadProtocol (the download with its progress): GET requests over the TCP
// transport to the resolved update server, the response read by HttpResponse, the archive
// unzipped and the image copied to USB drives.
#pragma once

#include <uefi/Tcp4.h>

#include "update/net/NetIpConfig.h"
#include "update/net/Tcp4Session.h"
#include "update/zip/ZipEntry.h"

namespace vexo {

inline constexpr EFI_GUID kNetHttpProtocolGuid = {
    0x91b026b9, 0x6411, 0x4e82, {0x84, 0x26, 0x3a, 0xb1, 0x7c, 0x27, 0xfc, 0x56}};
inline constexpr EFI_GUID kNetDownloadProtocolGuid = {
    0xf43b7ac1, 0xf230, 0x4037, {0xb2, 0x08, 0x09, 0x5d, 0x64, 0x85, 0x8c, 0xb6}};

// The failure of a request that could not be sent, a response other than 200, a receive error.
inline constexpr EFI_STATUS kHttpFailed = (EFI_STATUS)-1;
inline constexpr UINTN kHttpRequestBufferSize = 1024;
inline constexpr UINTN kHttpPathChars = 127;
inline constexpr UINTN kHttpBodyCap = 64u * 1024 * 1024;

struct UpdateIndexEntry;

// Made by HTTPInit, zero-filled ("HTTPptr" in the debug lines).
struct HttpSession {
  NetIpConfig *Routes;
  UINT8 *Rom;
  UINT64 RomSize;
  UINT8 *Archive;
  UINT64 zipRomSize;
  CHAR16 outFileName[kZipNameMax + 1];
  Tcp4Session *Transport;
  Tcp4Session *SecondTransport;  // prepared like the first and used by no request
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  UINT64 IndexRecordCount;
  UpdateIndexEntry *IdexDataptr;
  EFI_TCP4_CONFIG_DATA *Tcp4Config;
};
static_assert(offsetof(HttpSession, outFileName) == 40);
static_assert(offsetof(HttpSession, Transport) == 296);
static_assert(offsetof(HttpSession, IdexDataptr) == 336);
static_assert(sizeof(HttpSession) == 352);

// The name the download is copied under, "\Download.zip" until an unzip names it.
struct BackupFileName {
  CHAR16 FileName[kZipNameMax + 1];
};
extern BackupFileName gStg2BackupFileNames1;
// The download progress: expected bytes (0 without a Content-Length) and body bytes so far.
extern volatile UINT64 gDownloadExpectedBytes;
extern volatile UINT64 gDownloadReceivedBytes;
// Set when a response was refused part-way: its unread bytes are still on the connection, so
// the next request goes over a new one.
extern BOOLEAN gHttpConnectionUnread;
VOID ResetHttpGlobals();

struct NetHttpProtocol;
typedef EFI_STATUS(EFIAPI *NET_HTTP_DEVICE_HANDLE)(NetHttpProtocol *This, UINTN *Count, EFI_HANDLE **Handles);
typedef EFI_STATUS(EFIAPI *NET_HTTP_STR_TO_IPV4)(const CHAR16 *Text, EFI_IPv4_ADDRESS *Address);
typedef EFI_STATUS(EFIAPI *NET_HTTP_INIT)(NetHttpProtocol *This, HttpSession **Session,
                                          EFI_IPv4_ADDRESS *StationAddress, EFI_IPv4_ADDRESS *SubnetMask);
typedef EFI_STATUS(EFIAPI *NET_HTTP_CONNECT)(NetHttpProtocol *This, EFI_HANDLE DeviceHandle, NetIpConfig *Routes,
                                             HttpSession *Session);
typedef EFI_STATUS(EFIAPI *NET_HTTP_GET_IDX)(NetHttpProtocol *This, HttpSession *Session, const CHAR8 *Host,
                                             const CHAR8 *Path);
typedef EFI_STATUS(EFIAPI *NET_HTTP_DISCONNECT)(NetHttpProtocol *This, HttpSession *Session);

struct NetHttpProtocol {
  EFI_HANDLE ImageHandle;
  EFI_HANDLE InterfaceHandle;
  HttpSession *Session;
  NET_HTTP_DEVICE_HANDLE DeviceHandle;
  NET_HTTP_STR_TO_IPV4 StrToIPv4Address;
  NET_HTTP_INIT HTTPInit;
  NET_HTTP_CONNECT HTTPConnect;
  NET_HTTP_GET_IDX GET_Idx;
  VOID *Reserved;  // the empty slot
  NET_HTTP_DISCONNECT HTTPDisconnect;
};
static_assert(sizeof(NetHttpProtocol) == 80);

struct NetDownloadProtocol;
typedef EFI_STATUS(EFIAPI *NET_DOWNLOAD_FILE)(NetDownloadProtocol *This, const CHAR8 *Host, const CHAR8 *Path,
                                              BOOLEAN Unzip, BOOLEAN CopyToUsb, UINT8 **Image, UINTN *ImageSize);
typedef EFI_STATUS(EFIAPI *NET_DOWNLOAD_PROGRESS)(NetDownloadProtocol *This, UINT64 *Expected, UINT64 *Received);

struct NetDownloadProtocol {
  HttpSession *Session;
  NET_DOWNLOAD_FILE Download_File;
  NET_DOWNLOAD_PROGRESS GetDownloadProgress;
};
static_assert(sizeof(NetDownloadProtocol) == 24);

NetHttpProtocol MakeNetHttpProtocol();
NetDownloadProtocol MakeNetDownloadProtocol();

EFI_STATUS EFIAPI HttpDeviceHandle(NetHttpProtocol *This, UINTN *Count, EFI_HANDLE **Handles);
// Always EFI_SUCCESS; *Address is written only when Text is a dotted IPv4 address.
EFI_STATUS EFIAPI StrToIPv4Address(const CHAR16 *Text, EFI_IPv4_ADDRESS *Address);
EFI_STATUS EFIAPI HTTPInit(NetHttpProtocol *This, HttpSession **Session, EFI_IPv4_ADDRESS *StationAddress,
                           EFI_IPv4_ADDRESS *SubnetMask);
EFI_STATUS EFIAPI HTTPConnect(NetHttpProtocol *This, EFI_HANDLE DeviceHandle, NetIpConfig *Routes,
                              HttpSession *Session);
EFI_STATUS EFIAPI GET_Idx(NetHttpProtocol *This, HttpSession *Session, const CHAR8 *Host, const CHAR8 *Path);
EFI_STATUS EFIAPI HTTPDisconnect(NetHttpProtocol *This, HttpSession *Session);
EFI_STATUS EFIAPI Download_File(NetDownloadProtocol *This, const CHAR8 *Host, const CHAR8 *Path, BOOLEAN Unzip,
                                BOOLEAN CopyToUsb, UINT8 **Image, UINTN *ImageSize);
EFI_STATUS EFIAPI GetDownloadProgress(NetDownloadProtocol *This, UINT64 *Expected, UINT64 *Received);

// Internals, also used by the tests' scripted transports.
EFI_STATUS HTTP_GET(HttpSession *Session, const CHAR8 *Host, const CHAR8 *Path);
EFI_STATUS HTTP_RecieveFile(HttpSession *Session, Tcp4Session *Transport, UINT8 **Body, UINTN *BodySize);
EFI_STATUS UnzipRom(HttpSession *Session);
EFI_STATUS CopyFileToUSB(HttpSession *Session, BOOLEAN Unzipped);
// Frees what HTTPInit and the requests made for the session, and the session.
VOID ReleaseHttpSession(HttpSession *Session);

}  // namespace vexo
