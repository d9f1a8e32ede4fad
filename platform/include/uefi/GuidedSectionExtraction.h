// Guided Section Extraction protocol (PI 1.x, volume 3): one instance per section definition
// GUID, installed under that GUID.
#pragma once

#include "Tables.h"

struct EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL;

// OutputBuffer: when *OutputBuffer is NULL the routine allocates it from pool (caller frees).
typedef EFI_STATUS(EFIAPI *EFI_EXTRACT_GUIDED_SECTION)(const EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL *This,
                                                       const VOID *InputSection, VOID **OutputBuffer,
                                                       UINTN *OutputSize, UINT32 *AuthenticationStatus);
typedef EFI_STATUS(EFIAPI *EFI_GET_GUIDED_SECTION_INFO)(const EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL *This,
                                                        const VOID *InputSection, UINTN *OutputBufferSize,
                                                        UINTN *ScratchBufferSize, UINT16 *SectionAttribute);

struct EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL {
  EFI_EXTRACT_GUIDED_SECTION ExtractSection;
  EFI_GET_GUIDED_SECTION_INFO GetInfo;
};
