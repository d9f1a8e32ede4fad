// The routine shapes the hook table holds. Each group's routines share the shape of the
// dispatcher that raises the hook, so every call goes through the routine's own type.
#pragma once

#include <uefi/KeyCode.h>
#include <uefi/Uefi.h>

#include <array>
#include <span>

#include "engine/hooks/HookIds.h"

namespace vexo {

inline constexpr UINTN kEngineOptionCount = 15;

// The click part of a pointer action record.
struct PointerClick {
  UINT32 Column;
  UINT32 Row;
  UINT32 ClickCode;
};
static_assert(sizeof(PointerClick) == 12);

// The 15 option bytes a text-mode object asks for; a NULL position is not wanted.
struct EngineOptionPointers {
  std::array<UINT8 *, kEngineOptionCount> Option{};
};

using HookRoutine0 = VOID (*)();
using HookRoutine1 = UINTN (*)(VOID *Argument);
using HookRoutine2 = VOID (*)(VOID *First, VOID *Second);
using PostStartRoutine = UINT8 (*)();
using MapKeyRoutine = UINT32 (*)(KeyRecord *Key);
using EngineOptionsRoutine = EFI_STATUS (*)(const EngineOptionPointers &Options);
using MapPointerRoutine = UINT32 (*)(const PointerClick *Click);

enum class HookKind : UINT8 { Plain, OneArgument, TwoArguments, PostStart, MapKey, EngineOptions, MapPointer };

struct HookRoutine {
  HookKind Kind;
  union {
    HookRoutine0 Plain;
    HookRoutine1 OneArgument;
    HookRoutine2 TwoArguments;
    PostStartRoutine PostStart;
    MapKeyRoutine MapKey;
    EngineOptionsRoutine EngineOptions;
    MapPointerRoutine MapPointer;
  } Fn;

  constexpr HookRoutine(HookRoutine0 f) : Kind(HookKind::Plain), Fn{.Plain = f} {}
  constexpr HookRoutine(HookRoutine1 f) : Kind(HookKind::OneArgument), Fn{.OneArgument = f} {}
  constexpr HookRoutine(HookRoutine2 f) : Kind(HookKind::TwoArguments), Fn{.TwoArguments = f} {}
  constexpr HookRoutine(PostStartRoutine f) : Kind(HookKind::PostStart), Fn{.PostStart = f} {}
  constexpr HookRoutine(MapKeyRoutine f) : Kind(HookKind::MapKey), Fn{.MapKey = f} {}
  constexpr HookRoutine(EngineOptionsRoutine f) : Kind(HookKind::EngineOptions), Fn{.EngineOptions = f} {}
  constexpr HookRoutine(MapPointerRoutine f) : Kind(HookKind::MapPointer), Fn{.MapPointer = f} {}
};

// One hook: its id, the dispatcher shape, and its routines in the order they run (may be empty).
struct HookGroup {
  HookId Id;
  HookKind Kind;
  std::span<const HookRoutine> Routines;
};

using HookTableView = std::span<const HookGroup>;

}  // namespace vexo
