// Assembles the board image: the front end's file (host image, setup data, its own strings),
// the board setup driver's file (host image, form package lists, default stores, the db
// certificate the board enrolls), the shell, the GUI fonts and the logos, in one firmware
// volume.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <uefi/Uefi.h>

namespace vexo::board {

struct BoardImageInputs {
  std::string driverStringsText;         // contents of driver_strings.tsv
  std::vector<UINT8> fonts[3];           // in the order of the GUI font GUIDs
  std::vector<UINT8> dbCertificate;      // DER X.509 of the build's db signing key (its public half)
};

// The "StdDefaults" or "MfgDefaults" NVAR store of the board's variables.
std::optional<std::vector<UINT8>> BuildDefaultStore(bool manufacturing);
// The front end's own string package list.
std::optional<std::vector<UINT8>> BuildDriverPackageList(const std::string &driverStringsText, std::string *error);
// The setup data blob built from the board's forms (without the section's sub-type GUID).
std::optional<std::vector<UINT8>> BuildBoardSetupData(std::string *error);

std::optional<std::vector<UINT8>> BuildBoardImage(const BoardImageInputs &inputs, std::string *error);

}  // namespace vexo::board
