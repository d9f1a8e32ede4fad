// Writer of resource packages: a header, a table of {id, kind, offset, size} and the PNG blobs,
// the layout the board's resource package reader serves (uefi/ResourcePackage.h).
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <uefi/ResourcePackage.h>

#include <optional>

namespace vexo::fwbuild {

class ResourcePackageBuilder {
 public:
  // False for a blob that is not a PNG, an id already added or a full table.
  bool AddPng(UINT16 id, Bytes png);
  // Nullopt when the package would not fit its 32-bit offsets.
  std::optional<Bytes> Build() const;

 private:
  struct Entry {
    UINT16 id;
    Bytes blob;
  };
  std::vector<Entry> entries_;
};

}  // namespace vexo::fwbuild
