/*
 * Simulates a drive with ATA-style password security and exposes it through boot service
 * protocols. The constructor fills the protocol tables, IDENTIFY data and device path, and Install
 * then publishes them on one handle. The static entry points recover the drive from the protocol
 * pointer and act on shared state: the two passwords, the locked and frozen flags and one count of
 * failed attempts. A drive with a user password starts locked, so Unlock has to succeed before the
 * password can be changed or removed, and freezing refuses all three operations.
 */
#include "drivesec/DriveSecurity.h"

#include "storage/AtaIdentify.h"

#include <algorithm>
#include <cstring>

namespace vexo::host {
namespace {

// Changes only ASCII letters and cuts the result to HDD_PASSWORD_BYTES. Text() never returns more
// than that, so a longer stored password could not be matched.
std::string UpperCased(std::string text) {
  for (char &c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text.substr(0, HDD_PASSWORD_BYTES);
}

}  // namespace

SecureDrive::SecureDrive(const SecureDriveOptions &options)
    : options_(options), user_(UpperCased(options.userPassword)), master_(UpperCased(options.masterPassword)) {
  locked_ = !user_.empty();  // a drive with a password powers on locked
  HDD_SECURITY_PROTOCOL &p = instance_.protocol;
  p.ReturnSecurityStatus = ReturnSecurityStatus;
  p.SetPassword = SetPassword;
  p.Unlock = Unlock;
  p.DisablePassword = DisablePassword;
  p.FreezeLock = FreezeLock;
  p.ReturnPasswordFlags = ReturnPasswordFlags;
  p.BusKind = static_cast<UINT32>(options.bus);
  // A model name longer than the protocol's field is cut to fit.
  const size_t n = std::min(options.model.size(), std::size(p.ModelName));
  std::copy_n(options.model.begin(), n, p.ModelName);
  instance_.owner = this;
  diskInfo_.protocol.Interface = EFI_DISK_INFO_AHCI_INTERFACE_GUID;
  diskInfo_.protocol.Identify = Identify;
  diskInfo_.protocol.WhichIde = WhichIde;
  identify_ = MakeAtaIdentify({options.model, options.sectors});
  diskInfo_.owner = this;

  PCI_DEVICE_PATH pci{};
  pci.Header.Type = HARDWARE_DEVICE_PATH;
  pci.Header.SubType = HW_PCI_DP;
  // Length is a little-endian byte pair. The node's 6 bytes fit in the low byte, and the
  // value-initialised struct leaves the high byte zero.
  pci.Header.Length[0] = sizeof(PCI_DEVICE_PATH);
  pci.Function = options.pciFunction;
  pci.Device = options.pciDevice;
  EFI_DEVICE_PATH_PROTOCOL end{};
  end.Type = END_DEVICE_PATH_TYPE;
  end.SubType = 0xFF;
  end.Length[0] = sizeof(end);
  // The end node must follow the PCI node directly, since a device path is walked by adding each
  // node's length.
  std::memcpy(devicePath_.data(), &pci, sizeof(pci));
  std::memcpy(devicePath_.data() + sizeof(pci), &end, sizeof(end));
}

// The first call creates the handle while handle_ is null, and the later calls add their
// interfaces to that same handle. The ready GUID goes last, so whoever waits for it finds the
// security protocol already in place. It carries no interface, as its presence alone is the
// signal.
EFI_STATUS SecureDrive::Install(EFI_BOOT_SERVICES *bs) {
  EFI_STATUS status = bs->InstallProtocolInterface(&handle_, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID),
                                                   EFI_NATIVE_INTERFACE, devicePath_.data());
  if (EFI_ERROR(status)) return status;
  if (options_.bus == HddBusKind::Ahci) {
    status = bs->InstallProtocolInterface(&handle_, const_cast<EFI_GUID *>(&EFI_DISK_INFO_PROTOCOL_GUID),
                                          EFI_NATIVE_INTERFACE, &diskInfo_.protocol);
    if (EFI_ERROR(status)) return status;
  }
  status = bs->InstallProtocolInterface(&handle_, const_cast<EFI_GUID *>(&HDD_SECURITY_PROTOCOL_GUID),
                                        EFI_NATIVE_INTERFACE, &instance_.protocol);
  if (EFI_ERROR(status)) return status;
  return bs->InstallProtocolInterface(&handle_, const_cast<EFI_GUID *>(&HDD_SECURITY_READY_GUID), EFI_NATIVE_INTERFACE,
                                      nullptr);
}

// Takes the interfaces off in the reverse order of Install, with the ready GUID first, so the
// drive stops being announced before its protocols go. The disk info condition has to match the
// one in Install. The status returned is that of removing the security protocol, and a second call
// finds a null handle and gets EFI_NOT_FOUND.
EFI_STATUS SecureDrive::Remove(EFI_BOOT_SERVICES *bs) {
  if (handle_ == nullptr) return EFI_NOT_FOUND;
  bs->UninstallProtocolInterface(handle_, const_cast<EFI_GUID *>(&HDD_SECURITY_READY_GUID), nullptr);
  EFI_STATUS status =
      bs->UninstallProtocolInterface(handle_, const_cast<EFI_GUID *>(&HDD_SECURITY_PROTOCOL_GUID), &instance_.protocol);
  if (options_.bus == HddBusKind::Ahci) {
    bs->UninstallProtocolInterface(handle_, const_cast<EFI_GUID *>(&EFI_DISK_INFO_PROTOCOL_GUID), &diskInfo_.protocol);
  }
  bs->UninstallProtocolInterface(handle_, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), devicePath_.data());
  handle_ = nullptr;
  return status;
}

