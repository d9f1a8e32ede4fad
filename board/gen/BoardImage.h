// Assembles the board image: the front end's file (host image, setup data, its own strings),
// the board setup driver's file (host image, form package lists, default stores, the db
// certificate the board enrolls), the shell, the GUI fonts and the logos, in one firmware
// volume.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <uefi/Uefi.h>

#include "fwbuild/setupdata/SetupDataWriter.h"

namespace vexo::board {

struct BoardImageInputs {
  std::string driverStringsText;         // contents of driver_strings.tsv
  std::vector<UINT8> fonts[3];           // in the order of the GUI font GUIDs
  // The front end's console-lock password for the flash write (a build setting; empty leaves
  // it unset). The generator makes a fresh one for every image it writes.
  std::u16string consoleLockPassword;
  std::vector<UINT8> dbCertificate;      // DER X.509 of the build's db signing key (its public half)
};

// A fresh console-lock password: 11 letters and digits from the system's random source.
std::u16string MakeConsoleLockPassword();
// The front end's build-settings record: the board's identity and the console-lock password.
std::optional<std::vector<UINT8>> BuildFrontEndSettings(const std::u16string &consoleLockPassword);

// The "StdDefaults" or "MfgDefaults" NVAR store of the board's variables.
std::optional<std::vector<UINT8>> BuildDefaultStore(bool manufacturing);
// The front end's own string package list.
std::optional<std::vector<UINT8>> BuildDriverPackageList(const std::string &driverStringsText, std::string *error);
// What the setup data holds beside the parsed forms: the title's string ids and the exit-item
// list's entry in the action-variable list. FALSE (with the reason) when the forms lack the list.
bool CompleteBoardSetupData(fwbuild::SetupDataInput *input, std::string *error);
// The setup data blob built from the board's forms (without the section's sub-type GUID).
std::optional<std::vector<UINT8>> BuildBoardSetupData(std::string *error);

std::optional<std::vector<UINT8>> BuildBoardImage(const BoardImageInputs &inputs, std::string *error);

// The volume the firmware build boots from on a real UEFI implementation: the front end's file
// around a real driver image (DriverImage, a PE32+ boot-service driver), and the logos.
std::optional<std::vector<UINT8>> BuildFrontEndVolume(const std::vector<UINT8> &DriverImage,
                                                      const std::string &driverStringsText, std::string *error);

}  // namespace vexo::board
