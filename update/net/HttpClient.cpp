// The HTTP client's routines: the session and its connection, the request, the response loop
// over the TCP transport (with one resend over a new connection when the server had closed the
// old one), the download with its unzip, and the address text.
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/net/HttpResponse.h"
#include "update/net/HttpSession.h"
#include "update/net/NetGlobals.h"
#include "update/net/UpdateIndex.h"

namespace vexo {
namespace {

// Drives GET requests over a session's TCP4 connection and hands the bodies on as index records,
// an archive or an unzipped image. HTTPInit builds the session, HTTPConnect opens its connection,
// and GET_Idx and Download_File then go through Fetch, which pairs HTTP_GET with HTTP_RecieveFile
// and resends once after a reconnect. A received body changes owner on the way: from the response
// to the caller of Fetch, and for a download on to the session. The request buffer, the progress
// counters and the unread flag are module-wide, so the code serves one request at a time.
CHAR8 gHttpRequest[kHttpRequestBufferSize];

// Opens, configures and connects the session's transport to gServerAddress.
EFI_STATUS ConnectTransport(HttpSession *Session) {
  Tcp4Session *transport = Session->Transport;
  EFI_STATUS status = OpenTcp4Instance(Session->ImageHandle, transport);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Open Tcp4 Protocol Fail\n");
    return status;
  }
  DebugPrint(kDebugInfo, u"Initialize Instance Data\n");
  status = InitializeInstanceData(transport);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Initialize Instance Data Fail\n");
    CloseTcp4Instance(Session->ImageHandle, transport);
    return status;
  }
  DebugPrint(kDebugInfo, u"Configure Instance\n");
  // A reconnect runs this code again for the same session, so the configuration block of the
  // earlier connection is freed before the pointer is filled anew.
  FreeAndClear(&Session->Tcp4Config);
  status = ConfigureTcp4Instance(&Session->Tcp4Config, transport);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Configure Instance Fail\n");
    return status;
  }
  if (Session->Routes != nullptr) {
    status = AddHttpRouteTable(transport, Session->Routes);
    if (EFI_ERROR(status)) {
      DebugPrint(kDebugError, u"HTTP add route table fail\n");
      return status;
    }
  }
  DebugPrint(kDebugInfo, u"TCP Connect\n");
  status = Tcp4Connect(transport);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Connect to Server Fail\n");
    return status;
  }
  DebugPrint(kDebugInfo, u"Tcp4->Connect success\n");
  // Connect in TCP4 merely starts the handshake, so the outcome comes from this wait.
  status = WaitTcp4Connect(transport);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Connect to Flag Fail=%r\n", status);
    return status;
  }
  DebugPrint(kDebugInfo, u"HTTP Start\n");
  return EFI_SUCCESS;
}

// Drops the connection the server closed and makes a new one on the same device, with the same
// addresses and routes.
EFI_STATUS Reconnect(HttpSession *Session) {
  Tcp4Session *transport = Session->Transport;
  DebugPrint(kDebugInfo, u"HTTP reconnect\n");
  if (transport->ChildHandle != nullptr) {
    // Configure with a null pointer resets the TCP4 instance and aborts its pending tokens, so it
    // comes before the instance is closed and the session data is released.
    if (transport->Tcp4 != nullptr) transport->Tcp4->Configure(transport->Tcp4, nullptr);
    CloseTcp4Instance(Session->ImageHandle, transport);
  }
  ReleaseTcp4SessionData(transport);
  // The addresses live inside the block that is about to be zeroed, so they are copied out first.
  // The release above has to precede the memset too, since the memset wipes the pointers in the
  // block.
  const EFI_IPv4_ADDRESS station = transport->StationAddress;
  const EFI_IPv4_ADDRESS mask = transport->SubnetMask;
  memset(transport, 0, sizeof(*transport));
  PrepareTcp4Session(transport, kTcp4SessionNotify, &station, &mask);
  gTcp4Session = transport;
  return ConnectTransport(Session);
}