// The cast holds only while the protocol is the first member of Instance.
SecureDrive *SecureDrive::From(HDD_SECURITY_PROTOCOL *This) {
  return This == nullptr ? nullptr : reinterpret_cast<Instance *>(This)->owner;
}

// Reads up to the first zero byte or HDD_PASSWORD_BYTES, so a password that fills the whole field
// needs no terminator. Null gives an empty string.
std::string SecureDrive::Text(const UINT8 *Password) {
  std::string text;
  for (UINTN i = 0; Password != nullptr && i < HDD_PASSWORD_BYTES && Password[i] != 0; ++i) {
    text.push_back(static_cast<char>(Password[i]));
  }
  return text;
}

// An unset password matches nothing; without the empty check, a blank entry would equal it. The
// comparison is exact, and only the passwords from the options were upper-cased, so callers must
// send those in capitals.
bool SecureDrive::Matches(UINT16 Which, const UINT8 *Password) const {
  const std::string &expected = Which == HDD_USER_PASSWORD ? user_ : master_;
  return !expected.empty() && Text(Password) == expected;
}

UINT16 SecureDrive::SecurityStatus() const {
  UINT16 s = 0;
  if (options_.supported) s |= HDD_SECURITY_SUPPORTED;
  if (Enabled()) s |= HDD_SECURITY_ENABLED;
  if (locked_) s |= HDD_SECURITY_LOCKED;
  if (frozen_) s |= HDD_SECURITY_FROZEN;
  if (failed_ >= kDriveUnlockAttempts) s |= HDD_SECURITY_COUNT_EXPIRED;
  return s;
}

EFI_STATUS EFIAPI SecureDrive::ReturnSecurityStatus(HDD_SECURITY_PROTOCOL *This, UINT16 *Status) {
  SecureDrive *d = From(This);
  if (d == nullptr || Status == nullptr) return EFI_INVALID_PARAMETER;
  *Status = d->SecurityStatus();
  return EFI_SUCCESS;
}

