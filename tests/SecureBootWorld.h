// Secure Boot variables for tests: a store in user mode (SecureBoot 1, SetupMode 0) whose db
// and dbx hold the test's own certificates and hashes, as a board's variable driver has them.
// Usable by every suite that loads images from outside the firmware volume.
#pragma once

#include <gtest/gtest.h>

#include <uefi/GlobalVariable.h>
#include <uefi/ImageAuthentication.h>

#include "Platform.h"
#include "VariableStore.h"
#include "fwbuild/image/SignatureListWriter.h"
#include "fwbuild/image/SigningKeys.h"

namespace vexo::test {

inline constexpr EFI_GUID kTestSignatureOwner = {
    0x6a1f3c5e, 0x2b7d, 0x4e90, {0x8c, 0x14, 0x5d, 0x9a, 0x03, 0xe7, 0xb2, 0x61}};

inline fwbuild::Bytes SignatureListOf(const EFI_GUID &type, fwbuild::ByteSpan signature) {
  const fwbuild::ByteSpan one[] = {signature};
  return fwbuild::BuildSignatureList(type, kTestSignatureOwner, one).value_or(fwbuild::Bytes{});
}

// The key every image-loading test signs with (RSA, as db keys are), made once per process.
inline const fwbuild::SigningKey &TestDbKey() {
  static const fwbuild::SigningKey key = *fwbuild::GenerateSigningKey("Vexo Test db");
  return key;
}

// db := Db, dbx := Dbx (an empty one is deleted), then SecureBoot := On and setup mode off.
inline void TurnOnSecureBoot(host::Platform &platform, const fwbuild::Bytes &db, const fwbuild::Bytes &dbx = {},
                             bool on = true) {
  constexpr UINT32 kNv = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  constexpr UINT32 kVolatile = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  host::VariableStore &store = platform.Variables();
  const UINT8 secureBoot = on ? 1 : 0, setupMode = 0;
  store.Write(u"db", EFI_IMAGE_SECURITY_DATABASE_GUID, db.empty() ? 0 : kNv, db);
  store.Write(u"dbx", EFI_IMAGE_SECURITY_DATABASE_GUID, dbx.empty() ? 0 : kNv, dbx);
  ASSERT_EQ(store.Read(u"db", EFI_IMAGE_SECURITY_DATABASE_GUID).value_or(fwbuild::Bytes{}), db);
  ASSERT_EQ(store.Write(u"SecureBoot", EFI_GLOBAL_VARIABLE, kVolatile, {&secureBoot, 1}), EFI_SUCCESS);
  ASSERT_EQ(store.Write(u"SetupMode", EFI_GLOBAL_VARIABLE, kVolatile, {&setupMode, 1}), EFI_SUCCESS);
}

// Secure Boot on with TestDbKey's certificate in db.
inline void TrustTestDbKey(host::Platform &platform) {
  TurnOnSecureBoot(platform, SignatureListOf(EFI_CERT_X509_GUID, TestDbKey().certificate));
}

}  // namespace vexo::test
