/*
 * Keeps one process-wide map from names to entry points, and takes its lock for every
 * registration, removal and lookup.
 */
#include "platform/host/fv/HostEntryRegistry.h"

#include <mutex>
#include <unordered_map>

namespace vexo::host {
namespace {

struct Registry {
  std::mutex lock;
  std::unordered_map<std::string, EFI_IMAGE_ENTRY_POINT> entries;
};

Registry &TheRegistry() {
  // Created on first use, so it is ready even for registrations made during static initialisation.
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterHostEntryPoint(const std::string &name, EFI_IMAGE_ENTRY_POINT entry) {
  Registry &r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.entries[name] = entry;
}

void UnregisterHostEntryPoint(const std::string &name) {
  Registry &r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.entries.erase(name);
}

EFI_IMAGE_ENTRY_POINT FindHostEntryPoint(const std::string &name) {
  Registry &r = TheRegistry();
  std::lock_guard guard(r.lock);
  auto it = r.entries.find(name);
  return it == r.entries.end() ? nullptr : it->second;
}

}  // namespace vexo::host
