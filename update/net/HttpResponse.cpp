// The update client's response reader: header gathering and its fields, the body's growth and
// the inflate of a compressed body.
#include "update/net/HttpResponse.h"

#include <cstring>

#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/zip/RawInflate.h"

namespace vexo {
namespace {

// Turns received segments into a checked response: the header is gathered until its blank line and
// read once, later bytes go to the body, and a compressed body is inflated at the end. Call
// HttpResponseBegin first, then HttpResponseFeed for the segments until Complete is set,
// HttpResponseClosed when the server closes, and HttpResponseDecode once the response is complete.
// HttpResponse carries the state between calls, with BodySize kept within both BodyCap and an
// announced ContentLength. HttpResponseRelease frees the body unless the caller has taken it and
// cleared the pointer.
CHAR8 Lower(CHAR8 c) { return (c >= 'A' && c <= 'Z') ? (CHAR8)(c - 'A' + 'a') : c; }

// Whether [Text, Text + Length) equals the lower-case Name without regard to case.
bool SameName(const CHAR8 *Text, UINTN Length, const char *Name) {
  const UINTN nameLength = strlen(Name);
  if (Length != nameLength) return false;
  for (UINTN i = 0; i < Length; ++i) {
    if (Lower(Text[i]) != Name[i]) return false;
  }
  return true;
}

bool Contains(const CHAR8 *Text, UINTN Length, const char *Word) {
  const UINTN wordLength = strlen(Word);
  for (UINTN i = 0; i + wordLength <= Length; ++i) {
    if (SameName(Text + i, wordLength, Word)) return true;
  }
  return false;
}

bool Blank(CHAR8 c) { return c == ' ' || c == '\t'; }

EFI_STATUS ReadField(HttpResponse *Response, const CHAR8 *Line, UINTN Length) {
  UINTN colon = 0;
  while (colon < Length && Line[colon] != ':') ++colon;
  if (colon == Length) return EFI_SUCCESS;  // not a field
  UINTN start = colon + 1, end = Length;
  while (start < end && Blank(Line[start])) ++start;
  while (end > start && Blank(Line[end - 1])) --end;
  const CHAR8 *value = Line + start;
  const UINTN valueLength = end - start;
  if (SameName(Line, colon, "content-length")) {
    if (valueLength == 0) return EFI_PROTOCOL_ERROR;
    UINT64 number = 0;
    for (UINTN i = 0; i < valueLength; ++i) {
      // The limit test comes before the multiplication: number is at most 1844674407370955160
      // after it, and ten times that plus 9 still fits 64 bits. Signs and lists such as "5, 5" are
      // refused as non-digits.
      if (value[i] < '0' || value[i] > '9' || number > (~0ull - 9) / 10) return EFI_PROTOCOL_ERROR;
      number = number * 10 + (UINT64)(value[i] - '0');
    }
    // A repeated field with the same value passes; two different lengths would leave the body's
    // end undecided.
    if (Response->ContentLength != kHttpNoContentLength && Response->ContentLength != number) return EFI_PROTOCOL_ERROR;
    Response->ContentLength = number;
  } else if (SameName(Line, colon, "transfer-encoding")) {
    // AppendBody stores bytes as they come, so chunk size lines would end up inside the body.
    if (Contains(value, valueLength, "chunked")) return EFI_PROTOCOL_ERROR;
  } else if (SameName(Line, colon, "content-encoding")) {
    if (SameName(value, valueLength, "gzip") || SameName(value, valueLength, "x-gzip")) {
      Response->Encoding = HttpContentEncoding::Gzip;
    } else if (SameName(value, valueLength, "deflate")) {
      Response->Encoding = HttpContentEncoding::Deflate;
    } else if (!SameName(value, valueLength, "identity")) {
      return EFI_PROTOCOL_ERROR;
    }
  }
  return EFI_SUCCESS;
}

// The header up to (not including) its blank line.
EFI_STATUS ReadHeader(HttpResponse *Response, UINTN Length) {
  Response->StatusCode = GetResponseCode(Response->Header, Length);
  DebugPrint(kDebugInfo, u"GetResponseCode 2 code = %d\n", Response->StatusCode);
  if (Response->StatusCode != 200) return EFI_PROTOCOL_ERROR;
  UINTN line = 0;
  while (line < Length && Response->Header[line] != '\n') ++line;  // past the status line
  // line stands on the newline that ends the previous line. After "HTTP/1.1 200 OK\r\n" it is 16,
  // so the first field starts at 17. Length leaves out the blank line, so the last field ends at
  // Length with no newline found and the loop stops.
  while (line < Length) {
    const UINTN start = line + 1;
    UINTN end = start;
    while (end < Length && Response->Header[end] != '\n') ++end;
    UINTN trimmed = end;
    if (trimmed > start && Response->Header[trimmed - 1] == '\r') --trimmed;
    const EFI_STATUS status = ReadField(Response, Response->Header + start, trimmed - start);
    if (status != EFI_SUCCESS) return status;
    line = end;
  }
  if (Response->ContentLength != kHttpNoContentLength && Response->ContentLength > Response->BodyCap) {
    return EFI_PROTOCOL_ERROR;
  }
  return EFI_SUCCESS;
}

EFI_STATUS AppendBody(HttpResponse *Response, const UINT8 *Bytes, UINTN Length) {
  if (Length == 0) return EFI_SUCCESS;
  // Written as a subtraction so that it cannot wrap, which relies on BodySize staying within
  // BodyCap.
  if (Length > Response->BodyCap - Response->BodySize) return EFI_PROTOCOL_ERROR;
  const UINTN needed = Response->BodySize + Length;
  if (needed > Response->BodyCapacity) {
    // Doubles from 4096 until the bytes fit: a first 10000 bytes go through 4096 and 8192 to
    // 16384. Past half the cap it jumps to the cap, which ends the loop because needed is within
    // it. A first block with a known Content-Length is sized to that instead, so later segments
    // need no regrowth.
    UINTN capacity = Response->BodyCapacity == 0 ? 4096 : Response->BodyCapacity;
    while (capacity < needed) capacity = capacity > Response->BodyCap / 2 ? Response->BodyCap : capacity * 2;
    if (Response->ContentLength != kHttpNoContentLength && Response->ContentLength >= needed &&
        Response->BodyCapacity == 0) {
      capacity = (UINTN)Response->ContentLength;  // the whole body at once
    }
    UINT8 *grown = (UINT8 *)AllocateZeroPool(capacity);
    if (grown == nullptr) return EFI_PROTOCOL_ERROR;
    if (Response->BodySize != 0) memcpy(grown, Response->Body, Response->BodySize);
    FreeAndClear(&Response->Body);
    Response->Body = grown;
    Response->BodyCapacity = capacity;
  }
  memcpy(Response->Body + Response->BodySize, Bytes, Length);
  Response->BodySize = needed;
  return EFI_SUCCESS;
}

}  // namespace

UINTN GetResponseCode(const CHAR8 *Text, UINTN Length) {
  for (UINTN i = 0; i + 5 <= Length; ++i) {
    if (memcmp(Text + i, "HTTP/", 5) != 0) continue;
    if (Length - i < 12) return 0;
    UINTN code = 0;
    // In "HTTP/1.1 200 OK" index 8 is the space and 9 to 11 hold the 200.
    for (UINTN k = 9; k <= 11; ++k) {
      const CHAR8 c = Text[i + k];
      if (c < '0' || c > '9') return 0;
      code = code * 10 + (UINTN)(c - '0');
    }
    return code;
  }
  return 0;
}

VOID HttpResponseBegin(HttpResponse *Response, UINTN BodyCap) {
  memset(Response, 0, sizeof(*Response));
  // Zero is a valid length, so an absent Content-Length needs a value of its own.
  Response->ContentLength = kHttpNoContentLength;
  Response->BodyCap = BodyCap;
}

EFI_STATUS HttpResponseFeed(HttpResponse *Response, const UINT8 *Segment, UINTN Length) {
  if (Response->Complete || Length == 0) return EFI_SUCCESS;
  if (!Response->HeaderDone) {
    // Look for the blank line from a little before the new bytes, so one split over two
    // segments is found.
    const UINTN searchFrom = Response->HeaderLength > 3 ? Response->HeaderLength - 3 : 0;
    const UINTN room = kHttpHeaderMax - Response->HeaderLength;
    const UINTN take = Length < room ? Length : room;
    memcpy(Response->Header + Response->HeaderLength, Segment, take);
    Response->HeaderLength += take;
    Response->Header[Response->HeaderLength] = 0;
    UINTN end = 0;
    bool found = false;
    for (UINTN i = searchFrom; i + 4 <= Response->HeaderLength; ++i) {
      if (memcmp(Response->Header + i, "\r\n\r\n", 4) == 0) {
        end = i;
        found = true;
        break;
      }
    }
    if (!found) return Response->HeaderLength == kHttpHeaderMax ? EFI_PROTOCOL_ERROR : EFI_SUCCESS;
    const EFI_STATUS status = ReadHeader(Response, end);
    if (status != EFI_SUCCESS) return status;
    Response->HeaderDone = TRUE;
    // The bytes of this segment after the blank line are the body's first.
    const UINTN headerInSegment = end + 4 - (Response->HeaderLength - take);
    // With 100 header bytes from before and a 500-byte segment, a blank line that starts at 196
    // ends at 200, so 100 bytes of the segment are header and 400 go to the body. The search began
    // at most three bytes back, so a four-byte match ends inside the new bytes and the count is
    // above zero.
    Segment += headerInSegment;
    Length -= headerInSegment;
    Response->HeaderLength = end + 4;
  }
  if (Response->ContentLength != kHttpNoContentLength && Length > Response->ContentLength - Response->BodySize) {
    Length = (UINTN)(Response->ContentLength - Response->BodySize);  // bytes past the body are not this response's
  }
  const EFI_STATUS status = AppendBody(Response, Segment, Length);
  if (status != EFI_SUCCESS) return status;
  // This also holds for a Content-Length of 0, which completes in the segment that ends the
  // header.
  if (Response->ContentLength != kHttpNoContentLength && Response->BodySize == Response->ContentLength) {
    Response->Complete = TRUE;
  }
  return EFI_SUCCESS;
}

EFI_STATUS HttpResponseClosed(HttpResponse *Response) {
  if (Response->HeaderDone && Response->ContentLength == kHttpNoContentLength) {
    Response->Complete = TRUE;
    return EFI_SUCCESS;
  }
  return EFI_CONNECTION_FIN;
}

EFI_STATUS HttpResponseDecode(HttpResponse *Response) {
  if (Response->Encoding == HttpContentEncoding::Identity) return EFI_SUCCESS;
  const UINT8 *data = Response->Body;
  UINTN size = Response->BodySize;
  if (Response->Encoding == HttpContentEncoding::Gzip) {
    // Fixed header, then the optional extra, name, comment and header CRC its flags announce.
    if (size < 18 || data[0] != 0x1F || data[1] != 0x8B || data[2] != 8) return EFI_PROTOCOL_ERROR;
    const UINT8 flags = data[3];
    UINTN pos = 10;
    if (flags & 0x04) {
      if (size - pos < 2) return EFI_PROTOCOL_ERROR;
      const UINTN extra = data[pos] | ((UINTN)data[pos + 1] << 8);
      if (size - pos - 2 < extra) return EFI_PROTOCOL_ERROR;
      pos += 2 + extra;
    }
    // The name comes before the comment in the stream, so the bits are taken in this order; both
    // texts end with a zero byte.
    for (UINT8 bit : {(UINT8)0x08, (UINT8)0x10}) {
      if (!(flags & bit)) continue;
      while (pos < size && data[pos] != 0) ++pos;
      if (pos == size) return EFI_PROTOCOL_ERROR;
      ++pos;
    }
    if (flags & 0x02) pos += 2;
    if (pos > size || size - pos < 8) return EFI_PROTOCOL_ERROR;
    data += pos;
    // Example: a 100-byte body whose flags announce just the name "a.idx" has pos at 10 + 6 = 16,
    // so 76 bytes of DEFLATE data remain.
    size -= pos + 8;  // the trailer: CRC-32 and size
  } else {
    // A zlib stream (with its two-byte header), or raw DEFLATE as some servers send it.
    if (size >= 2 && (data[0] & 0x0F) == 8 && ((data[0] << 8) | data[1]) % 31 == 0) {
      // The bytes 0x78 0x9C pass the test: the low nibble of 0x78 is 8, and 0x789C is 30876, which
      // is 31 times 996.
      data += 2;
      size -= 2;
    }
  }
  UINTN capacity = size * 4 > 4096 ? size * 4 : 4096;
  for (;;) {
    if (capacity > Response->BodyCap) capacity = Response->BodyCap;
    UINT8 *output = (UINT8 *)AllocateZeroPool(capacity == 0 ? 1 : capacity);
    if (output == nullptr) return EFI_PROTOCOL_ERROR;
    UINTN produced = 0;
    const EFI_STATUS status = RawInflate(output, capacity, data, size, &produced);
    if (status == EFI_SUCCESS) {
      // data points into the old body, so that block is freed after the inflate has finished with
      // it. Setting Encoding to Identity below makes a second call return at once.
      FreeAndClear(&Response->Body);
      Response->Body = output;
      Response->BodySize = produced;
      Response->BodyCapacity = capacity;
      Response->Encoding = HttpContentEncoding::Identity;
      return EFI_SUCCESS;
    }
    FreeAndClear(&output);
    if (status != EFI_BUFFER_TOO_SMALL || capacity == Response->BodyCap) return EFI_PROTOCOL_ERROR;
    // The next round inflates from the start into a larger block. With a 64 MB cap, 40 MB is
    // followed by 64 MB, and a block still too small at the cap ends the loop above.
    capacity = capacity > Response->BodyCap / 2 ? Response->BodyCap : capacity * 2;
  }
}

VOID HttpResponseRelease(HttpResponse *Response) {
  FreeAndClear(&Response->Body);
  Response->BodySize = 0;
  Response->BodyCapacity = 0;
}

}  // namespace vexo
