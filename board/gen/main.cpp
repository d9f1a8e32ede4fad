// vexo-board-gen: writes the demo board's firmware image, or makes its db signing key.
//   vexo-board-gen OUT.fd DRIVER_STRINGS.tsv FONT0 FONT1 FONT2 DB.crt
//   vexo-board-gen --db-key OUT.crt      (OUT.key beside it; a valid pair is kept)
//   vexo-board-gen --front-end-volume OUT.fv DRIVER.efi DRIVER_STRINGS.tsv
//   vexo-board-gen --shell-setvar NAME...  (a UEFI shell "setvar" line per board variable, with
//                                           its standard default, for a firmware without the board)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "board/data/BoardVariables.h"
#include "board/data/SetupFields.h"
#include "board/data/UpdateKeyFiles.h"
#include "board/gen/BoardImage.h"

namespace {

bool ReadFile(const char *path, std::string *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

// Writes beside the target and moves it into place, so a reader never sees half a file.
bool WriteFileAtomically(const char *path, const std::vector<UINT8> &bytes) {
  const std::string tmp = std::string(path) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    if (!out) {
      std::fprintf(stderr, "vexo-board-gen: cannot write %s\n", tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path) != 0) {
    std::fprintf(stderr, "vexo-board-gen: cannot move %s into place\n", tmp.c_str());
    return false;
  }
  return true;
}

// The shell line that stores the board variable Name with its standard default, non-volatile.
bool PrintShellSetvar(const std::string &name) {
  for (UINTN i = 0; i < vexo::board::kBoardVariables.size(); ++i) {
    const vexo::board::BoardVariable &v = vexo::board::kBoardVariables[i];
    if (name != v.name) continue;
    char guid[GUID_STRING_LENGTH + 1];
    FormatGuid(v.guid, guid, sizeof(guid));
    std::printf("setvar %s -guid %s -bs -rt -nv =", v.name, guid);
    for (UINT8 byte : vexo::board::DefaultVariableBytes((UINT16)i, false)) std::printf("%02X", byte);
    std::printf("\n");
    return true;
  }
  std::fprintf(stderr, "vexo-board-gen: the board has no variable %s\n", name.c_str());
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 3 && std::string(argv[1]) == "--shell-setvar") {
    for (int i = 2; i < argc; ++i) {
      if (!PrintShellSetvar(argv[i])) return 1;
    }
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--db-key") {
    std::string error;
    if (vexo::board::EnsureUpdateKeyPair(argv[2], &error)) return 0;
    std::fprintf(stderr, "vexo-board-gen: %s\n", error.c_str());
    return 1;
  }
  if (argc == 5 && std::string(argv[1]) == "--front-end-volume") {
    std::string driver, strings, error;
    if (!ReadFile(argv[3], &driver) || !ReadFile(argv[4], &strings)) {
      std::fprintf(stderr, "vexo-board-gen: cannot read %s or %s\n", argv[3], argv[4]);
      return 1;
    }
    std::optional<std::vector<UINT8>> volume =
        vexo::board::BuildFrontEndVolume(std::vector<UINT8>(driver.begin(), driver.end()), strings, &error);
    if (!volume) {
      std::fprintf(stderr, "vexo-board-gen: %s\n", error.c_str());
      return 1;
    }
    return WriteFileAtomically(argv[2], *volume) ? 0 : 1;
  }
  if (argc != 7) {
    std::fprintf(stderr, "usage: vexo-board-gen OUT.fd DRIVER_STRINGS.tsv FONT0 FONT1 FONT2 DB.crt\n");
    return 2;
  }
  vexo::board::BoardImageInputs inputs;
  if (!ReadFile(argv[2], &inputs.driverStringsText)) {
    std::fprintf(stderr, "vexo-board-gen: cannot read %s\n", argv[2]);
    return 1;
  }
  for (int i = 0; i < 3; ++i) {
    std::string font;
    if (!ReadFile(argv[3 + i], &font) || font.empty()) {
      std::fprintf(stderr, "vexo-board-gen: cannot read font %s\n", argv[3 + i]);
      return 1;
    }
    inputs.fonts[i].assign(font.begin(), font.end());
  }
  inputs.consoleLockPassword = vexo::board::MakeConsoleLockPassword();
  std::string certText;
  std::optional<std::vector<UINT8>> certificate;
  if (ReadFile(argv[6], &certText)) certificate = vexo::fwbuild::ReadCertificate(std::vector<UINT8>(certText.begin(), certText.end()));
  if (!certificate) {
    std::fprintf(stderr, "vexo-board-gen: no certificate in %s\n", argv[6]);
    return 1;
  }
  inputs.dbCertificate = std::move(*certificate);
  std::string error;
  std::optional<std::vector<UINT8>> image = vexo::board::BuildBoardImage(inputs, &error);
  if (!image) {
    std::fprintf(stderr, "vexo-board-gen: %s\n", error.c_str());
    return 1;
  }
  return WriteFileAtomically(argv[1], *image) ? 0 : 1;
}
