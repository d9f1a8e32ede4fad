#include "board/gen/ImagePackage.h"

#include "board/gen/CursorArt.h"
#include "fwbuild/image/ResourcePackageWriter.h"

namespace vexo::board {

std::optional<std::vector<UINT8>> BuildImagePackage() {
  std::optional<std::vector<UINT8>> arrow = DrawArrowCursorPng();
  std::optional<std::vector<UINT8>> hand = DrawHandCursorPng();
  if (!arrow || !hand) return std::nullopt;
  fwbuild::ResourcePackageBuilder package;
  if (!package.AddPng(kArrowCursorId, std::move(*arrow)) || !package.AddPng(kHandCursorId, std::move(*hand))) {
    return std::nullopt;
  }
  return package.Build();
}

}  // namespace vexo::board
