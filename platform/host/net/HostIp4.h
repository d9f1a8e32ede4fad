// An IP4 child: the network client only opens it, so every routine answers EFI_UNSUPPORTED.
#pragma once

#include "net/NetChild.h"

#include <uefi/Ip4.h>

namespace vexo::host {

class HostIp4 : public NetChild {
 public:
  explicit HostIp4(HostNic &nic);
  VOID *Interface() override { return &protocol_; }

 private:
  EFI_IP4_PROTOCOL protocol_;
};

}  // namespace vexo::host
