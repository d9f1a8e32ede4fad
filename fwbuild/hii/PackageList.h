// Assembles an HII package list: the list header, the packages in order and the end package.
#pragma once

#include <uefi/HiiPackage.h>

#include <vector>

namespace vexo::fwbuild {

class PackageListBuilder {
 public:
  explicit PackageListBuilder(const EFI_GUID &guid) : guid_(guid) {}
  PackageListBuilder &Add(const std::vector<UINT8> &package);
  PackageListBuilder &Add(const std::vector<std::vector<UINT8>> &packages);
  std::vector<UINT8> Build() const;

 private:
  EFI_GUID guid_;
  std::vector<UINT8> packages_;
};

// A device-path package holding path (end node included).
std::vector<UINT8> DevicePathPackage(const std::vector<UINT8> &path);

}  // namespace vexo::fwbuild
