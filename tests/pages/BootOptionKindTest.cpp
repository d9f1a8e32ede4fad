// The boot page's icon class of a boot option by its device path: BBS device types, a CD-ROM
// media node anywhere in an EFI path (the same class as a BBS CD-ROM), and a BBS node too short
// to hold its device type.
#include <gtest/gtest.h>

#include <vector>

#include "lib/DevicePathLib.h"
#include "pages/start/BootOptionKind.h"

using namespace vexo;
using namespace vexo::pages;

namespace {

std::vector<UINT8> Node(UINT8 type, UINT8 subType, std::vector<UINT8> body) {
  const UINT16 length = (UINT16)(4 + body.size());
  std::vector<UINT8> node = {type, subType, (UINT8)length, (UINT8)(length >> 8)};
  node.insert(node.end(), body.begin(), body.end());
  return node;
}

std::vector<UINT8> Path(std::initializer_list<std::vector<UINT8>> nodes) {
  std::vector<UINT8> path;
  for (const auto &node : nodes) path.insert(path.end(), node.begin(), node.end());
  const std::vector<UINT8> end = {0x7F, 0xFF, 4, 0};
  path.insert(path.end(), end.begin(), end.end());
  return path;
}

std::vector<UINT8> Bbs(UINT16 deviceType) {
  return Node(5, 1, {(UINT8)deviceType, (UINT8)(deviceType >> 8), 0, 0, 'x', 0});
}

TEST(BootOptionKind, ByBbsDeviceTypeOrCdRomMedia) {
  const std::vector<UINT8> pci = Node(1, 1, {0, 0x1F});
  const std::vector<UINT8> cdrom = Node(4, 2, std::vector<UINT8>(20, 0));
  const std::vector<UINT8> hardDrive = Node(4, 1, std::vector<UINT8>(38, 0));
  struct Case {
    const char *name;
    std::vector<UINT8> path;
    BootOptionKind kind;
  };
  const Case cases[] = {
      {"BBS floppy", Path({Bbs(1)}), BootOptionKind::Floppy},
      {"BBS CD-ROM", Path({Bbs(3)}), BootOptionKind::CdRom},
      {"BBS USB", Path({Bbs(5)}), BootOptionKind::Usb},
      {"BBS hard disk", Path({Bbs(2)}), BootOptionKind::Other},
      {"BBS node without its device type", Path({Node(5, 1, {})}), BootOptionKind::Other},
      {"EFI CD-ROM media behind a PCI node", Path({pci, cdrom}), BootOptionKind::CdRom},
      {"EFI hard drive", Path({pci, hardDrive}), BootOptionKind::Other},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(BootOptionKindOfPath(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(c.path.data())), c.kind)
        << c.name;
  }
  EXPECT_EQ(BootOptionKindOfPath(nullptr), BootOptionKind::Other);
}

}  // namespace
