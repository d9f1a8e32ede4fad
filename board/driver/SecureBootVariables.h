// The demo board's Secure Boot variables, as its variable driver keeps them: at first boot the
// default key databases are made and, the platform being in setup mode, enrolled; on every boot
// the mode variables are published from what is enrolled. A user may add a certificate of their
// own to "db", as a setup's "enroll from file" does.
#pragma once

#include <span>
#include <string>

#include "Platform.h"

namespace vexo::board {

// First boot (no "PKDefault"): writes PKDefault/KEKDefault/dbDefault/dbxDefault and enrolls
// them as PK/KEK/db/dbx; dbDefault holds DbCertificate (the image's; a fresh one when empty).
// A store whose dbDefault is not DbCertificate's list holds an older firmware's keys: all four
// are made and enrolled again. Every boot: SetupMode, SecureBoot, VendorKeys, AuditMode and
// DeployedMode (1 byte, BS+RT).
EFI_STATUS ProvisionSecureBootVariables(host::Platform &platform, std::span<const UINT8> dbCertificate = {});

// Appends Certificate (PEM or DER X.509) to "db" unless it is there already, and publishes the
// modes again. EFI_INVALID_PARAMETER when it is no certificate.
EFI_STATUS EnrollDbCertificate(host::Platform &platform, std::span<const UINT8> certificate);
// EnrollDbCertificate with the certificate file at Path; the line that says how it went.
std::string EnrollDbCertificateFile(host::Platform &platform, const std::string &path);

}  // namespace vexo::board