// The response loop. *ClosedFirst is set when the server closed before sending any byte.
EFI_STATUS ReceiveResponse(Tcp4Session *Transport, HttpResponse *Response, BOOLEAN *ClosedFirst) {
  *ClosedFirst = FALSE;
  BOOLEAN anyByte = FALSE;
  DebugPrint(kDebugInfo, u"HTTP ReceiveFile1\n");
  EFI_STATUS status = Tcp4Receive(Transport);
  // A server may close an idle keep-alive connection, which can show as soon as the receive is
  // posted. ClosedFirst lets HTTP_RecieveFile turn this failure into EFI_NO_RESPONSE, the status
  // that Fetch answers with a resend.
  if (status == EFI_CONNECTION_FIN || status == EFI_CONNECTION_RESET) {
    *ClosedFirst = TRUE;
    return kHttpFailed;
  }
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"HTTP Receive Fail: %r\n", status);
    return kHttpFailed;
  }
  for (;;) {
    status = WaitTcp4Receive(Transport);
    if (status == EFI_CONNECTION_FIN || status == EFI_CONNECTION_RESET) {
      if (!anyByte) {
        *ClosedFirst = TRUE;
        return kHttpFailed;
      }
      // A reset after some bytes is a failure even for a body that runs until the close, because
      // it does not prove that the body is whole. An orderly FIN is judged by HttpResponseClosed
      // instead.
      if (status == EFI_CONNECTION_RESET) return kHttpFailed;
      return HttpResponseClosed(Response);
    }
    if (EFI_ERROR(status)) {
      DebugPrint(kDebugError, u"Fail6\n");
      return kHttpFailed;
    }
    const UINT32 length = Transport->RxData.FragmentTable[0].FragmentLength;
    auto *segment = (UINT8 *)Transport->RxData.FragmentTable[0].FragmentBuffer;
    // The length is held to the segment size before HttpResponseFeed copies that many bytes. A
    // null buffer passes with length zero alone.
    if (length > kTcp4SegmentSize || (segment == nullptr && length != 0)) return kHttpFailed;
    if (length != 0) anyByte = TRUE;
    if (EFI_ERROR(HttpResponseFeed(Response, segment, length))) return kHttpFailed;
    // Both counters are in bytes as received, before the inflate, so a compressed download runs up
    // to its compressed size.
    gDownloadExpectedBytes = Response->ContentLength == kHttpNoContentLength ? 0 : Response->ContentLength;
    gDownloadReceivedBytes = Response->BodySize;
    if (Response->Complete) return EFI_SUCCESS;
    status = Tcp4Receive(Transport);
    if (status == EFI_CONNECTION_FIN) return HttpResponseClosed(Response);
    if (EFI_ERROR(status)) {
      DebugPrint(kDebugError, u"Fail1\n");
      return kHttpFailed;
    }
  }
}

// One GET and its body, sent once more over a new connection when the transmit fails or the
// server had closed the connection before answering.
EFI_STATUS Fetch(HttpSession *Session, const CHAR8 *Host, const CHAR8 *Path, UINT8 **Body, UINTN *BodySize) {
  // Leftover bytes of a refused response would be read as the start of the next one. The flag is
  // cleared after a successful reconnect, so a failed one is tried again by the next call.
  if (gHttpConnectionUnread) {
    if (EFI_ERROR(Reconnect(Session))) return kHttpFailed;
    gHttpConnectionUnread = FALSE;
  }
  // Two rounds at most: attempt 0 uses the existing connection, attempt 1 the one Reconnect made.
  // A round repeats after a failed transmit or EFI_NO_RESPONSE; other receive errors return at
  // once.
  for (int attempt = 0;; ++attempt) {
    EFI_STATUS status = HTTP_GET(Session, Host, Path);
    if (status == EFI_SUCCESS) {
      UINT8 *body = nullptr;
      UINTN size = 0;
      status = HTTP_RecieveFile(Session, Session->Transport, &body, &size);
      if (status == EFI_SUCCESS) {
        *Body = body;
        *BodySize = size;
        return EFI_SUCCESS;
      }
      FreeAndClear(&body);
      if (status != EFI_NO_RESPONSE) {
        gHttpConnectionUnread = TRUE;
        return status;
      }
    } else if (strlen(Path) + strlen(Host) > kHttpRequestBufferSize - 95) {
      // The 95 is the request's 94 fixed bytes plus the NUL, so this test matches the limit in
      // HTTP_GET: path and host may take 929 bytes together. A new connection would not make a
      // longer request fit.
      return status;  // too long to send at all
    }
    if (attempt == 1 || EFI_ERROR(Reconnect(Session))) return kHttpFailed;
  }
}

}  // namespace

