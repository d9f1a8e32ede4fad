// Service Binding protocol (UEFI 2.x, section 11.6): creates and destroys the child handles of
// a network service (TCP4, UDP4, IP4, DHCP4, MNP) on one network device.
#pragma once

#include "Tables.h"

struct EFI_SERVICE_BINDING_PROTOCOL;

// *ChildHandle null: a new handle is made; otherwise the child protocol joins that handle.
typedef EFI_STATUS(EFIAPI *EFI_SERVICE_BINDING_CREATE_CHILD)(EFI_SERVICE_BINDING_PROTOCOL *This,
                                                             EFI_HANDLE *ChildHandle);
typedef EFI_STATUS(EFIAPI *EFI_SERVICE_BINDING_DESTROY_CHILD)(EFI_SERVICE_BINDING_PROTOCOL *This,
                                                              EFI_HANDLE ChildHandle);

struct EFI_SERVICE_BINDING_PROTOCOL {
  EFI_SERVICE_BINDING_CREATE_CHILD CreateChild;
  EFI_SERVICE_BINDING_DESTROY_CHILD DestroyChild;
};
static_assert(sizeof(EFI_SERVICE_BINDING_PROTOCOL) == 16);
