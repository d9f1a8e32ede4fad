# cmake -DNAME=... -DINPUT=... -DOUTPUT=... -P EmbedBuiltInFile.cmake
# Writes the one-row built-in file table with INPUT's bytes under NAME.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT} at build time.
#include \"toolkit/files/BuiltInFileTable.h\"

namespace vexo::toolkit {
namespace {
const UINT8 kFileBytes[${size}] = {${bytes}};
}  // namespace

const BuiltInFile kBuiltInFileTable[] = {{\"${NAME}\", kFileBytes, ${size}u}};
const UINTN kBuiltInFileCount = 1;

}  // namespace vexo::toolkit
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
