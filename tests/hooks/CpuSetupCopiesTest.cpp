// When setup's data is ready: the copy of the processor's setup variable is taken for a
// two-package processor of family 80h or 81h, as CPUID 0x80000001 reports it, and for no
// other; the copy is a block of its own with the working copy's bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "BoardModel.h"
#include "cache/CacheWorld.h"
#include "engine/hooks/HookRoutines.h"
#include "pages/boardhooks/CpuFamilySetupCopies.h"

namespace vexo::test {
namespace {

constexpr UINT16 kCpuSetupSize = 8;

class CpuSetupCopies : public CacheWorld {
 protected:
  void BuildVarStores(fwbuild::IfrBuilder &b) override {
    b.VarStoreEfi(CPU_SPECIFIC_SETUP_GUID, 3, 7, kCpuSetupSize, "CpuSetup");
  }
  void BuildForms(fwbuild::IfrBuilder &b) override {
    CacheWorld::BuildForms(b);
    b.CheckBox(CacheQuestion(5, 3, 3));
  }
  void TearDown() override {
    ResetCpuSpecificSetupState();
    CacheWorld::TearDown();
  }

  UINT32 CpuSetupIndex() {
    for (UINT32 i = 0; i < VariableCount(gForms.Tables); ++i) {
      const SetupVariable *v = VariableAt(gForms.Tables, i);
      if (v != nullptr && std::memcmp(&v->VariableGuid, &CPU_SPECIFIC_SETUP_GUID, sizeof(EFI_GUID)) == 0) return i;
    }
    return ~0u;
  }
};

TEST_F(CpuSetupCopies, OnlyATwoPackagePartOfItsFamilyGetsACopy) {
  StartEngine();
  EnterSetup();
  const UINT32 index = CpuSetupIndex();
  ASSERT_NE(index, ~0u);
  gVariableCache.Working[index].Bytes[3] = 0x5A;
  struct Case {
    const char *name;
    UINT32 eax, ebx;
    bool family80, family81;
  };
  const Case cases[] = {
      {"the host's own model", 0, 0, false, false},  // 0: the board's CPUID table as it is
      {"family 80h, two packages", 0x00800F11, 2u << 28, true, false},
      {"family 81h, two packages", 0x00810F82, 2u << 28, false, true},
      {"family 80h, one package", 0x00800F11, 1u << 28, false, false},
      {"family 82h, two packages", 0x00820F00, 2u << 28, false, false},
  };
  for (const Case &c : cases) {
    ResetCpuSpecificSetupState();
    if (c.eax != 0) platform().Board().SetCpuid(0x80000001, 0, c.eax, c.ebx, 0, 0);
    LoadCpuSpecificSetupFamily80();
    LoadCpuSpecificSetupFamily81();
    const bool want[2] = {c.family80, c.family81};
    for (int slot = 0; slot < 2; ++slot) {
      const CpuSetupCopy &copy = gCpuSpecificSetup.Family[slot];
      EXPECT_EQ(copy.Loaded, want[slot]) << c.name << " slot " << slot;
      if (!want[slot]) continue;
      ASSERT_EQ(copy.Size, kCpuSetupSize) << c.name;
      EXPECT_NE(copy.Bytes, gVariableCache.Working[index].Bytes) << "a block of its own";
      EXPECT_EQ(std::memcmp(copy.Bytes, gVariableCache.Working[index].Bytes, kCpuSetupSize), 0) << c.name;
    }
  }
}

}  // namespace
}  // namespace vexo::test
