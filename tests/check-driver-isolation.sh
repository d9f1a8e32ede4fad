#!/usr/bin/env bash
# Checks the layers by their includes: driver code never includes a host-platform header; lib/
# sees only platform/include and itself; the host platform never includes driver code; the
# build tools reach the driver only through the forms parser's tool door and the stored formats
# they write (setup data, update images, build settings).
set -euo pipefail
root=${1:?root}
cd "$root"
fail=0
report() { echo "$1"; echo "$2"; fail=1; }

hits=$(grep -rnE '#include\s*[<"][^>"]*(platform/host|host/)[^>"]*[>"]' \
  engine boot toolkit widgets pages update lib 2>/dev/null || true)
[ -z "$hits" ] || report "driver code includes host headers:" "$hits"

hits=$(grep -rnE '#include\s*"' lib 2>/dev/null | grep -vE '#include\s*"lib/' || true)
[ -z "$hits" ] || report "lib/ includes something beside lib/ and platform/include:" "$hits"

hits=$(grep -rnE '#include\s*"(engine|boot|toolkit|widgets|pages|update)/' platform 2>/dev/null || true)
[ -z "$hits" ] || report "the host platform includes driver code:" "$hits"

hits=$(grep -rnE '#include\s*"(engine|boot|toolkit|widgets|pages|update)/' fwbuild 2>/dev/null |
  grep -vE '"(engine/forms/(FormTablesForTools|SetupDataFormat)|update/image/UpdateImageFormat|update/settings/BuildSettingsFormat)\.h"' || true)
[ -z "$hits" ] || report "the build tools include driver code beside the tool door and the stored formats:" "$hits"

[ $fail -eq 0 ] && echo "layer isolation ok"
exit $fail
