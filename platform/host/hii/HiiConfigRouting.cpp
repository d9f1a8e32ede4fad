// HII Config Routing: requests and configurations go to the Config Access of the driver whose
// device path the PATH names (and whose forms declare the GUID/NAME varstore); BlockToConfig,
// ConfigToBlock and GetAltConfig work on the strings alone.
#include <algorithm>
#include <cstring>

#include "lib/ByteReader.h"
#include "lib/ConfigString.h"
#include "lib/DevicePathLib.h"
#include "lib/Utf16.h"
#include "hii/HiiHost.h"

namespace vexo::host {
namespace {

// The view borrows the string, so s must be non-null and terminated, and pool memory may be freed
// only after its text has been copied out, as ExtractConfig does with an answer.
std::u16string_view View(const CHAR16 *s) { return std::u16string_view(s, StrLen16(s)); }

}  // namespace

// The walk stops at a zero length or the package end.
void HiiHost::CollectVarStores(const std::vector<UINT8> &pkg, std::vector<VarStoreRef> *out) {
  // The first 4 bytes are the package header, and an opcode header takes 2. The walk is flat:
  // adding len reaches nested opcodes as well. In a 30-byte package an opcode of length 14 at 4
  // leads to 18, where a length of 13 would end at 31 and stop the walk, keeping the stores found
  // so far.
  for (UINTN at = 4; at + 2 <= pkg.size();) {
    const UINT8 op = IfrOpCode(&pkg[at]);
    const UINT8 len = IfrOpLength(&pkg[at]);
    if (len < 2 || at + len > pkg.size()) return;
    const UINT8 *p = &pkg[at];
    // Widens the one-byte characters to UTF-16 so that the name compares directly with the one in
    // a request. A name without a terminator ends at the opcode's own length.
    auto name = [&](UINTN offset) {
      std::u16string n;
      for (UINTN i = offset; i < len && p[i] != 0; ++i) n += (CHAR16)p[i];
      return n;
    };
    VarStoreRef ref{};
    if (op == EFI_IFR_VARSTORE_OP && len >= EFI_IFR_VARSTORE_FIXED_SIZE) {
      std::memcpy(&ref.guid, p + 2, sizeof(EFI_GUID));
      ref.name = name(EFI_IFR_VARSTORE_FIXED_SIZE);
      out->push_back(ref);
    } else if (op == EFI_IFR_VARSTORE_EFI_OP && len >= EFI_IFR_VARSTORE_EFI_FIXED_SIZE) {
      // In this opcode the 2-byte varstore id stands before the GUID, so the GUID starts at 4 and
      // not at 2 as above. It is copied bytewise because opcodes have no alignment.
      std::memcpy(&ref.guid, p + 4, sizeof(EFI_GUID));
      ref.name = name(EFI_IFR_VARSTORE_EFI_FIXED_SIZE);
      out->push_back(ref);
    } else if (op == EFI_IFR_VARSTORE_NAME_VALUE_OP && len >= sizeof(EFI_IFR_VARSTORE_NAME_VALUE)) {
      std::memcpy(&ref.guid, p + 4, sizeof(EFI_GUID));
      // The name stays empty; the flag makes DriverDeclaresVarStore match on the GUID alone.
      ref.nameValue = true;
      out->push_back(ref);
    }
    at += len;
  }
}

// Resolves a path to the Config Access of the handle with exactly that path; every failure gives
// null. The driver argument is optional and is written only on success.
EFI_HII_CONFIG_ACCESS_PROTOCOL *HiiHost::FindConfigAccess(const std::vector<UINT8> &path, EFI_HANDLE *driver) {
  // In a routed request the bytes come from the caller's text, and the boot service walks nodes
  // until it meets an end node, so the path must first be shown to end within its size.
  if (!IsDevicePathValid(path.data(), path.size())) return nullptr;
  std::vector<UINT8> copy = path;
  EFI_DEVICE_PATH_PROTOCOL *remaining = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(copy.data());
  EFI_GUID caGuid = EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID;
  EFI_HANDLE handle = nullptr;
  // LocateDevicePath picks the handle with the longest matching leading part and moves remaining
  // past that part. For a path A/B/C with Config Access only on A/B it succeeds and leaves
  // remaining at C, which the next check refuses.
  if (EFI_ERROR(st_->BootServices->LocateDevicePath(&caGuid, &remaining, &handle))) return nullptr;
  if (!IsDevicePathEnd(remaining)) return nullptr;  // only an exact match routes
  VOID *access = nullptr;
  if (EFI_ERROR(st_->BootServices->HandleProtocol(handle, &caGuid, &access))) return nullptr;
  if (driver) *driver = handle;
  return static_cast<EFI_HII_CONFIG_ACCESS_PROTOCOL *>(access);
}

// Gathers the varstores of all lists the driver registered, since its forms may be spread over
// several. A driver without a forms package is accepted because there is nothing to check against;
// one whose forms declare no varstore is refused.
bool HiiHost::DriverDeclaresVarStore(EFI_HANDLE driver, const EFI_GUID &guid, const std::u16string &name) {
  std::vector<VarStoreRef> stores;
  bool anyForms = false;
  for (auto &l : lists_) {
    if (l->driver != driver) continue;
    for (const Package &p : l->packages) {
      if (p.type != EFI_HII_PACKAGE_FORMS) continue;
      anyForms = true;
      stores.insert(stores.end(), p.varStores.begin(), p.varStores.end());
    }
  }
  if (!anyForms) return true;
  // Stores other than name/value ones need both the GUID and the name, compared exactly: a store
  // named Setup does not answer for setup.
  return std::any_of(stores.begin(), stores.end(), [&](const VarStoreRef &s) {
    return s.guid == guid && (s.nameValue || s.name == name);
  });
}

// Every block of the request goes to its driver; the answers are joined with '&'. On a
// failure Progress points at the block that failed.
EFI_STATUS EFIAPI HiiHost::ExtractConfig(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, CONST EFI_STRING Request,
                                         EFI_STRING *Progress, EFI_STRING *Results) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Progress == nullptr || Results == nullptr) return EFI_INVALID_PARAMETER;
  *Results = nullptr;
  if (Request == nullptr) {
    *Progress = nullptr;
    return EFI_INVALID_PARAMETER;
  }
  *Progress = Request;
  const std::u16string_view text = View(Request);
  std::vector<ConfigBlock> blocks;
  UINTN error = 0;
  // The whole string is parsed before the first driver is called, so a syntax error near its end
  // still reaches no driver. The error is a character offset into the text and therefore serves
  // directly as Progress.
  if (!ParseConfigString(text, &blocks, &error)) {
    *Progress = Request + error;
    return EFI_INVALID_PARAMETER;
  }
  std::u16string all;
  for (const ConfigBlock &b : blocks) {
    *Progress = Request + b.start;
    EFI_HANDLE driver = nullptr;
    EFI_HII_CONFIG_ACCESS_PROTOCOL *access = self->FindConfigAccess(b.path, &driver);
    // An unknown path and an undeclared varstore look the same to the caller: EFI_NOT_FOUND with
    // Progress at this block.
    if (access == nullptr || !self->DriverDeclaresVarStore(driver, b.guid, b.name)) return EFI_NOT_FOUND;
    // The driver gets a terminated copy of its own block alone, so the Progress it reports points
    // into that copy and has to be translated. For a block at 40 and a driver that stops 12
    // characters in, the caller gets Request + 52.
    std::u16string one(b.Text(text));
    EFI_STRING driverProgress = nullptr, answer = nullptr;
    EFI_STATUS status = access->ExtractConfig(access, one.data(), &driverProgress, &answer);
    if (EFI_ERROR(status)) {
      // If the driver left its Progress null or pointed it elsewhere, the caller's Progress stays
      // at the start of the block. The position just past the last character still counts as
      // inside.
      if (driverProgress >= one.data() && driverProgress <= one.data() + one.size()) {
        *Progress = Request + b.start + (driverProgress - one.data());
      }
      if (answer) self->FreePool(answer);
      return status;
    }
    // A driver that succeeds without an answer adds nothing, not even a separator.
    if (answer != nullptr) {
      if (!all.empty()) all += u'&';
      all += View(answer);
      self->FreePool(answer);
    }
  }
  // Progress moves to the end only once the result exists; if the allocation fails it still points
  // at the last block.
  EFI_STATUS status = self->PoolString(all, Results);
  if (EFI_ERROR(status)) return status;
  *Progress = Request + text.size();
  return EFI_SUCCESS;
}

