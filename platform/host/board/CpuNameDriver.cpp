// The CPU driver's name record: the processor's brand string from CPUID 0x80000002-4.
#include <cstring>

#include "BoardModel.h"
#include "Platform.h"
#include "platform/host/board/BoardHardware.h"

namespace vexo::host {
namespace {

EFI_STATUS EFIAPI GetRecord(CPU_NAME_PROTOCOL *This, UINTN, CPU_NAME_RECORD **Record) {
  if (This == nullptr || Record == nullptr) return EFI_INVALID_PARAMETER;
  *Record = &reinterpret_cast<BoardHardware::CpuName *>(This)->record;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS InstallCpuName(BoardHardware &board) {
  BoardHardware::CpuName &cpu = board.cpuName;
  cpu.name.fill(0);
  for (UINT32 i = 0; i < 3; ++i) {
    UINT32 regs[4] = {};
    board.platform.Board().Cpuid(0x80000002 + i, 0, &regs[0], &regs[1], &regs[2], &regs[3]);
    std::memcpy(cpu.name.data() + 16 * i, regs, sizeof(regs));
  }
  // Brand strings may start with blanks; the name starts at its first character.
  size_t first = 0;
  while (first < 48 && cpu.name[first] == ' ') ++first;
  std::memmove(cpu.name.data(), cpu.name.data() + first, 48 - first);
  std::memset(cpu.name.data() + 48 - first, 0, first);
  cpu.protocol.GetRecord = GetRecord;
  cpu.record = {};
  cpu.record.Name = cpu.name.data();
  return InstallOnNewHandle(board.platform, CPU_NAME_PROTOCOL_GUID, &cpu.protocol);
}

}  // namespace vexo::host
