// The subcommands of vexo-fwbuild. Each takes its arguments (after the subcommand name) and
// returns the process exit code, printing what went wrong to stderr.
#pragma once

#include <string>
#include <vector>

namespace vexo::fwbuild::tool {

using Args = std::vector<std::string>;

int HostImageCommand(const Args &args);
int KeygenCommand(const Args &args);
int FvCommand(const Args &args);
int CapsuleCommand(const Args &args);
int NvarCommand(const Args &args);
int UpdateImageCommand(const Args &args);
int ZipCommand(const Args &args);

}  // namespace vexo::fwbuild::tool