// The zero-filled struct leaves the handles, Session and Reserved null. ImageHandle and
// InterfaceHandle have to be set before HTTPInit, which copies them into the session.
NetHttpProtocol MakeNetHttpProtocol() {
  NetHttpProtocol protocol{};
  protocol.DeviceHandle = HttpDeviceHandle;
  protocol.StrToIPv4Address = StrToIPv4Address;
  protocol.HTTPInit = HTTPInit;
  protocol.HTTPConnect = HTTPConnect;
  protocol.GET_Idx = GET_Idx;
  protocol.HTTPDisconnect = HTTPDisconnect;
  return protocol;
}

NetDownloadProtocol MakeNetDownloadProtocol() {
  NetDownloadProtocol protocol{};
  protocol.Download_File = Download_File;
  protocol.GetDownloadProgress = GetDownloadProgress;
  return protocol;
}

EFI_STATUS EFIAPI HttpDeviceHandle(NetHttpProtocol *, UINTN *Count, EFI_HANDLE **Handles) {
  EFI_STATUS status = gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID),
                                              nullptr, Count, Handles);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Locate Handle Buffer = %r\n", status);
  return status;
}

EFI_STATUS EFIAPI StrToIPv4Address(const CHAR16 *Text, EFI_IPv4_ADDRESS *Address) {
  if (Text == nullptr || Address == nullptr) return EFI_SUCCESS;
  CHAR8 narrow[128];
  UINTN length = 0;
  for (; Text[length] != 0 && length < 127; ++length) narrow[length] = (CHAR8)(Text[length] & 0xFF);
  narrow[length] = 0;
  auto space = [](CHAR8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  UINTN pos = 0;
  while (space(narrow[pos])) ++pos;
  UINT8 parts[4];
  for (int part = 0; part < 4; ++part) {
    UINTN value = 0, digits = 0;
    while (narrow[pos] >= '0' && narrow[pos] <= '9') {
      value = value * 10 + (UINTN)(narrow[pos++] - '0');
      // Leading zeros count as digits: 010 is read as decimal 10, while 0010 is refused for its
      // fourth digit.
      if (++digits > 3) return EFI_SUCCESS;
    }
    if (digits == 0 || value > 255) return EFI_SUCCESS;
    parts[part] = (UINT8)value;
    if (part < 3) {
      if (narrow[pos] != '.' || narrow[pos + 1] < '0' || narrow[pos + 1] > '9') return EFI_SUCCESS;
      ++pos;
    } else if (narrow[pos] != 0 && !space(narrow[pos])) {
      return EFI_SUCCESS;
    }
  }
  memcpy(Address->Addr, parts, 4);
  return EFI_SUCCESS;
}

// Builds the session and its two transports and leaves the connecting to HTTPConnect. *Session is
// written on success alone; after a failed allocation the blocks already made are freed. The
// module-wide transport pointers move to the new session.
EFI_STATUS EFIAPI HTTPInit(NetHttpProtocol *This, HttpSession **Session, EFI_IPv4_ADDRESS *StationAddress,
                           EFI_IPv4_ADDRESS *SubnetMask) {
  DebugPrint(kDebugInfo, u"HTTP Init Start\n");
  if (This == nullptr || Session == nullptr || StationAddress == nullptr || SubnetMask == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  auto *session = (HttpSession *)AllocateZeroPool(sizeof(HttpSession));
  if (session == nullptr) {
    DebugPrint(kDebugError, u"Allocate memory fail\n");
    return EFI_OUT_OF_RESOURCES;
  }
  session->Transport = (Tcp4Session *)AllocateZeroPool(sizeof(Tcp4Session));
  session->SecondTransport = (Tcp4Session *)AllocateZeroPool(sizeof(Tcp4Session));
  if (session->Transport == nullptr || session->SecondTransport == nullptr) {
    FreeAndClear(&session->Transport);
    FreeAndClear(&session->SecondTransport);
    FreeAndClear(&session);
    return EFI_OUT_OF_RESOURCES;
  }
  PrepareTcp4Session(session->Transport, kTcp4SessionNotify, StationAddress, SubnetMask);
  PrepareTcp4Session(session->SecondTransport, kTcp4SecondSessionNotify, StationAddress, SubnetMask);
  gTcp4Session = session->Transport;
  gTcp4SecondSession = session->SecondTransport;
  session->ImageHandle = This->ImageHandle;
  session->InterfaceHandle = This->InterfaceHandle;
  *Session = session;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI HTTPConnect(NetHttpProtocol *, EFI_HANDLE DeviceHandle, NetIpConfig *Routes, HttpSession *Session) {
  if (DeviceHandle == nullptr) return EFI_ABORTED;
  if (Session == nullptr) return EFI_INVALID_PARAMETER;
  DebugPrint(kDebugInfo, u"HTTP Connect\n");
  // The table is kept by pointer, since Reconnect adds the same routes again; the caller has to
  // keep it alive as long as the session sends requests.
  Session->Routes = Routes;
  DebugPrint(kDebugInfo, u"Open Protocol\n");
  gNetDeviceHandle = DeviceHandle;
  DebugPrint(kDebugInfo, u"DeviceHandle=%x\n", (UINTN)DeviceHandle);
  gTcp4Session = Session->Transport;
  return ConnectTransport(Session);
}

EFI_STATUS EFIAPI HTTPDisconnect(NetHttpProtocol *, HttpSession *Session) {
  if (Session == nullptr || Session->Transport == nullptr) return EFI_INVALID_PARAMETER;
  DebugPrint(kDebugInfo, u"Pell: HTTP Disconnect\n");
  const EFI_STATUS status = Tcp4Close(Session->ImageHandle, Session->Transport);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Pell: close Cmd Tcp4 fail1\n");
  return status;
}

EFI_STATUS HTTP_GET(HttpSession *Session, const CHAR8 *Host, const CHAR8 *Path) {
  static constexpr char kFormat[] =
      "GET %s HTTP/1.1\r\nAccept: */*\r\nAccept-Encoding: gzip, deflate\r\nHost: %s\r\nConnection: Keep-Alive\r\n\r\n";
  if (Session == nullptr || Host == nullptr || Path == nullptr) return kHttpFailed;
  // The 4 takes out the two "%s" markers, leaving 94 fixed bytes. With the 6-byte path "/a.zip"
  // and an 11-byte host, needed is 111. The extra byte in the next test is the NUL, so snprintf
  // cannot cut the request short.
  const UINTN needed = strlen(Path) + strlen(Host) + (sizeof(kFormat) - 1 - 4);
  if (needed + 1 > kHttpRequestBufferSize) return kHttpFailed;
  snprintf(gHttpRequest, sizeof(gHttpRequest), kFormat, Path, Host);
  if (EFI_ERROR(HttpTransmit(gHttpRequest, Session->Transport))) {
    DebugPrint(kDebugError, u"GET Fail\n");
    return kHttpFailed;
  }
  return EFI_SUCCESS;
}

// EFI_NO_RESPONSE: the server had closed the connection before sending a byte (resend).
EFI_STATUS HTTP_RecieveFile(HttpSession *, Tcp4Session *Transport, UINT8 **Body, UINTN *BodySize) {
  auto *response = (HttpResponse *)AllocateZeroPool(sizeof(HttpResponse));
  if (response == nullptr) return EFI_OUT_OF_RESOURCES;
  HttpResponseBegin(response, kHttpBodyCap);
  *BodySize = 0;
  BOOLEAN closedFirst = FALSE;
  EFI_STATUS status = ReceiveResponse(Transport, response, &closedFirst);
  if (status == EFI_SUCCESS && EFI_ERROR(HttpResponseDecode(response))) status = kHttpFailed;
  if (closedFirst) status = EFI_NO_RESPONSE;
  DebugPrint(kDebugInfo, u"ReceiveFile fin, Status = %r\n", status);
  gDownloadExpectedBytes = 0;
  gDownloadReceivedBytes = 0;
  if (status == EFI_SUCCESS) {
    *Body = response->Body;
    *BodySize = response->BodySize;
    // Ownership of the block moves to the caller; without this line HttpResponseRelease would free
    // the memory *Body now points to. An empty identity body hands over null with size 0.
    response->Body = nullptr;
  }
  HttpResponseRelease(response);
  FreeAndClear(&response);
  return status;
}

EFI_STATUS EFIAPI GET_Idx(NetHttpProtocol *, HttpSession *Session, const CHAR8 *Host, const CHAR8 *Path) {
  if (Session == nullptr || Host == nullptr || Path == nullptr) return EFI_INVALID_PARAMETER;
  CHAR8 path[kHttpPathChars + 1];
  strncpy(path, Path, kHttpPathChars);
  // strncpy writes no terminator when Path has 127 characters or more, so the last slot is set by
  // hand.
  path[kHttpPathChars] = 0;
  UINT8 *body = nullptr;
  UINTN size = 0;
  EFI_STATUS status = Fetch(Session, Host, path, &body, &size);
  DebugPrint(kDebugInfo, u"HTTP_RecieveFile end, Status = %r\n", status);
  if (EFI_ERROR(status)) {
    if (status == kHttpFailed) DebugPrint(kDebugError, u"HTTP_GET cmd fail\n");
    return status;
  }
  DebugPrint(kDebugInfo, u"contentBufferSize = %d\n", size);
  UpdateIndexEntry *records = nullptr;
  // An identity body with a Content-Length fills its block exactly and has no NUL after it, so the
  // parser gets the size along with the pointer.
  status = AnalyzeIdx(Session, (const CHAR8 *)body, size, &records);
  FreeAndClear(&body);
  if (EFI_ERROR(status)) return status;
  DebugPrint(kDebugInfo, u"Final (HTTPptr->IdexDataptr)->Version = %04d\n", records->Version);
  DebugPrint(kDebugInfo, u"Final (HTTPptr->IdexDataptr)->ROMPath = %s\n", records->ROMPath == nullptr ? u"" : records->ROMPath);
  DebugPrint(kDebugInfo, u"Final (HTTPptr->IdexDataptr)->Name = %s\n", records->Name == nullptr ? u"" : records->Name);
  return EFI_SUCCESS;
}

EFI_STATUS UnzipRom(HttpSession *Session) {
  UINT8 *rom = nullptr;
  UINTN romSize = 0;
  CHAR16 name[kZipNameMax + 1];
  // The results go to locals first, so a failed unzip leaves the session's earlier image, size and
  // name in place.
  EFI_STATUS status = UnzipArchive(Session->Archive, Session->zipRomSize, &rom, &romSize, name);
  if (EFI_ERROR(status)) return status;
  FreeAndClear(&Session->Rom);
  Session->Rom = rom;
  Session->RomSize = romSize;
  DebugPrint(kDebugInfo, u"Unzip outputBufferSize = %x, HTTPptr->RomSize = %d\n", romSize, romSize);
  memcpy(Session->outFileName, name, sizeof(name));
  // The copy's name is a plain file name in the volume root, whatever the entry was called.
  gStg2BackupFileNames1.FileName[0] = u'\\';
  SafeDownloadFileName(name, gStg2BackupFileNames1.FileName + 1);
  DebugPrint(kDebugInfo, u"gStg2BackupFileNames1[0].FileName = %s, outFileName = %s\n",
             gStg2BackupFileNames1.FileName, Session->outFileName);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Download_File(NetDownloadProtocol *This, const CHAR8 *Host, const CHAR8 *Path, BOOLEAN Unzip,
                                BOOLEAN CopyToUsb, UINT8 **Image, UINTN *ImageSize) {
  DebugPrint(kDebugInfo, u"Download_File\n");
  if (Path == nullptr || Host == nullptr || This == nullptr || This->Session == nullptr) return EFI_INVALID_PARAMETER;
  HttpSession *session = This->Session;
  CHAR8 path[kHttpPathChars + 1];
  strncpy(path, Path, kHttpPathChars);
  path[kHttpPathChars] = 0;
  UINT8 *body = nullptr;
  UINTN size = 0;
  EFI_STATUS status = Fetch(session, Host, path, &body, &size);
  if (status == kHttpFailed) DebugPrint(kDebugError, u"HTTP_GET File cmd Fail\n");
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"HTTP_RecieveFile Fail\n");
    return status;
  }
  // The earlier archive is dropped once the new body is complete, so a failed fetch leaves it
  // intact. A pointer to it handed out by an earlier call is dead from here on.
  FreeAndClear(&session->Archive);
  session->Archive = body;
  session->zipRomSize = size;
  DebugPrint(kDebugInfo, u"HTTPptr->zipRomSize = %d\n", size);
  if (Unzip) {
    status = UnzipRom(session);
    if (EFI_ERROR(status)) {
      DebugPrint(kDebugError, u"File Unzip fail, Status = %r\n", status);
      return status;
    }
  }
  if (CopyToUsb) CopyFileToUSB(session, Unzip);
  // The session keeps ownership: the caller gets a view that lasts until a later download replaces
  // the block or ReleaseHttpSession frees it, and must not free it itself.
  if (Image != nullptr) *Image = Unzip ? session->Rom : session->Archive;
  if (ImageSize != nullptr) *ImageSize = Unzip ? (UINTN)session->RomSize : (UINTN)session->zipRomSize;
  return status;
}

// Either pointer may be null. HTTP_RecieveFile zeroes both counters when it finishes, so 0 and 0
// does not tell a finished download from a failed one.
EFI_STATUS EFIAPI GetDownloadProgress(NetDownloadProtocol *, UINT64 *Expected, UINT64 *Received) {
  if (Expected != nullptr) *Expected = gDownloadExpectedBytes;
  if (Received != nullptr) *Received = gDownloadReceivedBytes;
  return EFI_SUCCESS;
}

VOID ReleaseHttpSession(HttpSession *Session) {
  if (Session == nullptr) return;
  for (Tcp4Session *transport : {Session->Transport, Session->SecondTransport}) {
    if (transport == nullptr) continue;
    if (transport->ChildHandle != nullptr) {
      if (transport->Tcp4 != nullptr) transport->Tcp4->Configure(transport->Tcp4, nullptr);
      CloseTcp4Instance(Session->ImageHandle, transport);
    }
    ReleaseTcp4SessionData(transport);
    // A module-wide pointer is cleared if it still points at this transport; one that has moved to
    // a newer session is left alone.
    if (gTcp4Session == transport) gTcp4Session = nullptr;
    if (gTcp4SecondSession == transport) gTcp4SecondSession = nullptr;
  }
  FreeAndClear(&Session->Transport);
  FreeAndClear(&Session->SecondTransport);
  FreeAndClear(&Session->Rom);
  FreeAndClear(&Session->Archive);
  ReleaseIndexEntries(&Session->IdexDataptr);
  FreeAndClear(&Session->Tcp4Config);
  // This clears the parameter's copy of the pointer; callers still hold theirs and have to drop
  // it.
  FreeAndClear(&Session);
}

}  // namespace vexo
