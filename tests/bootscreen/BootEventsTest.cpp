/*
 * Checks the validation of signature lists, the state recorded for each Secure Boot database, the
 * counter of saved settings and the choice of the CSM policy. SignatureList builds the raw bytes
 * for the first two: they go straight to the validator, or into variables that
 * UpdateSecureVarPresent reads before States fetches its result. The CSM tests hand out two global
 * buffers through a fake access protocol, run PrepareCsmPolicy and then ApplyCsmPolicy, and look
 * at what changed in the buffers. Those buffers outlive a test, so the fixture refills them each
 * time.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <uefi/GlobalVariable.h>

#include <cstring>
#include <string>
#include <vector>

#include "BootScreenWorld.h"
#include "boot/events/BootEventProtocols.h"
#include "boot/events/SetupVariableAccess.h"
#include "boot/events/SignatureLists.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
// Declared here so that the tests can call the notify routine directly, without signalling an
// event.
VOID EFIAPI ApplyCsmPolicy(EFI_EVENT Event, VOID *Context);
}

namespace vexo::test {
namespace {

// The db, dbx and dbt variables live under this GUID; their defaults, and PK and KEK, are stored
// under the global variable GUID.
constexpr EFI_GUID kDbGuid = {0xd719b2cb, 0x3d3a, 0x4596, {0xa3, 0xbc, 0xda, 0xd0, 0x0e, 0x67, 0x65, 0x6f}};

// One list of Count signatures of DataSize bytes each (owner GUID zero).
std::vector<UINT8> SignatureList(const EFI_GUID &Type, UINT32 DataSize, UINT32 Count = 1, UINT32 HeaderSize = 0,
                                 UINT8 Fill = 0x5A) {
  // A signature is a 16-byte owner followed by its data, so a SHA-256 entry takes 48 bytes. Three
  // of them behind the 28-byte header make a list of 172 bytes.
  SignatureListHeader header{Type, 0, HeaderSize, 16 + DataSize};
  header.SignatureListSize = (UINT32)sizeof(header) + HeaderSize + Count * header.SignatureSize;
  std::vector<UINT8> bytes(header.SignatureListSize, Fill);
  std::memcpy(bytes.data(), &header, sizeof(header));
  std::memset(bytes.data() + sizeof(header) + HeaderSize, 0, 16);
  return bytes;
}

std::vector<UINT8> Concat(std::vector<UINT8> a, const std::vector<UINT8> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SignatureListsTest, BadSizesAndTypesAreRefused) {
  const EFI_GUID unknown = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  std::vector<UINT8> good = SignatureList(EFI_CERT_SHA256_GUID, 32, 3);
  std::vector<UINT8> zeroSignatureSize = good;
  // Offset 24 is the signature size, the last field of the list header. Zero must be caught before
  // it is used as a divisor or a step.
  std::memset(zeroSignatureSize.data() + 24, 0, 4);
  std::vector<UINT8> tooShort = SignatureList(EFI_CERT_SHA256_GUID, 0);  // 44 bytes
  std::vector<UINT8> truncated(good.begin(), good.end() - 1);
  std::vector<UINT8> huge(0x20001, 0);
  // A cut list is refused when it comes first, but behind a complete list it is ignored and the
  // signatures counted so far stand, here 3. Counts add up over lists: three hashes and one
  // certificate give 4.
  struct Case {
    const char *name;
    std::vector<UINT8> data;
    EFI_STATUS status;
    UINTN count;
  } cases[] = {
      {"three hashes", good, EFI_SUCCESS, 3},
      {"two lists", Concat(good, SignatureList(EFI_CERT_X509_GUID, 100)), EFI_SUCCESS, 4},
      {"header size 4", SignatureList(EFI_CERT_SHA256_GUID, 32, 1, 4), EFI_SECURITY_VIOLATION, 0},
      {"unknown type", SignatureList(unknown, 32), EFI_SECURITY_VIOLATION, 0},
      {"signature size 0", zeroSignatureSize, EFI_SECURITY_VIOLATION, 0},
      {"list below 45 bytes", tooShort, EFI_SECURITY_VIOLATION, 0},
      {"list passes the end", truncated, EFI_SECURITY_VIOLATION, 0},
      {"complete list then a cut one", Concat(good, truncated), EFI_SUCCESS, 3},
      {"a few stray bytes", std::vector<UINT8>(10, 0xFF), EFI_SECURITY_VIOLATION, 0},
      {"above 0x20000", huge, EFI_SECURITY_VIOLATION, 0},
  };
  for (const Case &c : cases) {
    // The count starts at a value no case expects, so a refusal has to set it to 0 and can't just
    // leave it alone.
    UINTN count = 99;
    EXPECT_EQ(ValidateSignatureLists(c.data.data(), c.data.size(), &count), c.status) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
  }
  EXPECT_EQ(ValidateSignatureLists(nullptr, 0, nullptr), EFI_SECURITY_VIOLATION);
}

// This computes a real SHA-256 over the elements in order, as if they were one buffer. Once a step
// fails the later ones are skipped, but the context is freed on each path.
EFI_STATUS EFIAPI Sha256Elements(MultiHashProtocol *, const EFI_GUID *, UINTN Count, const HashElement *Elements,
                                 UINT8 *Digest) {
  EVP_MD_CTX *context = EVP_MD_CTX_new();
  bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
  for (UINTN i = 0; ok && i < Count; ++i) ok = EVP_DigestUpdate(context, Elements[i].Data, Elements[i].Length) == 1;
  ok = ok && EVP_DigestFinal_ex(context, Digest, nullptr) == 1;
  EVP_MD_CTX_free(context);
  return ok ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}
MultiHashProtocol gHash = {Sha256Elements};

class SecureBootStateTest : public BootScreenWorld {
 protected:
  void Set(const CHAR16 *name, const EFI_GUID &guid, const std::vector<UINT8> &bytes) {
    EFI_GUID g = guid;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(name), &g,
                                EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, bytes.size(),
                                const_cast<UINT8 *>(bytes.data())),
              EFI_SUCCESS);
  }
  std::vector<UINT8> States() {
    // The filler makes a variable shorter than six bytes fail the comparison, as its tail would
    // still read 0xEE. An empty result means that the variable couldn't be read.
    std::vector<UINT8> states(6, 0xEE);
    UINTN size = states.size();
    EFI_GUID g = {0x7b59104a, 0xc00d, 0x4158, {0x87, 0xff, 0xf0, 0x4d, 0x63, 0x96, 0xa9, 0x15}};
    UINT32 attributes = 0;
    if (EFI_ERROR(rt()->GetVariable(const_cast<CHAR16 *>(u"SecureVarPresent"), &g, &attributes, &size, states.data())))
      return {};
    EXPECT_EQ(attributes, EFI_VARIABLE_BOOTSERVICE_ACCESS);
    return states;
  }
};

// One run covers each state: 0 for a database that is absent (dbr, KEK), 1 for one without a
// default (dbt), 2 for one equal to its default (dbx), 3 for the default with a list added (db)
// and 4 for a PK with the board's certificate.
TEST_F(SecureBootStateTest, EachDatabaseGetsItsState) {
  InstallFakeProtocol(MULTI_HASH_PROTOCOL_GUID, &gHash);
  const std::vector<UINT8> dbDefault = SignatureList(EFI_CERT_SHA256_GUID, 32, 2);
  Set(u"db", kDbGuid, Concat(dbDefault, SignatureList(EFI_CERT_SHA256_GUID, 32, 1, 0, 0x11)));
  Set(u"dbDefault", EFI_GLOBAL_VARIABLE, dbDefault);
  Set(u"dbx", kDbGuid, dbDefault);
  Set(u"dbxDefault", EFI_GLOBAL_VARIABLE, dbDefault);
  Set(u"dbt", kDbGuid, SignatureList(EFI_CERT_SHA256_GUID, 32));
  // PK holds the board's platform key certificate.
  const std::string cert = "VEXO demo platform key certificate";
  std::vector<UINT8> pk = SignatureList(EFI_CERT_X509_GUID, (UINT32)cert.size());
  // The certificate goes behind the 28-byte list header and the 16-byte owner.
  std::memcpy(pk.data() + 28 + 16, cert.data(), cert.size());
  Set(u"PK", EFI_GLOBAL_VARIABLE, pk);

  UpdateSecureVarPresent();
  // dbx, dbt, dbr, db, KEK, PK
  EXPECT_EQ(States(), (std::vector<UINT8>{2, 1, 0, 3, 0, 4}));
}

// The db list is valid on its own; the KEK list has a header size of 4, which the validator
// refuses. No result may be written at all, not even one with just the db state.
TEST_F(SecureBootStateTest, RefusedListsStopTheWholeUpdate) {
  Set(u"db", kDbGuid, SignatureList(EFI_CERT_SHA256_GUID, 32));
  Set(u"KEK", EFI_GLOBAL_VARIABLE, SignatureList(EFI_CERT_SHA256_GUID, 32, 1, 4));
  UpdateSecureVarPresent();
  EXPECT_TRUE(States().empty());
}

// The first save finds no counter and has to create it with 1; the second one reads it back and
// stores 2.
TEST_F(BootScreenWorld, SavesAreCounted) {
  const EFI_GUID guid = {0x81c76078, 0xbfde, 0x4368, {0x97, 0x90, 0x57, 0x09, 0x14, 0xc0, 0x1a, 0x65}};
  for (UINT32 expected = 1; expected <= 2; ++expected) {
    CountSettingsUpdate();
    UINT32 count = 0, attributes = 0;
    UINTN size = sizeof(count);
    EFI_GUID g = guid;
    ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"SetUpdateCountVar"), &g, &attributes, &size, &count),
              EFI_SUCCESS);
    EXPECT_EQ(count, expected);
    EXPECT_EQ(attributes, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS);
  }
}

// The working copies the CSM policy changes, handed out as the access protocol does.
std::vector<UINT8> gSetup(443, 0), gSecureBootSetup(1, 0);
// Any name other than "Setup" gets the Secure Boot copy. The caller receives pointers into the
// vectors, so they must not be resized while the policy code may still hold them.
EFI_STATUS EFIAPI FindFake(const CHAR16 *Name, const EFI_GUID *, UINT8 **Buffer, UINT64 *Size) {
  std::vector<UINT8> *copy = std::u16string_view(Name) == u"Setup" ? &gSetup : &gSecureBootSetup;
  *Buffer = copy->data();
  *Size = copy->size();
  return EFI_SUCCESS;
}

class CsmPolicyTest : public BootScreenWorld {
 protected:
  void SetUp() override {
    BootScreenWorld::SetUp();
    access.FindCachedVariable = FindFake;
    InstallFakeProtocol(SETUP_VARIABLE_ACCESS_PROTOCOL_GUID, &access);
    gSetup.assign(443, 0);
    // Secure Boot starts out enabled, which the automatic choice below relies on.
    gSecureBootSetup.assign(1, 1);
  }
  void Store(const CHAR16 *name, const EFI_GUID &guid, std::vector<UINT8> bytes) {
    EFI_GUID g = guid;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(name), &g, 7, bytes.size(), bytes.data()), EFI_SUCCESS);
  }
  bool Exists(const CHAR16 *name, const EFI_GUID &guid) {
    EFI_GUID g = guid;
    UINTN size = 0;
    // With no buffer and a size of zero, an existing variable answers that the buffer is too
    // small, so its contents needn't be read.
    return rt()->GetVariable(const_cast<CHAR16 *>(name), &g, nullptr, &size, nullptr) == EFI_BUFFER_TOO_SMALL;
  }
  // The order matters: the preparation comes before the routine that applies the policy. Each call
  // passes in a newly created event.
  VOID EnterSetupAndApply() {
    PrepareCsmPolicy();
    EFI_EVENT event = nullptr;
    ASSERT_EQ(bs()->CreateEvent(0, 0, nullptr, nullptr, &event), EFI_SUCCESS);
    ApplyCsmPolicy(event, nullptr);
  }
  SetupVariableAccessProtocol access{};
  const EFI_GUID setupGuid = {0xec87d643, 0xeba4, 0x4bb5, {0xa1, 0xe5, 0x3f, 0x3e, 0x36, 0xb2, 0x0d, 0xa9}};
  const EFI_GUID bootOrderGuid = {0x45cf35f6, 0x0d6e, 0x4d04, {0x85, 0x6a, 0x03, 0x70, 0xa5, 0xb1, 0x6f, 0x53}};
};

TEST_F(CsmPolicyTest, AutomaticChoiceFollowsSecureBootAndResetsPolicies) {
  std::vector<UINT8> stored(443, 0);
  // Byte 426 is 2 in the stored variable but 0 in the working copy. The policy arrives at 2 again,
  // so nothing has changed against the stored state and the default boot order survives the first
  // run.
  stored[426] = 2;
  Store(u"Setup", setupGuid, stored);
  Store(u"DefaultBootOrder", bootOrderGuid, {1, 0});
  EnterSetupAndApply();
  EXPECT_EQ(gSetup[426], 2);
  EXPECT_EQ(std::vector<UINT8>(gSetup.begin() + 431, gSetup.begin() + 436), (std::vector<UINT8>{0, 5, 5, 2, 5}));
  EXPECT_TRUE(Exists(u"DefaultBootOrder", bootOrderGuid));

  // With "ForceCsmEnable" present CSM stays on, and leaving state 2 drops the default orders.
  Store(u"ForceCsmEnable", setupGuid, {1});
  EnterSetupAndApply();
  EXPECT_EQ(gSetup[426], 1);
  EXPECT_FALSE(Exists(u"DefaultBootOrder", bootOrderGuid));
}

// With byte 425 set to 2 the choice is no longer automatic, so byte 432 keeps its 6; the automatic
// run above resets that byte to 5.
TEST_F(CsmPolicyTest, UsersChoiceIsKept) {
  gSetup[425] = 2;
  gSetup[432] = 6;
  EnterSetupAndApply();
  EXPECT_EQ(gSetup[426], 2);
  EXPECT_EQ(gSetup[432], 6);
}

}  // namespace
}  // namespace vexo::test
