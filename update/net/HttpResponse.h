// An HTTP/1.1 response as the update client reads it, one received segment at a time: the
// header gathered up to its blank line (bounded), the status line and the few header fields the
// client acts on, and the body grown by doubling up to a cap. A compressed body is inflated once
// complete.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINTN kHttpHeaderMax = 8 * 1024;
inline constexpr UINT64 kHttpNoContentLength = ~0ull;

enum class HttpContentEncoding : UINT8 { Identity, Gzip, Deflate };

struct HttpResponse {
  CHAR8 Header[kHttpHeaderMax + 1];  // NUL-terminated while gathered
  UINTN HeaderLength;
  BOOLEAN HeaderDone;
  BOOLEAN Complete;
  UINTN StatusCode;
  UINT64 ContentLength;  // kHttpNoContentLength: the body runs until the server closes
  HttpContentEncoding Encoding;
  UINT8 *Body;  // pool block of BodyCapacity bytes, the caller's once taken
  UINTN BodySize;
  UINTN BodyCapacity;
  UINTN BodyCap;  // the largest body accepted
};

// A reader for one response; BodyCap bounds the body (and its inflated form).
VOID HttpResponseBegin(HttpResponse *Response, UINTN BodyCap);
// Takes one received segment. EFI_SUCCESS (check Complete), or EFI_PROTOCOL_ERROR for a response
// the client refuses: a header over kHttpHeaderMax, a status other than 200, a malformed
// Content-Length, chunked transfer, a body over the cap, or no room in the pool.
EFI_STATUS HttpResponseFeed(HttpResponse *Response, const UINT8 *Segment, UINTN Length);
// The server closed the connection: a header without Content-Length ends its body here
// (EFI_SUCCESS, Complete set); otherwise EFI_CONNECTION_FIN.
EFI_STATUS HttpResponseClosed(HttpResponse *Response);
// Inflates a gzip or deflate body in place of the received one (EFI_PROTOCOL_ERROR when it does
// not inflate whole within the cap); an identity body stays.
EFI_STATUS HttpResponseDecode(HttpResponse *Response);
VOID HttpResponseRelease(HttpResponse *Response);

// The three digits 9 to 11 characters after the first "HTTP/" of the text; 0 when there is none.
UINTN GetResponseCode(const CHAR8 *Text, UINTN Length);

}  // namespace vexo
