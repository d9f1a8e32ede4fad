/*
 * Builds a DNS query for one IPv4 address and checks the reply to it, working on byte buffers
 * without any network calls. The query builder measures the host name before writing, then returns
 * the total length and the length of the encoded name. The checker needs that same query and name
 * length, because it compares the echoed question with what was sent. It moves a bounded reader
 * through header, question and answers in that order, so each step depends on the one before
 * having consumed its bytes.
 */
#include "update/net/DnsMessage.h"

#include <cstring>

#include "engine/core/SystemServices.h"
#include "lib/ByteReader.h"
#include "update/net/NetBytes.h"

namespace vexo {
namespace {

constexpr UINT8 kTypeA = 1;
constexpr UINT8 kClassIn = 1;
constexpr UINTN kAnswerHeaderSize = 12;  // compressed owner name, TYPE, CLASS, TTL, RDLENGTH

EFI_STATUS Refused(const CHAR16 *Line) {
  DebugPrint(kDebugError, Line);
  return EFI_PROTOCOL_ERROR;
}

// The first A/IN answer of the answer section; each record is read inside the reply.
EFI_STATUS FindAddress(ByteReader &Reply, UINT8 AnswerCount, EFI_IPv4_ADDRESS *Address) {
  for (UINT8 i = 0; i < AnswerCount; ++i) {
    const UINT8 *record = Reply.Take(kAnswerHeaderSize);
    if (record == nullptr) break;
    // Two bytes each for owner, type and class and four for the TTL put the data length at offset
    // 10.
    const UINT16 length = ReadBigEndian16(record + 10);
    DebugPrint(kDebugInfo, u"AnswerLen = %d", (UINTN)length);
    // The data is consumed whatever the record's type, so the reader stands at the next record
    // when, say, an alias comes before the address.
    const UINT8 *data = Reply.Take(length);
    if (data == nullptr) break;
    if (record[3] == kTypeA && record[5] == kClassIn && length >= sizeof(Address->Addr)) {
      std::memcpy(Address->Addr, data + length - sizeof(Address->Addr), sizeof(Address->Addr));
      DebugPrint(kDebugInfo, u"RemoteIP = %d.%d.%d.%d", Address->Addr[0], Address->Addr[1], Address->Addr[2],
                 Address->Addr[3]);
      return EFI_SUCCESS;
    }
  }
  DebugPrint(kDebugError, u"no IP answer!");
  return EFI_NOT_FOUND;
}

}  // namespace

// For "ab.cd" the name becomes 2 a b 2 c d, so NameLength is 6, without the closing zero byte.
// Length is 12 + 6 + 5 = 23.
EFI_STATUS BuildDnsQuery(UINT16 Id, const CHAR8 *HostName, UINT8 (&Query)[kDnsQueryBufferSize], UINTN *Length,
                         UINTN *NameLength) {
  if (HostName == nullptr || Length == nullptr || NameLength == nullptr) return EFI_INVALID_PARAMETER;
  // Measure first: the labels must fit before anything is written.
  UINTN name = 0;
  UINTN label = 0;
  for (UINTN i = 0;; ++i) {
    const CHAR8 c = HostName[i];
    if (c == '.' || c == 0) {
      // An empty label is refused, which covers an empty host, a leading dot, two dots in a row
      // and a trailing dot.
      if (label == 0 || label > kDnsMaxLabel) return EFI_INVALID_PARAMETER;
      name += 1 + label;
      label = 0;
      // The 5 is the tail written at the end: the zero byte, two bytes of type and two of class.
      if (kDnsHeaderSize + name + 5 > kDnsQueryBufferSize) return EFI_INVALID_PARAMETER;
      if (c == 0) break;
    } else {
      ++label;
      if (label > kDnsMaxLabel) return EFI_INVALID_PARAMETER;
    }
  }
  // The ID goes out high byte first. The 0x01 in the third byte asks for recursion, and the
  // question count is 1.
  const UINT8 header[kDnsHeaderSize] = {(UINT8)(Id >> 8), (UINT8)Id, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
  std::memcpy(Query, header, sizeof(header));
  UINTN at = kDnsHeaderSize;
  UINTN start = 0;
  for (UINTN i = 0;; ++i) {
    if (HostName[i] != '.' && HostName[i] != 0) continue;
    Query[at++] = (UINT8)(i - start);
    std::memcpy(Query + at, HostName + start, i - start);
    at += i - start;
    start = i + 1;
    if (HostName[i] == 0) break;
  }
  const UINT8 tail[5] = {0, 0, kTypeA, 0, kClassIn};
  std::memcpy(Query + at, tail, sizeof(tail));
  *Length = at + sizeof(tail);
  *NameLength = name;
  return EFI_SUCCESS;
}

EFI_STATUS CheckDnsAnswer(const UINT8 *Query, UINTN NameLength, const UINT8 *Reply, UINTN ReplyLength,
                          EFI_IPv4_ADDRESS *Address) {
  ByteReader reply(Reply, ReplyLength);
  UINT8 header[kDnsHeaderSize];
  // The size test comes first so that Reply[1] can be read; the caller has already compared byte
  // 0.
  if (reply.Size() < 2 || Reply[1] != Query[1]) return Refused(u"Transaction ID wrong!");
  if (!reply.ReadBytes(header, sizeof(header)) || (header[2] & 0x81) == 0 || (header[3] & 0x80) == 0) {
    return Refused(u"Query error: not standard query!");
  }
  if (header[4] != Query[4] || header[5] != Query[5]) return Refused(u"question count wrong!");
  // The echoed name must match byte for byte, so a server that changes the letter case is refused.
  const UINT8 *name = reply.Take(NameLength);
  if (name == nullptr || std::memcmp(name, Query + kDnsHeaderSize, NameLength) != 0) {
    return Refused(u"question query wrong!");
  }
  const UINT8 *question = reply.Take(5);  // the name's zero byte, QTYPE, QCLASS
  if (question == nullptr || (question[2] != kTypeA && question[4] != kClassIn)) {
    return Refused(u"Not Type A,Class IN!");
  }
  return FindAddress(reply, header[7], Address);
}

}  // namespace vexo
