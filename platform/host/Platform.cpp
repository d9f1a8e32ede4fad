/*
 * Assembles the firmware core for one boot: it owns the services, fills the three UEFI tables,
 * seals them with CRCs and installs the HOB list and two core protocols. Construction order
 * matters, because the platform must be the current one before anything is published or installed
 * through it. Later table changes go through InstallConfigurationTable, which keeps the system
 * table's pointer, count and checksum in step. Destruction runs the other way: attached components
 * go first, then the platform leaves the live list, and the core services go last.
 */
#include "Platform.h"

#include "BoardModel.h"
#include "Clock.h"
#include "Crc32.h"
#include "EventManager.h"
#include "HandleDatabase.h"
#include "HobList.h"
#include "ImageServices.h"
#include "Pool.h"
#include "ServiceTables.h"
#include "StatusCodeLog.h"
#include "VariableStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vexo::host {
namespace {

// Platforms alive, newest last: the services route to the newest.
std::vector<Platform *> &LivePlatforms() {
  // Created on first use, so it does not depend on the initialization order of other globals.
  static std::vector<Platform *> live;
  return live;
}

// Derives a second file beside the variable store, so "vars.bin" gives "vars.bin.cmos"; an empty
// path stays empty instead of becoming a file named ".cmos".
std::string CmosPathFor(const std::string &variableStorePath) {
  return variableStorePath.empty() ? std::string() : variableStorePath + ".cmos";
}

// The checksum covers HeaderSize bytes including the CRC32 field itself, so that field has to be
// zero while it is computed.
template <class Table>
void SealHeader(Table &table) {
  table.Hdr.CRC32 = 0;
  table.Hdr.CRC32 = Crc32(&table, table.Hdr.HeaderSize);
}

char16_t kFirmwareVendor[] = u"Vexo";
constexpr UINT32 kFirmwareRevision = 0x00010000;

}  // namespace

// Members are built in declaration order and destroyed in reverse. The log, clock and pool must
// stay above the members that take references to them, and events above handles.
struct Platform::Impl {
  explicit Impl(const PlatformOptions &opts)
      : options(opts),
        clock(opts.time, opts.rtcStart),
        pool(log),
        events(clock, log),
        handles(events, pool),
        variables(opts.variableStorePath, log),
        board(clock, log, CmosPathFor(opts.variableStorePath)) {}

  PlatformOptions options;
  StatusCodeLog log;
  Clock clock;
  Pool pool;
  EventManager events;
  HandleDatabase handles;
  VariableStore variables;
  BoardModel board;
  std::unique_ptr<HobList> hobs;

  EFI_SYSTEM_TABLE systemTable{};
  EFI_BOOT_SERVICES bootServices{};
  EFI_RUNTIME_SERVICES runtimeServices{};
  std::vector<EFI_CONFIGURATION_TABLE> configurationTables;
  ImageServices *images = nullptr;
  EFI_HANDLE statusCodeHandle = nullptr;
  EFI_HANDLE boardBusHandle = nullptr;
};

Platform::Platform(const PlatformOptions &options) : impl_(std::make_unique<Impl>(options)) {
  Impl &p = *impl_;
  p.events.SetCloseListener([this](EFI_EVENT event) { impl_->handles.OnEventClosed(event); });

  // HeaderSize spans the whole table, not just the header, and must be set before UpdateTableCrcs,
  // which uses it as the length to checksum.
  p.bootServices.Hdr = {EFI_BOOT_SERVICES_SIGNATURE, EFI_SPECIFICATION_REVISION, sizeof(EFI_BOOT_SERVICES), 0, 0};
  FillBootServices(p.bootServices);
  p.runtimeServices.Hdr = {EFI_RUNTIME_SERVICES_SIGNATURE, EFI_SPECIFICATION_REVISION, sizeof(EFI_RUNTIME_SERVICES),
                           0, 0};
  FillRuntimeServices(p.runtimeServices);
  p.systemTable.Hdr = {EFI_SYSTEM_TABLE_SIGNATURE, EFI_SPECIFICATION_REVISION, sizeof(EFI_SYSTEM_TABLE), 0, 0};
  p.systemTable.FirmwareVendor = kFirmwareVendor;
  p.systemTable.FirmwareRevision = kFirmwareRevision;
  p.systemTable.BootServices = &p.bootServices;
  p.systemTable.RuntimeServices = &p.runtimeServices;
  UpdateTableCrcs();

  // From here Current() returns this platform. This precedes the HOB list because publishing it
  // signals an event group.
  LivePlatforms().push_back(this);

  // The HobList constructor publishes at once, so this callback first runs while p.hobs is still
  // null; InstallConfigurationTable must not call Hobs().
  p.hobs = std::make_unique<HobList>(options.bootMode,
                                     [this](VOID *list) { InstallConfigurationTable(EFI_HOB_LIST_GUID, list); });
  // Both handles start out null, which asks the database to create a new handle for each protocol.
  EFI_STATUS status = p.handles.InstallProtocolInterface(&p.statusCodeHandle, &EFI_STATUS_CODE_RUNTIME_PROTOCOL_GUID,
                                                         EFI_NATIVE_INTERFACE, p.log.Protocol());
  if (!EFI_ERROR(status)) {
    status = p.handles.InstallProtocolInterface(&p.boardBusHandle, &VEXO_BOARD_BUS_PROTOCOL_GUID,
                                                EFI_NATIVE_INTERFACE, p.board.Protocol());
  }
  if (EFI_ERROR(status)) {
    std::fprintf(stderr, "vexo platform: cannot install the core protocols\n");
    std::abort();
  }
}