// The fourth parameter is ignored. Setting a user password does not touch locked_, so the drive
// stays open for the current session. An empty text is refused, because an empty string stands for
// no password.
EFI_STATUS EFIAPI SecureDrive::SetPassword(HDD_SECURITY_PROTOCOL *This, UINT16 Which, UINT8 *Password, UINT16) {
  SecureDrive *d = From(This);
  if (d == nullptr || Password == nullptr || Which > HDD_MASTER_PASSWORD) return EFI_INVALID_PARAMETER;
  if (!d->options_.supported) return EFI_UNSUPPORTED;
  if (d->locked_ || d->frozen_) return EFI_ACCESS_DENIED;
  const std::string text = Text(Password);
  if (text.empty()) return EFI_INVALID_PARAMETER;
  (Which == HDD_USER_PASSWORD ? d->user_ : d->master_) = text;
  d->Changed();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SecureDrive::Unlock(HDD_SECURITY_PROTOCOL *This, UINT16 Which, UINT8 *Password) {
  SecureDrive *d = From(This);
  if (d == nullptr || Password == nullptr || Which > HDD_MASTER_PASSWORD) return EFI_INVALID_PARAMETER;
  if (!d->Enabled()) return EFI_UNSUPPORTED;
  // Checked before the password is compared, so once the attempts are used up even the right
  // password is refused, and further tries no longer raise the count.
  if (d->frozen_ || d->failed_ >= kDriveUnlockAttempts) return EFI_ACCESS_DENIED;
  if (Which == HDD_MASTER_PASSWORD && !d->options_.masterUsable) return EFI_ACCESS_DENIED;
  if (!d->Matches(Which, Password)) {
    // User and master attempts share this counter, and failures in DisablePassword add to it as
    // well.
    ++d->failed_;
    d->Changed();
    return EFI_ACCESS_DENIED;
  }
  d->locked_ = false;
  // A success gives back the full number of attempts: two failures followed by a match leave the
  // count at 0.
  d->failed_ = 0;
  d->Changed();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SecureDrive::DisablePassword(HDD_SECURITY_PROTOCOL *This, UINT16 Which, UINT8 *Password) {
  SecureDrive *d = From(This);
  if (d == nullptr || Password == nullptr || Which > HDD_MASTER_PASSWORD) return EFI_INVALID_PARAMETER;
  if (!d->Enabled()) return EFI_UNSUPPORTED;
  // Unlike Unlock, this also refuses a locked drive, so knowing the password is not enough until
  // Unlock has succeeded.
  if (d->locked_ || d->frozen_ || d->failed_ >= kDriveUnlockAttempts) return EFI_ACCESS_DENIED;
  if (!d->Matches(Which, Password)) {
    ++d->failed_;
    d->Changed();
    return EFI_ACCESS_DENIED;
  }
  d->user_.clear();  // either password removes the user password; the master one stays
  d->Changed();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SecureDrive::FreezeLock(HDD_SECURITY_PROTOCOL *This) {
  SecureDrive *d = From(This);
  if (d == nullptr) return EFI_INVALID_PARAMETER;
  // Unlock refuses a frozen drive, so freezing a locked one would leave no way to open it.
  if (d->locked_) return EFI_ACCESS_DENIED;
  d->frozen_ = true;
  d->Changed();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SecureDrive::ReturnPasswordFlags(HDD_SECURITY_PROTOCOL *This, UINT32 *Flags) {
  SecureDrive *d = From(This);
  if (d == nullptr || Flags == nullptr) return EFI_INVALID_PARAMETER;
  *Flags = (d->options_.masterUsable ? HDD_PASSWORD_FLAG_MASTER_USABLE : 0) |
           (d->options_.flagBit17 ? HDD_PASSWORD_FLAG_BIT17 : 0);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SecureDrive::Identify(EFI_DISK_INFO_PROTOCOL *This, VOID *Data, UINT32 *Size) {
  if (This == nullptr || Size == nullptr) return EFI_INVALID_PARAMETER;
  const SecureDrive *d = reinterpret_cast<DiskInfoInstance *>(This)->owner;
  // A null buffer or a short one is a size query: the caller gets the needed size back and can
  // call again. Size is the capacity on entry and the byte count on return.
  if (Data == nullptr || *Size < ATA_IDENTIFY_DATA_SIZE) {
    *Size = ATA_IDENTIFY_DATA_SIZE;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Data, d->identify_.data(), ATA_IDENTIFY_DATA_SIZE);
  *Size = ATA_IDENTIFY_DATA_SIZE;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SecureDrive::WhichIde(EFI_DISK_INFO_PROTOCOL *This, UINT32 *IdeChannel, UINT32 *IdeDevice) {
  if (This == nullptr || IdeChannel == nullptr || IdeDevice == nullptr) return EFI_INVALID_PARAMETER;
  const SecureDrive *d = reinterpret_cast<DiskInfoInstance *>(This)->owner;
  *IdeChannel = d->options_.port;
  *IdeDevice = 0;
  return EFI_SUCCESS;
}

// The drives are held by pointer because the installed interfaces are addresses inside each
// object, which must not move when the vector grows or is returned. The caller has to keep the
// result for as long as the protocols are in use.
std::vector<std::unique_ptr<SecureDrive>> InstallSecureDrives(EFI_BOOT_SERVICES *bs,
                                                              const std::vector<SecureDriveOptions> &drives) {
  std::vector<std::unique_ptr<SecureDrive>> installed;
  for (const SecureDriveOptions &options : drives) {
    auto drive = std::make_unique<SecureDrive>(options);
    if (EFI_ERROR(drive->Install(bs))) continue;
    installed.push_back(std::move(drive));
  }
  return installed;
}

}  // namespace vexo::host
