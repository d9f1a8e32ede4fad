// A platform with the demo board image installed (HII, image services, the volume).
#pragma once

#include "PlatformFixture.h"
#include "board/data/BoardGuids.h"
#include "board/driver/BoardImageDispatch.h"

namespace vexo::test {

inline std::vector<UINT8> BoardImageBytes() {
  std::vector<UINT8> bytes;
  // EXPECT is used because ASSERT returns without a value, which this function cannot do.
  EXPECT_TRUE(board::ReadBoardImage(VEXO_BOARD_FD, &bytes)) << VEXO_BOARD_FD;
  return bytes;
}

class BoardWorld : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ASSERT_EQ(board::InstallBoardImage(platform(), BoardImageBytes(), &fv), EFI_SUCCESS);
  }

  template <class T>
  T *Locate(const EFI_GUID &guid) {
    // LocateProtocol takes a pointer to a non-const GUID, hence the copy.
    EFI_GUID g = guid;
    VOID *p = nullptr;
    EXPECT_EQ(bs()->LocateProtocol(&g, nullptr, &p), EFI_SUCCESS);
    return static_cast<T *>(p);
  }

  // Belongs to the current platform; after Reboot it is stale until the image is installed again.
  EFI_HANDLE fv = nullptr;
};

}  // namespace vexo::test
