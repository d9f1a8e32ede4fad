/*
 * Acts as a driver with HII forms: it installs a handle with a device path and, if asked, a config
 * access protocol, and publishes package lists on that handle. Settings live in stores, either as
 * a block of bytes or as a named value. Requests from the firmware side arrive in static protocol
 * functions, which find the object, log the string and pass it to a test's hook or to the default
 * handling. The defaults parse the string and answer its first block, using the config routing
 * protocol for byte blocks. The object must stay at one address while its protocols are installed.
 */
#include "tests/support/hii/FakeHiiDriver.h"

#include <algorithm>
#include <cstring>

#include "lib/ConfigString.h"
#include "lib/Utf16.h"

namespace vexo::fakes {
namespace {

// The text is copied with its terminator into pool memory that the caller then owns. On failure
// *out is left as it was.
EFI_STATUS CopyToPool(EFI_BOOT_SERVICES *bs, const std::u16string &text, EFI_STRING *out) {
  VOID *buffer = nullptr;
  const UINTN size = (text.size() + 1) * sizeof(CHAR16);
  EFI_STATUS status = bs->AllocatePool(EfiBootServicesData, size, &buffer);
  if (EFI_ERROR(status)) return status;
  std::memcpy(buffer, text.c_str(), size);
  *out = static_cast<EFI_STRING>(buffer);
  return EFI_SUCCESS;
}

}  // namespace

// A constructor cannot return a status, so the result of the installation is kept in status_.
FakeHiiDriver::FakeHiiDriver(EFI_SYSTEM_TABLE *systemTable, const EFI_GUID &vendorGuid, bool withConfigAccess)
    : st_(systemTable), hasAccess_(withConfigAccess) {
  // The path is a single vendor node, told apart by its GUID, followed by the end node: 20 + 4 =
  // 24 bytes.
  devicePath_.resize(sizeof(VENDOR_DEVICE_PATH) + sizeof(EFI_DEVICE_PATH_PROTOCOL));
  auto *vendor = reinterpret_cast<VENDOR_DEVICE_PATH *>(devicePath_.data());
  vendor->Header.Type = HARDWARE_DEVICE_PATH;
  vendor->Header.SubType = HW_VENDOR_DP;
  SetDevicePathNodeLength(&vendor->Header, sizeof(VENDOR_DEVICE_PATH));
  vendor->Guid = vendorGuid;
  auto *end = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(devicePath_.data() + sizeof(VENDOR_DEVICE_PATH));
  end->Type = END_DEVICE_PATH_TYPE;
  end->SubType = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  SetDevicePathNodeLength(end, sizeof(EFI_DEVICE_PATH_PROTOCOL));

  access_.protocol = {ExtractConfig, RouteConfig, Callback};
  // The protocol functions get nothing but This, so the owner pointer is stored next to the
  // protocol and found again by casting This to AccessBlock. That cast needs the protocol to be
  // the first member.
  access_.owner = this;
  EFI_GUID dpGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_GUID caGuid = EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID;
  if (hasAccess_) {
    status_ = st_->BootServices->InstallMultipleProtocolInterfaces(&handle_, &dpGuid, devicePath_.data(), &caGuid,
                                                                    &access_.protocol, nullptr);
  } else {
    status_ = st_->BootServices->InstallMultipleProtocolInterfaces(&handle_, &dpGuid, devicePath_.data(), nullptr);
  }
}

// Package lists go first, while the driver handle they were published on still exists.
FakeHiiDriver::~FakeHiiDriver() {
  if (EFI_HII_DATABASE_PROTOCOL *db = Database()) {
    for (EFI_HII_HANDLE h : published_) db->RemovePackageList(db, h);
  }
  // Without a handle the installation did not succeed, so there is nothing to uninstall.
  if (handle_ == nullptr) return;
  EFI_GUID dpGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_GUID caGuid = EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID;
  // The same interface pointers have to be passed as at installation, so this branch must match
  // the one in the constructor.
  if (hasAccess_) {
    st_->BootServices->UninstallMultipleProtocolInterfaces(handle_, &dpGuid, devicePath_.data(), &caGuid,
                                                           &access_.protocol, nullptr);
  } else {
    st_->BootServices->UninstallMultipleProtocolInterfaces(handle_, &dpGuid, devicePath_.data(), nullptr);
  }
}

// Looked up anew on each call, so a database installed after this object was built is still found.
// Null means there is none.
EFI_HII_DATABASE_PROTOCOL *FakeHiiDriver::Database() const {
  EFI_GUID guid = EFI_HII_DATABASE_PROTOCOL_GUID;
  VOID *db = nullptr;
  if (EFI_ERROR(st_->BootServices->LocateProtocol(&guid, nullptr, &db))) return nullptr;
  return static_cast<EFI_HII_DATABASE_PROTOCOL *>(db);
}

EFI_HII_CONFIG_ROUTING_PROTOCOL *FakeHiiDriver::Routing() const {
  EFI_GUID guid = EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID;
  VOID *routing = nullptr;
  if (EFI_ERROR(st_->BootServices->LocateProtocol(&guid, nullptr, &routing))) return nullptr;
  return static_cast<EFI_HII_CONFIG_ROUTING_PROTOCOL *>(routing);
}

EFI_STATUS FakeHiiDriver::Publish(const std::vector<UINT8> &packageList, EFI_HII_HANDLE *hiiHandle) {
  EFI_HII_DATABASE_PROTOCOL *db = Database();
  if (db == nullptr) return EFI_NOT_FOUND;
  EFI_HII_HANDLE h = nullptr;
  EFI_STATUS status = db->NewPackageList(
      db, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER *>(packageList.data()), handle_, &h);
  if (EFI_ERROR(status)) return status;
  // Remembered so that the destructor can remove lists the test did not unpublish.
  published_.push_back(h);
  if (hiiHandle) *hiiHandle = h;
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiDriver::Unpublish(EFI_HII_HANDLE hiiHandle) {
  auto it = std::find(published_.begin(), published_.end(), hiiHandle);
  if (it == published_.end()) return EFI_NOT_FOUND;
  // Forgotten before the removal is tried, so the destructor does not try it a second time even if
  // this one fails. Handles this driver did not publish are refused above.
  published_.erase(it);
  EFI_HII_DATABASE_PROTOCOL *db = Database();
  return db ? db->RemovePackageList(db, hiiHandle) : EFI_NOT_FOUND;
}

void FakeHiiDriver::AddBufferStore(const EFI_GUID &guid, const std::u16string &name, std::vector<UINT8> bytes) {
  stores_.push_back(BufferStore{guid, name, std::move(bytes)});
}

// Gives direct access to the stored bytes, so a test can inspect or change them. The first match
// wins, and named values are found as well as byte blocks.
std::vector<UINT8> *FakeHiiDriver::Store(const EFI_GUID &guid, const std::u16string &name) {
  for (BufferStore &s : stores_) {
    if (s.guid == guid && s.name == name) return &s.bytes;
  }
  return nullptr;
}

// The number of bytes given here fixes the width of the value: RouteNames refuses anything wider
// and pads anything shorter.
void FakeHiiDriver::AddNameValue(const EFI_GUID &guid, const std::u16string &name, std::vector<UINT8> bytes) {
  stores_.push_back(BufferStore{guid, name, std::move(bytes), true});
}

FakeHiiDriver::BufferStore *FakeHiiDriver::NameValueOf(const EFI_GUID &guid, std::u16string_view name) {
  for (BufferStore &s : stores_) {
    if (s.nameValue && s.guid == guid && s.name == name) return &s;
  }
  return nullptr;
}

// "&<name>" elements answered as "&<name>=<value as one hex number>" after the request's header.
EFI_STATUS FakeHiiDriver::ExtractNames(std::u16string_view text, const ConfigBlock &block, EFI_STRING *results,
                                       UINTN *progress) {
  // The block's parts refer to positions in text, so this must be the same string the block was
  // parsed from.
  std::u16string answer(block.Header(text));
  for (const ConfigElement &e : block.elements) {
    const BufferStore *s = NameValueOf(block.guid, e.label);
    // A request names values without giving them, so "name=value" is refused like an unknown name.
    // Progress then points at the refused element, and the answer built so far is dropped.
    if (s == nullptr || e.hasValue) {
      *progress = e.start;
      return EFI_NOT_FOUND;
    }
    answer += u"&";
    answer += e.label;
    answer += u"=";
    AppendConfigNumber(answer, s->bytes.data(), s->bytes.size());
  }
  *progress = block.end;
  return CopyToPool(st_->BootServices, answer, results);
}

// "&<name>=<hex number>" elements stored, the number no wider than the name's value.
EFI_STATUS FakeHiiDriver::RouteNames(const ConfigBlock &block, UINTN *progress) {
  // Elements are stored as they are reached, so those ahead of a refused one keep their new
  // values; progress tells the caller where it stopped.
  for (const ConfigElement &e : block.elements) {
    BufferStore *s = NameValueOf(block.guid, e.label);
    std::vector<UINT8> value;
    if (s == nullptr || !e.hasValue || !DecodeConfigNumber(e.value, &value) || value.size() > s->bytes.size()) {
      *progress = e.start;
      return s == nullptr ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
    }
    // Fills up with zeros at the end: a decoded single byte 05 for a 4-byte value is stored as 05
    // 00 00 00.
    value.resize(s->bytes.size(), 0);
    s->bytes = value;
  }
  *progress = block.end;
  return EFI_SUCCESS;
}

// Answers the first block of the request from its buffer store: the whole store when the
// request names no OFFSET, else the elements asked for.
EFI_STATUS FakeHiiDriver::DefaultExtract(const CHAR16 *request, EFI_STRING *results, UINTN *progress) {
  std::u16string_view text(request, StrLen16(request));
  std::vector<ConfigBlock> blocks;
  if (!ParseConfigString(text, &blocks, progress)) return EFI_INVALID_PARAMETER;
  // The first element decides how the whole block is handled: if it names a stored value, the
  // block is answered by name, otherwise as a range of bytes.
  if (!blocks[0].elements.empty() && NameValueOf(blocks[0].guid, blocks[0].elements[0].label)) {
    return ExtractNames(text, blocks[0], results, progress);
  }
  std::vector<UINT8> *bytes = Store(blocks[0].guid, blocks[0].name);
  if (bytes == nullptr) return EFI_NOT_FOUND;
  EFI_HII_CONFIG_ROUTING_PROTOCOL *routing = Routing();
  if (routing == nullptr) return EFI_NOT_FOUND;
  // The routing protocol expects a terminated string, so the first block is copied out of the full
  // request.
  std::u16string ask(blocks[0].Text(text));
  // An 8-byte store, for example, is then asked for with OFFSET 0 and WIDTH 8.
  if (FindConfigElement(blocks[0], u"OFFSET") == nullptr) {
    AppendConfigText(ask, "&OFFSET=0&WIDTH=");
    AppendConfigUint(ask, bytes->size());
  }
  EFI_STRING routingProgress = nullptr;
  // After an error progress goes back to the start of the request. After success it stops at the
  // end of the first block, which tells the caller that later blocks were not handled.
  EFI_STATUS status =
      routing->BlockToConfig(routing, ask.data(), bytes->data(), bytes->size(), results, &routingProgress);
  *progress = EFI_ERROR(status) ? 0 : blocks[0].end;
  return status;
}

// The counterpart of DefaultExtract, with the same choice between named values and byte blocks.
// ConfigToBlock writes straight into the store's bytes.
EFI_STATUS FakeHiiDriver::DefaultRoute(const CHAR16 *configuration, UINTN *progress) {
  std::u16string_view text(configuration, StrLen16(configuration));
  std::vector<ConfigBlock> blocks;
  if (!ParseConfigString(text, &blocks, progress)) return EFI_INVALID_PARAMETER;
  if (!blocks[0].elements.empty() && NameValueOf(blocks[0].guid, blocks[0].elements[0].label)) {
    return RouteNames(blocks[0], progress);
  }
  std::vector<UINT8> *bytes = Store(blocks[0].guid, blocks[0].name);
  if (bytes == nullptr) return EFI_NOT_FOUND;
  EFI_HII_CONFIG_ROUTING_PROTOCOL *routing = Routing();
  if (routing == nullptr) return EFI_NOT_FOUND;
  std::u16string one(blocks[0].Text(text));
  // Passed by address: on entry it tells ConfigToBlock how large the store is.
  UINTN size = bytes->size();
  EFI_STRING routingProgress = nullptr;
  // On failure routingProgress points into the local copy, so it is turned into a character count
  // before that copy goes away.
  EFI_STATUS status = routing->ConfigToBlock(routing, one.data(), bytes->data(), &size, &routingProgress);
  *progress = EFI_ERROR(status) ? (UINTN)(routingProgress ? routingProgress - one.data() : 0) : blocks[0].end;
  return status;
}

EFI_STATUS EFIAPI FakeHiiDriver::ExtractConfig(CONST EFI_HII_CONFIG_ACCESS_PROTOCOL *This, CONST EFI_STRING Request,
                                               EFI_STRING *Progress, EFI_STRING *Results) {
  if (This == nullptr || Progress == nullptr || Results == nullptr) return EFI_INVALID_PARAMETER;
  auto *self = reinterpret_cast<const AccessBlock *>(This)->owner;
  *Progress = Request;
  // Progress has been set already, so a null request also gives a null progress.
  if (Request == nullptr) return EFI_INVALID_PARAMETER;
  // Logged before any handling, so requests that fail later are in the log too.
  self->extractLog.emplace_back(Request);
  // Counted in characters and turned into a pointer at the end, limited to the string's length.
  // For a 20-character request a hook that reports 500 gives a pointer to the terminator.
  UINTN progress = 0;
  EFI_STATUS status;
  if (self->onExtract) {
    std::u16string results;
    status = self->onExtract(Request, &results, &progress);
    // The hook returns an ordinary string, while the caller of ExtractConfig expects pool memory
    // it can free.
    if (!EFI_ERROR(status)) status = CopyToPool(self->st_->BootServices, results, Results);
  } else {
    status = self->DefaultExtract(Request, Results, &progress);
  }
  *Progress = Request + std::min(progress, StrLen16(Request));
  return status;
}

EFI_STATUS EFIAPI FakeHiiDriver::RouteConfig(CONST EFI_HII_CONFIG_ACCESS_PROTOCOL *This,
                                             CONST EFI_STRING Configuration, EFI_STRING *Progress) {
  if (This == nullptr || Progress == nullptr) return EFI_INVALID_PARAMETER;
  auto *self = reinterpret_cast<const AccessBlock *>(This)->owner;
  *Progress = Configuration;
  if (Configuration == nullptr) return EFI_INVALID_PARAMETER;
  self->routeLog.emplace_back(Configuration);
  UINTN progress = 0;
  // As in ExtractConfig, a hook replaces the default completely, so the stores stay unchanged
  // unless the hook itself writes them.
  EFI_STATUS status = self->onRoute ? self->onRoute(Configuration, &progress)
                                    : self->DefaultRoute(Configuration, &progress);
  *Progress = Configuration + std::min(progress, StrLen16(Configuration));
  return status;
}

EFI_STATUS EFIAPI FakeHiiDriver::Callback(CONST EFI_HII_CONFIG_ACCESS_PROTOCOL *This, EFI_BROWSER_ACTION Action,
                                          EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE *Value,
                                          EFI_BROWSER_ACTION_REQUEST *ActionRequest) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  auto *self = reinterpret_cast<const AccessBlock *>(This)->owner;
  // There is no default behaviour for callbacks: without a hook the driver answers as one that
  // does not support them.
  if (!self->onCallback) return EFI_UNSUPPORTED;
  return self->onCallback(Action, QuestionId, Type, Value, ActionRequest);
}

}  // namespace vexo::fakes