// Asks every driver for every varstore its forms declare and joins the answers.
EFI_STATUS EFIAPI HiiHost::ExportConfig(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, EFI_STRING *Results) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Results == nullptr) return EFI_INVALID_PARAMETER;
  std::u16string all;
  EFI_GUID dpGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  for (auto &l : self->lists_) {
    // A list without a driver has nobody to ask, and a driver without a usable device path cannot
    // be named in a PATH. Both are passed over without failing the export.
    if (l->driver == nullptr) continue;
    VOID *dp = nullptr;
    if (EFI_ERROR(self->st_->BootServices->HandleProtocol(l->driver, &dpGuid, &dp))) continue;
    const UINTN dpSize = DevicePathSize(static_cast<EFI_DEVICE_PATH_PROTOCOL *>(dp));
    if (dpSize == 0) continue;
    std::vector<UINT8> path(static_cast<UINT8 *>(dp), static_cast<UINT8 *>(dp) + dpSize);
    // Looked up by path and not by handle, so that the export takes the same route as a request
    // carrying this PATH would.
    EFI_HII_CONFIG_ACCESS_PROTOCOL *access = self->FindConfigAccess(path, nullptr);
    if (access == nullptr) continue;
    std::vector<VarStoreRef> stores;
    for (const Package &p : l->packages) {
      if (p.type == EFI_HII_PACKAGE_FORMS) stores.insert(stores.end(), p.varStores.begin(), p.varStores.end());
    }
    for (const VarStoreRef &s : stores) {
      std::u16string request;
      // The request is a bare header without elements, which by the UEFI convention asks for
      // everything in the varstore.
      AppendConfigHeader(request, s.guid, s.name, path.data(), path.size());
      EFI_STRING progress = nullptr, answer = nullptr;
      // One failing store does not stop the others. An answer that comes with an error is still
      // freed here, because nobody else will do it.
      if (EFI_ERROR(access->ExtractConfig(access, request.data(), &progress, &answer)) || answer == nullptr) {
        if (answer) self->FreePool(answer);
        continue;
      }
      if (!all.empty()) all += u'&';
      all += View(answer);
      self->FreePool(answer);
    }
  }
  // With no answers at all the result is an empty string, not an error.
  return self->PoolString(all, Results);
}

