/*
 * Keeps one flash image behind two backends and picks between them afresh on each call, by whether
 * the platform's options name a variable store path. Both functions ask StoreOf first and turn to
 * a MemoryFlash attached to the platform only when it gives none, so a read finds an earlier write
 * only while that option is unchanged.
 */
#include "board/driver/BoardFlashStore.h"

#include "StatusCodeLog.h"
#include "StoreFile.h"

namespace vexo::board {
namespace {

constexpr UINT32 kFlashStoreKind = 0x48534c46;  // "FLSH"

// The flash contents of a platform without a store file.
struct MemoryFlash {
  std::optional<std::vector<UINT8>> image;
};

std::optional<host::StoreFile> StoreOf(host::Platform &platform) {
  const std::string &variables = platform.Options().variableStorePath;
  if (variables.empty()) return std::nullopt;
  return host::StoreFile(variables + ".flash", kFlashStoreKind, platform.StatusCodes());
}

}  // namespace

std::optional<std::vector<UINT8>> ReadBoardFlash(host::Platform &platform) {
  if (auto store = StoreOf(platform)) return store->Load();
  MemoryFlash *memory = platform.Find<MemoryFlash>();
  return memory != nullptr ? memory->image : std::nullopt;
}

EFI_STATUS WriteBoardFlash(host::Platform &platform, std::span<const UINT8> image) {
  if (auto store = StoreOf(platform)) return store->Save(image);
  MemoryFlash *memory = platform.Find<MemoryFlash>();
  if (memory == nullptr) memory = &platform.Attach(std::make_unique<MemoryFlash>());
  // Even an empty span sets the optional, so a later read returns an empty image, not nullopt.
  memory->image.emplace(image.begin(), image.end());
  return EFI_SUCCESS;
}

}  // namespace vexo::board
