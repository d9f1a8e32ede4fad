/*
 * Fills an IP4 protocol table with routines that answer EFI_UNSUPPORTED and leave their arguments
 * untouched, so a child can be opened but carries no traffic.
 */
#include "net/HostIp4.h"

namespace vexo::host {
namespace {

EFI_STATUS EFIAPI GetModeData(EFI_IP4_PROTOCOL *, EFI_IP4_MODE_DATA *, EFI_MANAGED_NETWORK_CONFIG_DATA *,
                              EFI_SIMPLE_NETWORK_MODE *) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI Configure(EFI_IP4_PROTOCOL *, EFI_IP4_CONFIG_DATA *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI Groups(EFI_IP4_PROTOCOL *, BOOLEAN, EFI_IPv4_ADDRESS *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI Routes(EFI_IP4_PROTOCOL *, BOOLEAN, EFI_IPv4_ADDRESS *, EFI_IPv4_ADDRESS *, EFI_IPv4_ADDRESS *) {
  return EFI_UNSUPPORTED;
}
// Stands in three slots of the table, Transmit, Receive and Cancel, which share this signature.
EFI_STATUS EFIAPI Token(EFI_IP4_PROTOCOL *, EFI_IP4_COMPLETION_TOKEN *) { return EFI_UNSUPPORTED; }
EFI_STATUS EFIAPI Poll(EFI_IP4_PROTOCOL *) { return EFI_UNSUPPORTED; }

}  // namespace

HostIp4::HostIp4(HostNic &nic)
    : NetChild(nic), protocol_{GetModeData, Configure, Groups, Routes, Token, Token, Token, Poll} {}

}  // namespace vexo::host