// Hands each block to its driver in string order and stops at the first failure. Nothing here
// takes back the blocks before it, so after an error Progress tells the caller how far the
// configuration got.
EFI_STATUS EFIAPI HiiHost::RouteConfig(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, CONST EFI_STRING Configuration,
                                       EFI_STRING *Progress) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Progress == nullptr) return EFI_INVALID_PARAMETER;
  if (Configuration == nullptr) {
    *Progress = nullptr;
    return EFI_INVALID_PARAMETER;
  }
  *Progress = Configuration;
  const std::u16string_view text = View(Configuration);
  std::vector<ConfigBlock> blocks;
  UINTN error = 0;
  if (!ParseConfigString(text, &blocks, &error)) {
    *Progress = Configuration + error;
    return EFI_INVALID_PARAMETER;
  }
  for (const ConfigBlock &b : blocks) {
    *Progress = Configuration + b.start;
    EFI_HANDLE driver = nullptr;
    EFI_HII_CONFIG_ACCESS_PROTOCOL *access = self->FindConfigAccess(b.path, &driver);
    if (access == nullptr || !self->DriverDeclaresVarStore(driver, b.guid, b.name)) return EFI_NOT_FOUND;
    // A copy for the same reason as in ExtractConfig: the driver's Progress refers to it and is
    // shifted by the block's start below.
    std::u16string one(b.Text(text));
    EFI_STRING driverProgress = nullptr;
    EFI_STATUS status = access->RouteConfig(access, one.data(), &driverProgress);
    if (EFI_ERROR(status)) {
      if (driverProgress >= one.data() && driverProgress <= one.data() + one.size()) {
        *Progress = Configuration + b.start + (driverProgress - one.data());
      }
      return status;
    }
  }
  *Progress = Configuration + text.size();
  return EFI_SUCCESS;
}

