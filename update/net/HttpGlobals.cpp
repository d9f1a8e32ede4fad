// The HTTP client's module-wide state: the download's file name and its progress counters.
#include <cstring>

#include "update/net/HttpSession.h"

namespace vexo {

BackupFileName gStg2BackupFileNames1 = {u"\\Download.zip"};
volatile UINT64 gDownloadExpectedBytes = 0;
volatile UINT64 gDownloadReceivedBytes = 0;
BOOLEAN gHttpConnectionUnread = FALSE;

VOID ResetHttpGlobals() {
  static constexpr CHAR16 kInitial[] = u"\\Download.zip";
  memset(&gStg2BackupFileNames1, 0, sizeof(gStg2BackupFileNames1));
  memcpy(gStg2BackupFileNames1.FileName, kInitial, sizeof(kInitial));
  gDownloadExpectedBytes = 0;
  gDownloadReceivedBytes = 0;
  gHttpConnectionUnread = FALSE;
}

}  // namespace vexo
