// Update-server responses as the HTTP client receives them, over a scripted TCP4 instance: the
// input is cut into received segments (the first four bytes give their lengths in turn), each
// Receive completes with the next one and the end of the input is the server's close. The
// client's receive loop, the response reader and the inflate of a compressed body all run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Platform.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "update/net/HttpSession.h"
#include "update/net/NetGlobals.h"

namespace {

struct Script {
  uint8_t lengths[4];  // segment lengths in turn, each times 17 plus 1
  const uint8_t *data;
  size_t size;
  size_t pos;
  size_t cut;
} gScript;

EFI_STATUS EFIAPI ScriptedReceive(EFI_TCP4_PROTOCOL *, EFI_TCP4_IO_TOKEN *Token) {
  EFI_TCP4_RECEIVE_DATA *rx = Token->Packet.RxData;
  if (gScript.pos >= gScript.size) {
    Token->CompletionToken.Status = EFI_CONNECTION_FIN;
    rx->FragmentTable[0].FragmentLength = 0;
  } else {
    size_t length = (size_t)gScript.lengths[gScript.cut++ % 4] * 17 + 1;
    if (length > gScript.size - gScript.pos) length = gScript.size - gScript.pos;
    if (length > rx->FragmentTable[0].FragmentLength) length = rx->FragmentTable[0].FragmentLength;
    std::memcpy(rx->FragmentTable[0].FragmentBuffer, gScript.data + gScript.pos, length);
    rx->FragmentTable[0].FragmentLength = (UINT32)length;
    rx->DataLength = (UINT32)length;
    gScript.pos += length;
    Token->CompletionToken.Status = EFI_SUCCESS;
  }
  return vexo::gBS->SignalEvent(Token->CompletionToken.Event);
}

EFI_STATUS EFIAPI ScriptedPoll(EFI_TCP4_PROTOCOL *) { return EFI_SUCCESS; }

struct World {
  std::unique_ptr<vexo::host::Platform> platform;
  EFI_TCP4_PROTOCOL tcp4{};
  vexo::Tcp4Session transport{};
};

World &TheWorld() {
  static World *world = [] {
    auto *w = new World;
    w->platform = std::make_unique<vexo::host::Platform>();
    vexo::gST = w->platform->SystemTable();
    vexo::gBS = w->platform->BootServices();
    vexo::gRT = w->platform->RuntimeServices();
    w->tcp4.Receive = ScriptedReceive;
    w->tcp4.Poll = ScriptedPoll;
    const EFI_IPv4_ADDRESS station = {{192, 0, 2, 10}}, mask = {{255, 255, 255, 0}};
    vexo::PrepareTcp4Session(&w->transport, vexo::kTcp4SessionNotify, &station, &mask);
    vexo::InitializeInstanceData(&w->transport);
    w->transport.Tcp4 = &w->tcp4;
    return w;
  }();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  World &world = TheWorld();
  if (size < 4) return 0;
  vexo::gTcp4Session = &world.transport;
  // The segments come from a copy of exactly the input's size, so a read past it is seen.
  std::unique_ptr<uint8_t[]> input(new uint8_t[size]);
  std::memcpy(input.get(), data, size);
  gScript = {{data[0], data[1], data[2], data[3]}, input.get() + 4, size - 4, 0, 0};
  UINT8 *body = nullptr;
  UINTN bodySize = 0;
  vexo::HttpSession session{};
  const EFI_STATUS status = vexo::HTTP_RecieveFile(&session, &world.transport, &body, &bodySize);
  if (status == EFI_SUCCESS && bodySize > vexo::kHttpBodyCap) __builtin_trap();
  if (vexo::gDownloadExpectedBytes != 0 || vexo::gDownloadReceivedBytes != 0) __builtin_trap();
  vexo::FreeAndClear(&body);
  return 0;
}