// For each OFFSET/WIDTH pair of the request: the same pair followed by VALUE with the block's
// bytes (last byte first). Other elements are copied. A pair reaching past the block gives
// EFI_DEVICE_ERROR.
EFI_STATUS EFIAPI HiiHost::BlockToConfig(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, CONST EFI_STRING ConfigRequest,
                                         CONST UINT8 *Block, CONST UINTN BlockSize, EFI_STRING *Config,
                                         EFI_STRING *Progress) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Progress == nullptr || Config == nullptr) return EFI_INVALID_PARAMETER;
  *Config = nullptr;
  if (ConfigRequest == nullptr || Block == nullptr) {
    *Progress = ConfigRequest;
    return EFI_INVALID_PARAMETER;
  }
  *Progress = ConfigRequest;
  const std::u16string_view text = View(ConfigRequest);
  std::vector<ConfigBlock> blocks;
  UINTN error = 0;
  if (!ParseConfigString(text, &blocks, &error)) {
    *Progress = ConfigRequest + error;
    return EFI_INVALID_PARAMETER;
  }
  std::u16string out;
  for (const ConfigBlock &b : blocks) {
    if (!out.empty()) out += u'&';
    out += b.Header(text);
    for (UINTN i = 0; i < b.elements.size(); ++i) {
      const ConfigElement &e = b.elements[i];
      if (e.label == u"VALUE") continue;  // recomputed from the block
      out += u'&';
      out += e.label;
      if (e.hasValue) {
        out += u'=';
        out += e.value;
      }
      if (e.label != u"OFFSET") continue;
      UINT64 offset = 0, width = 0;
      // WIDTH must be the very next element; a pair that is reversed or has something in between
      // is refused with Progress at its OFFSET.
      const ConfigElement *w = i + 1 < b.elements.size() ? &b.elements[i + 1] : nullptr;
      if (!e.hasValue || !DecodeConfigUint(e.value, &offset) || w == nullptr || w->label != u"WIDTH" ||
          !w->hasValue || !DecodeConfigUint(w->value, &width)) {
        *Progress = ConfigRequest + e.start;
        return EFI_INVALID_PARAMETER;
      }
      // Subtracting only after the first test avoids a sum that could wrap for huge numbers. With
      // BlockSize 8 and offset 6, width 2 fits and width 3 is more than the 8 - 6 = 2 bytes left.
      if (offset > BlockSize || width > BlockSize - offset) {
        *Progress = ConfigRequest + e.start;
        return EFI_DEVICE_ERROR;
      }
      out += u"&WIDTH=";
      out += w->value;
      out += u"&VALUE=";
      AppendConfigNumber(out, Block + offset, width);
      // Steps over the WIDTH that has just been written. An old VALUE behind it is then dropped by
      // the test at the top of the loop.
      ++i;
    }
  }
  EFI_STATUS status = self->PoolString(out, Config);
  if (EFI_ERROR(status)) return status;
  *Progress = ConfigRequest + text.size();
  return EFI_SUCCESS;
}

