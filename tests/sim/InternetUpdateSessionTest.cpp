// The internet update as a user runs it on the demo board: the board's network stack off until
// the update turns it on (one reboot), then DHCP and DNS from dnsmasq and the demo update server
// in the project's namespace: the newest file, the download, the flash and the reset.
#include <uefi/Dhcp4.h>

#include <filesystem>
#include <fstream>

#include "BoardSessionFixture.h"
#include "net/ChildProcess.h"
#include "net/NetNamespace.h"

namespace vexo::sim {
namespace {

constexpr EFI_GUID kNetworkStackGuid = {0xd1405d16, 0x7afc, 0x4695, {0xbb, 0x12, 0x41, 0x45, 0x9d, 0x36, 0x95, 0xa2}};

std::string FailureText(const SessionResult &r) { return r.failures.empty() ? "" : r.failures[0]; }

// Setup entered, the Save & Exit tab walked to and its update-utility row entered.
std::string ToUpdateUtility() {
  std::string s = "+500ms key Del\n+3s key Right\n";
  for (int i = 0; i < 5; ++i) s += "+700ms key Right\n";
  s += "+1s key Enter\n";
  for (int i = 0; i < 4; ++i) s += "+300ms key Down\n";
  return s + "+300ms key Enter\n";
}
// "via Internet" on the method page: moved to, armed, pressed.
constexpr const char *kViaInternetTwice = "+500ms key Right\n+500ms key Enter\n+1s key Enter\n";

// From the utility to the connection types: the stack is off, so the question, Yes, and the
// reboot; setup then opens the utility and "via Internet" again.
std::string ToConnectionTypes() {
  return "wait\n" + ToUpdateUtility() + "+3s expect-text \"Please select the BIOS update method.\"\n" +
         kViaInternetTwice + "+2s expect-text \"Glim Flash 3 Update\"\n+500ms key Enter\n" +
         "+4s key Del\n+500ms key Del\n+500ms key Del\n" +
         "+6s expect-text \"Please select the BIOS update method.\"\n" + kViaInternetTwice +
         "+2s expect-text \"Please select the Internet connection type.\"\n";
}

class InternetUpdateSession : public BoardSession {
 protected:
  // The board in the namespace with dnsmasq and the demo update server; why not, when it cannot.
  std::string UseNamespacePeers(const std::string &serverDir) {
    std::string why;
    if (!host::NetNamespace::Start(&why)) return "no network namespace here: " + why;
    for (const char *peer : {"dnsmasq", "python3"}) {
      if (!host::FindProgram(peer)) return std::string(peer) + " is not installed (./vexo installs it)";
    }
    options.net = host::BoardNetworkMode::Namespace;
    options.updateServerDir = serverDir;
    return {};
  }
};

TEST_F(InternetUpdateSession, WithoutTheStackTheBoardCreatesItOffAndHasNoNic) {
  options.net = host::BoardNetworkMode::Loopback;
  if (!host::FindProgram("dnsmasq")) GTEST_SKIP() << "dnsmasq is not installed (./vexo installs it)";
  UINTN nics = 99;
  options.hostDrivers.push_back([&](EFI_HANDLE, EFI_SYSTEM_TABLE *st) -> EFI_STATUS {
    EFI_GUID binding = EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID;
    EFI_HANDLE *handles = nullptr;
    nics = 0;
    if (!EFI_ERROR(st->BootServices->LocateHandleBuffer(ByProtocol, &binding, nullptr, &nics, &handles))) {
      st->BootServices->FreePool(handles);
    }
    return EFI_SUCCESS;
  });
  SessionResult r = Run("+30s quit\n");
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  EXPECT_EQ(nics, 0u);
  EXPECT_EQ(ReadVariable(u"NetworkStackVar", kNetworkStackGuid), std::vector<UINT8>(8, 0));
}

TEST_F(InternetUpdateSession, TurnsTheStackOnThenDownloadsFlashesAndResets) {
#ifndef VEXO_BOARD_UPDATE_SERVER
  GTEST_SKIP() << "the build made no demo update server";
#else
  if (const std::string why = UseNamespacePeers(VEXO_BOARD_UPDATE_SERVER); !why.empty()) GTEST_SKIP() << why;
  const std::string script =
      ToConnectionTypes() +
      // DHCP armed and pressed: the lease, the name and the index from the namespace's peers.
      "+500ms key Enter\n+300ms key Enter\n"
      "+20s expect-text \"Q770V410.zip\"\n"
      "+500ms key Enter\n"
      "+30s expect-text \"Download successfully!\"\n"
      "+500ms key Enter\n"
      "+2s expect-text \"Update successfully! System will be reset!\"\n"
      "+10s wait\n+2s quit\n";
  SessionResult r = Run(script);
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  // The stack's reboot and the reset after the write.
  EXPECT_EQ(r.boots, 3);
  EXPECT_EQ(ReadVariable(u"NetworkStackVar", kNetworkStackGuid)[0], 1);
#endif
}

// Fixed IP in the namespace: the typed station address goes on vx0, the typed DNS server
// (dnsmasq) names the update host and the demo update server gives the newest file.
TEST_F(InternetUpdateSession, FixedAddressesTypedOnThePageReachTheUpdateServer) {
#ifndef VEXO_BOARD_UPDATE_SERVER
  GTEST_SKIP() << "the build made no demo update server";
#else
  if (const std::string why = UseNamespacePeers(VEXO_BOARD_UPDATE_SERVER); !why.empty()) GTEST_SKIP() << why;
  // Address (outside the DHCP range), mask, gateway and DNS server, one octet per field.
  const char *octets[16] = {"10", "77", "0", "60", "255", "255", "255", "0", "10", "77", "0", "1", "10", "77", "0", "1"};
  std::string typed;
  for (const char *octet : octets) typed += std::string("+300ms type \"") + octet + "\"\n+300ms key Enter\n+300ms key Right\n";
  const std::string script =
      ToConnectionTypes() +
      // Fixed IP: moved to, armed, pressed.
      "+500ms key Right\n+300ms key Right\n+300ms key Enter\n+300ms key Enter\n" + typed +
      // From the last field Right goes to Back, once more to OK.
      "+300ms key Right\n+300ms key Enter\n"
      "+20s expect-text \"Latest BIOS file:\"\n+500ms expect-text \"Q770V410.zip\"\n+1s quit\n";
  SessionResult r = Run(script);
  ASSERT_FRONT_END();
  EXPECT_EQ(r.exitCode, 0) << FailureText(r);
  EXPECT_EQ(r.boots, 2);
  // The update server was asked from the typed address.
  std::ifstream log(dir / "net" / "http.log");
  const std::string served((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(served.find("10.77.0.60 - - "), std::string::npos) << served;
#endif
}

}  // namespace
}  // namespace vexo::sim
