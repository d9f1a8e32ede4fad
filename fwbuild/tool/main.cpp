// vexo-fwbuild: the firmware writers as a command for the build (volumes, host images,
// capsules, default stores, signing keys, update archives).
#include "fwbuild/tool/Commands.h"

#include <cstdio>
#include <cstring>

namespace {

// Printed by main when the command is missing or unknown; wrong arguments within a command get a
// message from Fail instead. The text is separate from the commands table, so a new command needs
// an entry in both.
constexpr const char *kUsage =
    "usage: vexo-fwbuild COMMAND ...\n"
    "  host-image --entry NAME [--driver] [--sign-key KEY.pem --sign-cert CERT.pem] -o OUT\n"
    "  keygen --private KEY.pem --cert CERT.pem [--name COMMON-NAME]\n"
    "  fv -o OUT [--name GUID] [--size N] [--block-size N] [--erase-zero]\n"
    "     { --file GUID TYPE [--align N] [--checksum] [--lzma]\n"
    "       [--pe32 PATH] [--raw PATH] [--freeform GUID PATH] [--ui TEXT] [--fv-image PATH] }...\n"
    "     TYPE: raw freeform driver application fv-image\n"
    "  capsule -o OUT [--offset N] IMAGE\n"
    "  nvar -o OUT { --var NAME GUID PATH }...\n"
    "  update-image -o OUT --model TEXT --version PART1 PART2 --date TEXT\n"
    "     [--entry NAME | --driver PATH] [--sign-key KEY] [--lzma | --lzma-guided] [--fv-image]\n"
    "     [--capsule [--offset N]] [--steps N] [--refuse-check] [--fail-write TEXT]\n"
    "  zip -o OUT.zip --name NAME [--store | --level N] IN\n";

}  // namespace

int main(int argc, char **argv) {
  using namespace vexo::fwbuild::tool;
  // Has to come before args is built: with argc at 1, argv + 2 would lie past argv + argc and the
  // range would run backwards.
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Starts after the command word, so "fv -o x" reaches FvCommand as "-o" and "x".
  Args args(argv + 2, argv + argc);
  struct Command {
    const char *name;
    int (*run)(const Args &);
  } commands[] = {{"host-image", HostImageCommand},
                  {"keygen", KeygenCommand},
                  {"fv", FvCommand},
                  {"capsule", CapsuleCommand},
                  {"nvar", NvarCommand},
                  {"update-image", UpdateImageCommand},
                  {"zip", ZipCommand}};
  for (const Command &c : commands) {
    if (std::strcmp(argv[1], c.name) == 0) return c.run(args);
  }
  std::fputs(kUsage, stderr);
  // Code 2 tells the caller that no command ran; 0 and 1 come from the commands.
  return 2;
}