Platform::~Platform() {
  // Host components first, newest first, while the core services still work for them.
  for (auto it = componentOrder_.rbegin(); it != componentOrder_.rend(); ++it) {
    // A type attached more than once is listed more than once: for A, B, A the walk erases A, then
    // B, and the last erase finds nothing.
    components_.erase(*it);
  }
  components_.clear();
  componentOrder_.clear();
  impl_->images = nullptr;
  auto &live = LivePlatforms();
  // Removal is by value, not from the back, so platforms may be destroyed in any order. impl_ is
  // released after this body, when Current() can no longer return this platform.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Platform *Platform::Current() {
  auto &live = LivePlatforms();
  return live.empty() ? nullptr : live.back();
}

EFI_SYSTEM_TABLE *Platform::SystemTable() { return &impl_->systemTable; }
EFI_BOOT_SERVICES *Platform::BootServices() { return &impl_->bootServices; }
EFI_RUNTIME_SERVICES *Platform::RuntimeServices() { return &impl_->runtimeServices; }
Clock &Platform::GetClock() { return impl_->clock; }
Pool &Platform::GetPool() { return impl_->pool; }
HandleDatabase &Platform::Handles() { return impl_->handles; }
EventManager &Platform::Events() { return impl_->events; }
VariableStore &Platform::Variables() { return impl_->variables; }
StatusCodeLog &Platform::StatusCodes() { return impl_->log; }
HobList &Platform::Hobs() { return *impl_->hobs; }
BoardModel &Platform::Board() { return impl_->board; }
const PlatformOptions &Platform::Options() const { return impl_->options; }
EFI_HANDLE Platform::StatusCodeHandle() const { return impl_->statusCodeHandle; }
EFI_HANDLE Platform::BoardBusHandle() const { return impl_->boardBusHandle; }

void Platform::Dispatch() {
  impl_->clock.Poll();
  impl_->events.DispatchPending();
}

void Platform::SetImageServices(ImageServices *services) { impl_->images = services; }
ImageServices *Platform::GetImageServices() { return impl_->images; }

// Entries are unique by GUID. Removing an absent one returns EFI_NOT_FOUND before any CRC update
// or signal; adding, replacing and removing all signal the group.
EFI_STATUS Platform::InstallConfigurationTable(const EFI_GUID &guid, VOID *table) {
  auto &tables = impl_->configurationTables;
  auto it = std::find_if(tables.begin(), tables.end(),
                         [&](const EFI_CONFIGURATION_TABLE &entry) { return entry.VendorGuid == guid; });
  if (table == nullptr) {
    if (it == tables.end()) {
      return EFI_NOT_FOUND;
    }
    tables.erase(it);
  } else if (it != tables.end()) {
    it->VendorTable = table;
  } else {
    tables.push_back(EFI_CONFIGURATION_TABLE{guid, table});
  }
  // Adding an entry can move the array, so pointer and count are refreshed on each change. Both
  // lie under the system table's CRC, so sealing follows, and the signal comes last so that notify
  // functions see the finished table.
  impl_->systemTable.NumberOfTableEntries = tables.size();
  impl_->systemTable.ConfigurationTable = tables.empty() ? nullptr : tables.data();
  UpdateTableCrcs();
  // UEFI signals the event group named by the table's GUID.
  impl_->events.SignalGroup(guid);
  return EFI_SUCCESS;
}

// The order of the three is free: the system table holds only pointers to the other two, so their
// new checksums do not alter its own.
void Platform::UpdateTableCrcs() {
  SealHeader(impl_->bootServices);
  SealHeader(impl_->runtimeServices);
  SealHeader(impl_->systemTable);
}

}  // namespace vexo::host
