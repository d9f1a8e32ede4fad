/*
 * Runs the provisioning of the Secure Boot variables against a host platform and checks what it
 * leaves in the variable store: the databases PK, KEK, db and dbx, their default copies and five
 * one-byte mode variables. A test provisions first, then reads the store back through the
 * fixture's helpers. Tests that span boots call Reboot and provision again, because that call
 * decides whether stored keys are kept, rebuilt or left as the user changed them. The mode bytes
 * follow from the databases, so they are compared after the database contents.
 */
#include <gtest/gtest.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <uefi/GlobalVariable.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "PlatformFixture.h"
#include "board/data/SecureBootKeys.h"
#include "board/driver/SecureBootVariables.h"
#include "boot/events/BootEventState.h"
#include "boot/events/SignatureLists.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hooks/HookRoutines.h"
#include "fwbuild/image/SigningKeys.h"

namespace vexo::test {
namespace {

// The signatures field is the count ValidateSignatureLists has to report for the variable; dbx
// expects 2 because a digest follows its certificate.
struct Database {
  std::u16string name;
  const EFI_GUID *guid;
  UINTN signatures;
};
// The first test pairs these rows by index with its array of certificate names, so both must keep
// the same order. The guid is that of the active database; the default copies are read under the
// global GUID for each row.
const Database kDatabases[] = {{u"PK", &EFI_GLOBAL_VARIABLE, 1},
                               {u"KEK", &EFI_GLOBAL_VARIABLE, 1},
                               {u"db", &board::kImageSecurityDatabaseGuid, 1},
                               {u"dbx", &board::kImageSecurityDatabaseGuid, 2}};

// The common name of the certificate in the first (X.509) list of a database.
std::string FirstCertificateName(const std::vector<UINT8> &lists) {
  // An unreadable header or certificate gives an empty string, which matches none of the expected
  // names and so fails the caller's comparison.
  SignatureListHeader head{};
  if (!ReadSignatureListHeader(lists.data(), lists.size(), 0, &head)) return {};
  // The DER bytes follow the list header, an optional signature header and the 16-byte owner GUID.
  // SignatureSize counts that GUID too, so it is subtracted to get the certificate's length.
  const UINT8 *der = lists.data() + sizeof(head) + head.SignatureHeaderSize + sizeof(EFI_GUID);
  X509 *cert = d2i_X509(nullptr, &der, (long)(head.SignatureSize - sizeof(EFI_GUID)));
  if (cert == nullptr) return {};
  // The zeroed buffer stays an empty string when the subject has no common name.
  char name[128] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof(name));
  // The certificate is passed as both issuer and subject, so this holds only if it names itself as
  // its issuer. The name was copied into the local buffer, so the certificate can be freed before
  // the return.
  const bool selfSigned = X509_check_issued(cert, cert) == X509_V_OK;
  X509_free(cert);
  return selfSigned ? name : "not self-signed";
}

class SecureBootProvisioning : public PlatformFixture {
 protected:
  std::optional<std::vector<UINT8>> Read(std::u16string_view name, const EFI_GUID &guid) {
    return platform().Variables().Read(name, guid);
  }
  // Returns 0xEE for a missing or empty variable. No mode has that value, so a comparison of the
  // whole vector fails as well, without reading past an empty value.
  UINT8 Mode(std::u16string_view name) {
    const auto value = Read(name, EFI_GLOBAL_VARIABLE);
    EXPECT_TRUE(value && value->size() == 1) << std::string(name.begin(), name.end());
    return value && !value->empty() ? (*value)[0] : 0xEE;
  }
  // The order here is the order of the expected vectors: {0, 1, 1, 0, 0} means out of setup mode,
  // Secure Boot on and vendor keys in place.
  std::vector<UINT8> Modes() {
    return {Mode(u"SetupMode"), Mode(u"SecureBoot"), Mode(u"VendorKeys"), Mode(u"AuditMode"), Mode(u"DeployedMode")};
  }
};

// Covers an empty store: the active databases, their defaults, the layout of dbx and the modes all
// result from a single provisioning call.
TEST_F(SecureBootProvisioning, FirstBootEnrollsTheDefaultsAndLeavesSetupMode) {
  ASSERT_EQ(board::ProvisionSecureBootVariables(platform()), EFI_SUCCESS);
  const char *names[] = {"Vexo Demo Platform Key", "Vexo Demo Key Exchange Key", "Vexo Demo Signature Database",
                         "Vexo Demo Revoked Signer"};
  for (size_t i = 0; i < std::size(kDatabases); ++i) {
    const Database &db = kDatabases[i];
    const auto value = Read(db.name, *db.guid);
    // Has to be fatal, since the value is dereferenced below.
    ASSERT_TRUE(value.has_value());
    // The two optionals are compared byte for byte, so the active database must be an exact copy
    // of its default.
    EXPECT_EQ(value, Read(db.name + u"Default", EFI_GLOBAL_VARIABLE));
    EXPECT_EQ(platform().Variables().AttributesOf(db.name, *db.guid),
              EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS);
    UINTN count = 0;
    EXPECT_EQ(ValidateSignatureLists(value->data(), value->size(), &count), EFI_SUCCESS);
    EXPECT_EQ(count, db.signatures);
    EXPECT_EQ(FirstCertificateName(*value), names[i]);
  }
  // dbx: the revoked certificate, then its SHA-256 digest in a list of its own.
  const std::vector<UINT8> dbx = *Read(u"dbx", board::kImageSecurityDatabaseGuid);
  // Lists lie back to back, so the second header starts SignatureListSize bytes after the first.
  SignatureListHeader first{}, second{};
  ASSERT_TRUE(ReadSignatureListHeader(dbx.data(), dbx.size(), 0, &first));
  ASSERT_TRUE(ReadSignatureListHeader(dbx.data(), dbx.size(), first.SignatureListSize, &second));
  EXPECT_EQ(std::memcmp(&second.SignatureType, &EFI_CERT_SHA256_GUID, sizeof(EFI_GUID)), 0);
  // This offset has no term for a signature header, as X.509 lists carry none.
  const UINT8 *cert = dbx.data() + sizeof(first) + sizeof(EFI_GUID);
  // The digest covers the DER bytes alone; the owner GUID in front of them is left out on both
  // sides of the comparison.
  const auto digest = board::Sha256Of({cert, first.SignatureSize - sizeof(EFI_GUID)});
  EXPECT_EQ(std::memcmp(dbx.data() + first.SignatureListSize + sizeof(second) + sizeof(EFI_GUID), digest.data(), 32),
            0);
  // SetupMode, SecureBoot, VendorKeys, AuditMode, DeployedMode
  EXPECT_EQ(Modes(), (std::vector<UINT8>{0, 1, 1, 0, 0}));
  // Without the non-volatile bit SetupMode does not survive a reset, so each boot has to set it
  // again.
  EXPECT_EQ(platform().Variables().AttributesOf(u"SetupMode", EFI_GLOBAL_VARIABLE),
            EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS);
}

TEST_F(SecureBootProvisioning, SetupShowsEveryEnrolledDatabaseAsItsDefault) {
  ASSERT_EQ(board::ProvisionSecureBootVariables(platform()), EFI_SUCCESS);
  // The engine's globals are reset before the library constructors run on this platform's system
  // table; the update then works on the variables provisioned above.
  ResetEngineState();
  ResetBootEventState();
  RunLibraryConstructors(nullptr, st());
  UpdateSecureVarPresent();
  // One byte per database: 2 for the four provisioned with their defaults, 0 for dbt and dbr,
  // which provisioning does not create.
  const auto states = Read(u"SecureVarPresent", MAIN_FORM_SET_GUID);
  // dbx, dbt, dbr, db, KEK, PK
  EXPECT_EQ(states, (std::vector<UINT8>{2, 0, 0, 2, 2, 2}));
}

TEST_F(SecureBootProvisioning, KeysAreMadeOnceAndAClearedPlatformKeyStaysCleared) {
  ASSERT_EQ(board::ProvisionSecureBootVariables(platform()), EFI_SUCCESS);
  // Kept to show that the second boot reuses the stored key instead of making a new one.
  const auto pk = Read(u"PK", EFI_GLOBAL_VARIABLE);
  Reboot();
  ASSERT_EQ(board::ProvisionSecureBootVariables(platform()), EFI_SUCCESS);
  EXPECT_EQ(Read(u"PK", EFI_GLOBAL_VARIABLE), pk);
  EXPECT_EQ(Modes(), (std::vector<UINT8>{0, 1, 1, 0, 0}));

  // The user clears the platform key and changes db: setup mode, no vendor keys, and the
  // next boot does not enroll the defaults again.
  ASSERT_EQ(platform().Variables().Write(u"PK", EFI_GLOBAL_VARIABLE, 0, {}), EFI_SUCCESS);
  const std::vector<UINT8> ownDb = board::X509SignatureList(board::MakeTestCertificate("Owner"));
  ASSERT_EQ(platform().Variables().Write(u"db", board::kImageSecurityDatabaseGuid,
                                         EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS |
                                             EFI_VARIABLE_RUNTIME_ACCESS,
                                         ownDb),
            EFI_SUCCESS);
  Reboot();
  ASSERT_EQ(board::ProvisionSecureBootVariables(platform()), EFI_SUCCESS);
  // The write with no attributes and no data deleted PK. It must still be absent after
  // provisioning, or the user could not stay in setup mode.
  EXPECT_FALSE(Read(u"PK", EFI_GLOBAL_VARIABLE).has_value());
  EXPECT_EQ(Read(u"db", board::kImageSecurityDatabaseGuid), ownDb);
  // Without a platform key SetupMode is 1 and SecureBoot 0; VendorKeys is 0 as well.
  EXPECT_EQ(Modes(), (std::vector<UINT8>{1, 0, 0, 0, 0}));
}

TEST_F(SecureBootProvisioning, AStoreMadeForOtherKeysIsRebuiltWithTheImagesDbCertificate) {
  ASSERT_EQ(board::ProvisionSecureBootVariables(platform()), EFI_SUCCESS);  // an older firmware's keys
  const auto oldPk = Read(u"PK", EFI_GLOBAL_VARIABLE);
  const std::vector<UINT8> imageCert = board::MakeTestCertificate("Image db");
  Reboot();
  // The certificate passed here differs from the db already stored, which makes provisioning
  // replace the whole set, PK included, rather than db alone.
  ASSERT_EQ(board::ProvisionSecureBootVariables(platform(), imageCert), EFI_SUCCESS);
  EXPECT_EQ(Read(u"db", board::kImageSecurityDatabaseGuid), board::X509SignatureList(imageCert));
  EXPECT_EQ(Read(u"dbDefault", EFI_GLOBAL_VARIABLE), board::X509SignatureList(imageCert));
  EXPECT_NE(Read(u"PK", EFI_GLOBAL_VARIABLE), oldPk);
  EXPECT_TRUE(platform().StatusCodes().Contains("rebuilt"));
  EXPECT_EQ(Modes(), (std::vector<UINT8>{0, 1, 1, 0, 0}));
  // Made for this image now: the next boot keeps them.
  const auto pk = Read(u"PK", EFI_GLOBAL_VARIABLE);
  Reboot();
  ASSERT_EQ(board::ProvisionSecureBootVariables(platform(), imageCert), EFI_SUCCESS);
  EXPECT_EQ(Read(u"PK", EFI_GLOBAL_VARIABLE), pk);
  // The earlier boot logged this word, so the check relies on Reboot starting a fresh status log.
  EXPECT_FALSE(platform().StatusCodes().Contains("rebuilt"));
}

TEST_F(SecureBootProvisioning, AUsersCertificateFileIsAddedToDbOnce) {
  const std::vector<UINT8> imageCert = board::MakeTestCertificate("Image db");
  ASSERT_EQ(board::ProvisionSecureBootVariables(platform(), imageCert), EFI_SUCCESS);
  const std::vector<UINT8> own = board::MakeTestCertificate("Owner");
  // The certificate goes in as PEM text, as a user's file would hold it, while db must receive the
  // DER form.
  const std::string pem = fwbuild::CertificatePem(own);
  // The expected db is the image's list followed by the user's, in that order; enrolling appends
  // and keeps what was there.
  std::vector<UINT8> expected = board::X509SignatureList(imageCert);
  const std::vector<UINT8> ownList = board::X509SignatureList(own);
  expected.insert(expected.end(), ownList.begin(), ownList.end());
  // The second pass enrolls the same certificate again: it must succeed and leave db at the same
  // two lists, with no duplicate.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(board::EnrollDbCertificate(platform(), std::vector<UINT8>(pem.begin(), pem.end())), EFI_SUCCESS);
    EXPECT_EQ(Read(u"db", board::kImageSecurityDatabaseGuid), expected);
  }
  EXPECT_EQ(Modes(), (std::vector<UINT8>{0, 1, 0, 0, 0}));  // no longer the vendor's keys
  const std::string text = "not a certificate";
  // Text that holds no certificate is refused, and the read below shows that db was not touched.
  EXPECT_EQ(board::EnrollDbCertificate(platform(), std::vector<UINT8>(text.begin(), text.end())),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Read(u"db", board::kImageSecurityDatabaseGuid), expected);
}

}  // namespace
}  // namespace vexo::test