// Writes every OFFSET/WIDTH/VALUE triple into the block. A block too small for the furthest
// triple gives EFI_BUFFER_TOO_SMALL with the size needed; nothing is written then.
EFI_STATUS EFIAPI HiiHost::ConfigToBlock(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, CONST EFI_STRING ConfigResp,
                                         UINT8 *Block, UINTN *BlockSize, EFI_STRING *Progress) {
  HiiHost *self = Owner(This);
  if (self == nullptr || Progress == nullptr || BlockSize == nullptr) return EFI_INVALID_PARAMETER;
  if (ConfigResp == nullptr) {
    *Progress = nullptr;
    return EFI_INVALID_PARAMETER;
  }
  *Progress = ConfigResp;
  const std::u16string_view text = View(ConfigResp);
  std::vector<ConfigBlock> blocks;
  UINTN error = 0;
  if (!ParseConfigString(text, &blocks, &error)) {
    *Progress = ConfigResp + error;
    return EFI_INVALID_PARAMETER;
  }
  // Writes are gathered first and carried out only after the whole string has been checked, so a
  // bad triple near the end leaves the block untouched.
  struct Write {
    UINT64 offset;
    std::vector<UINT8> bytes;
  };
  std::vector<Write> writes;
  UINT64 needed = 0;
  for (const ConfigBlock &b : blocks) {
    for (UINTN i = 0; i < b.elements.size(); ++i) {
      const ConfigElement &e = b.elements[i];
      if (e.label != u"OFFSET") continue;
      const ConfigElement *w = i + 1 < b.elements.size() ? &b.elements[i + 1] : nullptr;
      const ConfigElement *v = i + 2 < b.elements.size() ? &b.elements[i + 2] : nullptr;
      UINT64 offset = 0, width = 0;
      Write write;
      // A hex digit is half a byte, so width 2 allows at most 4 digits. Holding offset and width
      // to 32 bits keeps their sum below from overflowing UINT64.
      if (!e.hasValue || !DecodeConfigUint(e.value, &offset) || w == nullptr || w->label != u"WIDTH" ||
          !DecodeConfigUint(w->value, &width) || v == nullptr || v->label != u"VALUE" || !v->hasValue ||
          v->value.size() > 2 * width || !DecodeConfigNumber(v->value, &write.bytes) || offset > 0xFFFFFFFF ||
          width > 0xFFFFFFFF) {
        *Progress = ConfigResp + e.start;
        return EFI_INVALID_PARAMETER;
      }
      write.offset = offset;
      // A short VALUE is filled up with zero bytes, so that the triple sets its full width: one
      // decoded byte with width 4 is followed by three zeros.
      write.bytes.resize(width, 0);
      // This is the end of the furthest triple, not the sum of the widths: offset 4 width 2 and
      // offset 16 width 1 need 17 bytes.
      needed = std::max(needed, offset + width);
      writes.push_back(std::move(write));
      i += 2;
    }
  }
  // A null Block with at least one byte to write acts as a size query, whatever BlockSize says.
  if (needed > *BlockSize || (Block == nullptr && needed > 0)) {
    *BlockSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  // Carried out in string order, so where triples overlap the later one wins.
  for (const Write &w : writes) std::memcpy(Block + w.offset, w.bytes.data(), w.bytes.size());
  *BlockSize = needed;
  *Progress = ConfigResp + text.size();
  return EFI_SUCCESS;
}

// The block of ConfigResp whose header matches (a null Guid, Name or DevicePath matches any)
// and whose ALTCFG equals *AltCfgId (a null AltCfgId asks for the block without ALTCFG); the
// answer is that header followed by the block's elements after ALTCFG.
EFI_STATUS EFIAPI HiiHost::GetAltConfig(CONST EFI_HII_CONFIG_ROUTING_PROTOCOL *This, CONST EFI_STRING ConfigResp,
                                        CONST EFI_GUID *Guid, CONST EFI_STRING Name,
                                        CONST EFI_DEVICE_PATH_PROTOCOL *DevicePath, CONST UINT16 *AltCfgId,
                                        EFI_STRING *AltCfgResp) {
  HiiHost *self = Owner(This);
  if (self == nullptr || ConfigResp == nullptr || AltCfgResp == nullptr) return EFI_INVALID_PARAMETER;
  const std::u16string_view text = View(ConfigResp);
  std::vector<ConfigBlock> blocks;
  UINTN error = 0;
  if (!ParseConfigString(text, &blocks, &error)) return EFI_INVALID_PARAMETER;
  // The path is compared byte for byte with the decoded PATH of a block, so a path that merely
  // leads to the same device does not match.
  std::vector<UINT8> path;
  if (DevicePath != nullptr) {
    const UINTN size = DevicePathSize(DevicePath);
    if (size == 0) return EFI_INVALID_PARAMETER;
    path.assign(reinterpret_cast<const UINT8 *>(DevicePath), reinterpret_cast<const UINT8 *>(DevicePath) + size);
  }
  for (const ConfigBlock &b : blocks) {
    if (Guid && !(b.guid == *Guid)) continue;
    if (Name && b.name != View(Name)) continue;
    if (DevicePath && b.path != path) continue;
    const ConfigElement *alt = FindConfigElement(b, u"ALTCFG");
    UINTN firstElement = 0;
    // Without an id, blocks that carry ALTCFG are passed over, so that alternative defaults are
    // not taken for the plain configuration.
    if (AltCfgId == nullptr) {
      if (alt != nullptr) continue;
    } else {
      UINT64 id = 0;
      if (alt == nullptr || !alt->hasValue || !DecodeConfigUint(alt->value, &id) || id != *AltCfgId) continue;
      // The element pointer lies inside the block's vector, so the difference is its index. With
      // ALTCFG as element 0 the answer starts at element 1.
      firstElement = (UINTN)(alt - b.elements.data()) + 1;
    }
    std::u16string out(b.Header(text));
    // When ALTCFG is the last element nothing is left to copy and the answer is the header alone.
    // The first block that matches ends the search.
    if (firstElement < b.elements.size()) out += text.substr(b.elements[firstElement].start, b.end - b.elements[firstElement].start);
    return self->PoolString(out, AltCfgResp);
  }
  return EFI_NOT_FOUND;
}

}  // namespace vexo::host
