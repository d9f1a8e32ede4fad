// The host platform: one instance per boot (or per test) that plays the UEFI firmware core
// around the driver. It builds a real EFI_SYSTEM_TABLE whose services are backed by the
// components below; host-side code (HII, consoles, file systems, the simulator) installs its
// protocols through that same table, exactly as firmware drivers would.
#pragma once

#include <uefi/Uefi.h>

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace vexo::host {

class Clock;
class Pool;
class HandleDatabase;
class EventManager;
class VariableStore;
class StatusCodeLog;
class HobList;
class BoardModel;
class ImageServices;

enum class TimeMode { Virtual, Real };

struct PlatformOptions {
  TimeMode time = TimeMode::Virtual;
  // Variable store file; empty keeps variables in memory only.
  std::string variableStorePath;
  EFI_BOOT_MODE bootMode = BOOT_WITH_FULL_CONFIGURATION;
  // RTC start value in virtual time (UTC); a zero Year means 2026-01-01 00:00:00.
  EFI_TIME rtcStart{};
};

// Thrown by ResetSystem: it never returns to the driver, it unwinds to the harness.
struct PlatformReset {
  EFI_RESET_TYPE type;
  EFI_STATUS status;
};

class Platform {
 public:
  explicit Platform(const PlatformOptions &options = {});
  ~Platform();
  Platform(const Platform &) = delete;
  Platform &operator=(const Platform &) = delete;

  // The platform whose services the system table currently routes to (the last one made
  // and not yet destroyed). UEFI services carry no context pointer, so exactly one is active.
  static Platform *Current();

  EFI_SYSTEM_TABLE *SystemTable();
  EFI_BOOT_SERVICES *BootServices();
  EFI_RUNTIME_SERVICES *RuntimeServices();

  Clock &GetClock();
  Pool &GetPool();
  HandleDatabase &Handles();
  EventManager &Events();
  VariableStore &Variables();
  StatusCodeLog &StatusCodes();
  HobList &Hobs();
  BoardModel &Board();
  const PlatformOptions &Options() const;

  // Host components that live as long as this boot (HII database, consoles, disks ...).
  // Attach keeps one instance per type; Find returns nullptr when none was attached.
  template <class T>
  T &Attach(std::unique_ptr<T> component) {
    T &ref = *component;
    components_[std::type_index(typeid(T))] = std::shared_ptr<void>(component.release(), [](void *p) {
      delete static_cast<T *>(p);
    });
    componentOrder_.push_back(std::type_index(typeid(T)));
    return ref;
  }
  template <class T>
  T *Find() {
    auto it = components_.find(std::type_index(typeid(T)));
    return it == components_.end() ? nullptr : static_cast<T *>(it->second.get());
  }

  // Runs pending notify functions and timers that are due, as the firmware does when the TPL
  // drops: used by host loops that poll without calling a waiting service.
  void Dispatch();

  // LoadImage, StartImage, Exit and UnloadImage route here (not owned; nullptr detaches).
  void SetImageServices(ImageServices *services);
  ImageServices *GetImageServices();

  // Adds, replaces or (Table == nullptr) removes a configuration table, as the boot service.
  EFI_STATUS InstallConfigurationTable(const EFI_GUID &guid, VOID *table);
  // Recomputes the table header CRCs after host code changed a field of a table
  // (e.g. the console handles and protocols of the system table).
  void UpdateTableCrcs();
  // Handles on which the platform installed the status-code and board-bus protocols.
  EFI_HANDLE StatusCodeHandle() const;
  EFI_HANDLE BoardBusHandle() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> components_;
  std::vector<std::type_index> componentOrder_;
};

}  // namespace vexo::host
