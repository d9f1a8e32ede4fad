/*
 * Collects encoded HII packages as one flat run of bytes, then puts the list header in front and a
 * 4-byte end package behind. Packages keep the order of the Add calls.
 */
#include "fwbuild/hii/PackageList.h"

#include <cstring>
#include <stdexcept>

namespace vexo::fwbuild {

PackageListBuilder &PackageListBuilder::Add(const std::vector<UINT8> &package) {
  // The size test comes first because the length is read out of the header bytes.
  if (package.size() < sizeof(EFI_HII_PACKAGE_HEADER) || HiiPackageLength(package.data()) != package.size()) {
    throw std::invalid_argument("package length does not match its header");
  }
  packages_.insert(packages_.end(), package.begin(), package.end());
  return *this;
}

PackageListBuilder &PackageListBuilder::Add(const std::vector<std::vector<UINT8>> &packages) {
  for (const auto &p : packages) Add(p);
  return *this;
}

std::vector<UINT8> PackageListBuilder::Build() const {
  std::vector<UINT8> out(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
  out.insert(out.end(), packages_.begin(), packages_.end());
  UINT8 end[4];
  SetHiiPackageHeader(end, 4, EFI_HII_PACKAGE_END);
  out.insert(out.end(), end, end + 4);
  // The length counts the list header and the end package too, so it is filled in last, over the
  // space left free at the front.
  EFI_HII_PACKAGE_LIST_HEADER header{guid_, (UINT32)out.size()};
  std::memcpy(out.data(), &header, sizeof(header));
  return out;
}

std::vector<UINT8> DevicePathPackage(const std::vector<UINT8> &path) {
  std::vector<UINT8> out(4);
  out.insert(out.end(), path.begin(), path.end());
  SetHiiPackageHeader(out.data(), (UINT32)out.size(), EFI_HII_PACKAGE_DEVICE_PATH);
  return out;
}

}  // namespace vexo::fwbuild
