// The notify routines of the transports' tokens: each sets one flag byte of the current session
// record and does nothing else (they run at TPL_CALLBACK while the waiter polls).
#include "update/net/NetGlobals.h"
#include "update/net/Tcp4Session.h"
#include "update/net/Udp4Session.h"

namespace vexo {
namespace {

template <class Session, Session **Current, UINT8 Session::*Flag>
VOID EFIAPI SetSessionFlag(EFI_EVENT Event, VOID *Context) {
  if (*Current != nullptr) (*Current)->*Flag = 1;
}

}  // namespace

const Tcp4NotifySet kTcp4SessionNotify = {
    SetSessionFlag<Tcp4Session, &gTcp4Session, &Tcp4Session::ConnectFlag>,
    SetSessionFlag<Tcp4Session, &gTcp4Session, &Tcp4Session::TxFlag>,
    SetSessionFlag<Tcp4Session, &gTcp4Session, &Tcp4Session::RxFlag>,
    SetSessionFlag<Tcp4Session, &gTcp4Session, &Tcp4Session::CloseFlag>,
};

const Tcp4NotifySet kTcp4SecondSessionNotify = {
    SetSessionFlag<Tcp4Session, &gTcp4SecondSession, &Tcp4Session::ConnectFlag>,
    SetSessionFlag<Tcp4Session, &gTcp4SecondSession, &Tcp4Session::TxFlag>,
    SetSessionFlag<Tcp4Session, &gTcp4SecondSession, &Tcp4Session::RxFlag>,
    SetSessionFlag<Tcp4Session, &gTcp4SecondSession, &Tcp4Session::CloseFlag>,
};

const EFI_EVENT_NOTIFY kUdp4TransmitNotify = SetSessionFlag<Udp4Session, &gUdp4Session, &Udp4Session::TxFlag>;
const EFI_EVENT_NOTIFY kUdp4ReceiveNotify = SetSessionFlag<Udp4Session, &gUdp4Session, &Udp4Session::RxFlag>;

}  // namespace vexo
