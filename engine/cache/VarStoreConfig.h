// Configuration strings for the setup variables that live in a driver's HII varstore: the
// header, the read request and the write, the check of an answer, over Config Routing (buffer
// varstores) or the owning driver's Config Access (name/value varstores).
#pragma once

#include <uefi/Hii.h>

#include <string>
#include <string_view>

#include "engine/forms/SetupDataFormat.h"

namespace vexo {

// "GUID=...&NAME=...&PATH=<device path of the driver that owns the record's package list>".
EFI_STATUS BuildVariableConfigHdr(const SetupVariable *Record, std::u16string *Header);

// Reads Width bytes at Offset; on success *Value is a new pool block of *Size bytes (caller
// frees). A malformed answer gives EFI_NOT_FOUND.
EFI_STATUS ExtractVariableConfig(const SetupVariable *Record, UINT8 **Value, UINTN *Size, UINT32 Offset,
                                 UINTN Width);
// Writes the whole variable through RouteConfig.
EFI_STATUS RouteVariableConfig(const SetupVariable *Record, const VOID *Data, UINTN Size);

// EFI_SUCCESS when the answer starts with "GUID=" and holds the keys of its kind in order.
EFI_STATUS CheckConfigResults(std::u16string_view Answer, BOOLEAN NameValue);

}  // namespace vexo
