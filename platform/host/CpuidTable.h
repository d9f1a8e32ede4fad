// The simulated processor's CPUID answers: an x86-64 part of the AMD kind with a brand of our
// own, family 15h model 60h in package type 2 (the part whose SATA controller is Pci(0x11,0)).
// Leaves not listed answer zeros, as the processor does past its maximum leaf.
#pragma once

#include <uefi/BaseTypes.h>

#include <array>

namespace vexo::host {

struct CpuidEntry {
  UINT32 leaf;
  UINT32 subLeaf;
  UINT32 eax, ebx, ecx, edx;
};

// Four ASCII characters as the little-endian register value CPUID returns them in.
constexpr UINT32 Chars(const char (&s)[5]) {
  return (UINT32)(UINT8)s[0] | (UINT32)(UINT8)s[1] << 8 | (UINT32)(UINT8)s[2] << 16 | (UINT32)(UINT8)s[3] << 24;
}

// Brand string "Vexo 8-Core Processor", NUL padded to 48 bytes over leaves 0x80000002-4.
inline constexpr std::array<CpuidEntry, 10> kCpuidTable = {{
    {0x00000000, 0, 0x00000010, Chars("Auth"), Chars("cAMD"), Chars("enti")},
    {0x00000001, 0, 0x00660F01, 0x00100800, 0x7EF8320B, 0x178BFBFF},
    {0x00000007, 0, 0x00000000, 0x219C97A9, 0x0040068C, 0x00000010},
    {0x80000000, 0, 0x80000020, Chars("Auth"), Chars("cAMD"), Chars("enti")},
    {0x80000001, 0, 0x00660F01, 0x20000000, 0x75C237FF, 0x2FD3FBFF},
    {0x80000002, 0, Chars("Vexo"), Chars(" 8-C"), Chars("ore "), Chars("Proc")},
    {0x80000003, 0, Chars("esso"), Chars("r\0\0\0"), 0, 0},
    {0x80000004, 0, 0, 0, 0, 0},
    {0x80000007, 0, 0x00000000, 0x0000003B, 0x00000000, 0x00006799},
    {0x80000008, 0, 0x00003030, 0x111EF657, 0x0000400F, 0x00000000},
}};

}  // namespace vexo::host
