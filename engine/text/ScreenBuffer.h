// The text screen image that text-mode drawing goes into before it reaches the console.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// Allocates the drawn-into image and the console shadow, cleared to Attribute.
EFI_STATUS AllocateScreenBuffers(UINT8 Attribute);

}  // namespace vexo
