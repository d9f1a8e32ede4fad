// PPP authentication against our PppoePeer: MD5 itself, the CHAP Response (its exact MD5 input,
// its bytes) and the PAP Authenticate-Request, what the client ignores or drops, and the account
// length limit.
#include "PppoeWorld.h"

#include "update/net/Md5Digest.h"
#include "update/net/PppAuth.h"

#include <openssl/evp.h>

#include <string>

namespace vexo::test {
namespace {

Bytes Md5(const Bytes &input) {
  Bytes digest(16);
  unsigned int size = 0;
  EVP_Digest(input.data(), input.size(), digest.data(), &size, EVP_md5(), nullptr);
  return digest;
}

std::string Hex(const UINT8 *bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

TEST(Md5Digest, MatchesTheRfc1321Vectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto &[message, digest] : vectors) {
    UINT8 out[kMd5DigestSize];
    ASSERT_TRUE(Md5Digest(message.data(), out, message.size()));
    EXPECT_EQ(Hex(out, sizeof(out)), digest) << '"' << message << '"';
  }
}

using PppAuthTest = PppoeWorld;

TEST_F(PppAuthTest, ChallengeIsAnsweredWithMd5OverIdentifierPasswordAndValue) {
  OpenLink(PppoePeer::Auth::Chap);  // the peer challenges with 8 bytes once the link is open
  const std::vector<Bytes> sent = PppSent(0xC223);
  ASSERT_EQ(sent.size(), 1u);
  Bytes input = {0x31};
  for (char c : std::string("s3cr3t-pw")) input.push_back((UINT8)c);
  input.insert(input.end(), peer_.auth.challenge.begin(), peer_.auth.challenge.end());
  ASSERT_EQ(input.size(), 1u + 9 + 8);
  Bytes expected = {16};
  const Bytes value = Md5(input);
  expected.insert(expected.end(), value.begin(), value.end());
  for (char c : std::string("user@isp")) expected.push_back((UINT8)c);
  EXPECT_EQ(sent[0], PppPacket(2, 0x31, expected));
  EXPECT_EQ(peer_.authAccepted, 1);

  // The CHAP record keeps the secret until the connection ends; the response frames don't.
  const CHAPService *chap = PppChap(service_->Ppp);
  EXPECT_EQ(std::string(chap->Password, chap->PasswordLength), "s3cr3t-pw");
}

TEST_F(PppAuthTest, ChallengesThatCannotBeAnsweredAreDropped) {
  // Before LCP is Opened: nothing.
  peer_.AskFor(PppoePeer::Auth::Chap);
  OpenSession();
  ASSERT_EQ(CheckPppOutput(service_->Ppp, 1), EFI_SUCCESS);
  Pass(20'000);
  ASSERT_NE(lcp_->LCPCurrentState, kPppOpened);
  PeerSends(0xC223, PppPacket(1, 0x40, {8, 1, 2, 3, 4, 5, 6, 7, 8, 'a', 'c'}));
  EXPECT_TRUE(PppSent(0xC223).empty());

  // Opened, but the Value-Size runs past the packet: nothing.
  Restart();
  OpenLink(PppoePeer::Auth::None);
  PeerSends(0xC223, PppPacket(1, 0x41, {9, 1, 2, 3, 4, 5, 6, 7, 8}));
  PeerSends(0xC223, PppPacket(1, 0x42, {}));
  EXPECT_TRUE(PppSent(0xC223).empty());
  PeerSends(0xC223, PppPacket(1, 0x43, {8, 1, 2, 3, 4, 5, 6, 7, 8}));  // exactly to the end: answered
  EXPECT_EQ(PppSent(0xC223).size(), 1u);
}

TEST_F(PppAuthTest, PapSendsAThirtyTwoByteNameWholeAndIgnoresThePeersRequest) {
  const std::string name(32, 'n');
  std::memcpy(config_.Login_Name, name.data(), name.size());
  peer_.auth.name = name;
  OpenLink(PppoePeer::Auth::Pap);
  service_->Ppp->Phase = 2;
  ASSERT_EQ(CheckPppOutput(service_->Ppp, 0), EFI_SUCCESS);
  Pass(20'000);
  const std::vector<Bytes> sent = PppSent(0xC023);
  ASSERT_EQ(sent.size(), 1u);
  Bytes expected = {32};
  expected.insert(expected.end(), name.begin(), name.end());
  expected.push_back(9);
  for (char c : std::string("s3cr3t-pw")) expected.push_back((UINT8)c);
  EXPECT_EQ(sent[0], PppPacket(1, sent[0][1], expected));
  EXPECT_EQ(sent[0].size(), 32u + 9 + 6);
  EXPECT_EQ(PppPap(service_->Ppp)->PapState, kPapRequestSent);
  EXPECT_EQ(peer_.authAccepted, 1);
  EXPECT_FALSE(Logged("s3cr3t-pw"));

  // A peer asking us to authenticate ourselves to it gets nothing back.
  PeerSends(0xC023, PppPacket(1, 0x50, {2, 'a', 'c', 2, 'p', 'w'}));
  EXPECT_EQ(PppSent(0xC023).size(), 1u);
}

TEST_F(PppAuthTest, AnAccountOverThirtyTwoBytesIsRefusedBeforeTheConnection) {
  for (const char *field : {"name", "password"}) {
    SCOPED_TRACE(field);
    Restart();
    std::memset(std::string_view(field) == "name" ? config_.Login_Name : config_.Login_Password, 'x', 33);
    EXPECT_EQ(Init(), EFI_INVALID_PARAMETER);
    EXPECT_EQ(service_, nullptr);
    EXPECT_TRUE(peer_.Sent(PppoePeer::kPadi).empty());
  }
}

}  // namespace
}  // namespace vexo::test
