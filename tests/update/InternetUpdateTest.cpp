// The internet update on the demo board with the five network interfaces as scripted stand-ins:
// the network-stack question, the server by "FTMActiveFlag", the connection types with their
// device fall-backs and DNS retries, the index check, the download into the flash steps, and
// the PPPoE account's limit and wipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RefusedVariableWrites.h"
#include "engine/core/UpdateRequestVariable.h"
#include "UtilitySession.h"
#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "engine/forms/MainFormSet.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "update/FlashUtility.h"
#include "update/InternetUpdate.h"
#include "update/internet/InternetUpdateFlow.h"
#include "update/internet/NetworkPageLayout.h"
#include "update/net/NetGlobals.h"
#include "update/net/UpdateIndex.h"
#include "update/settings/UpdateBuildSettings.h"
#include "widgets/EditBox.h"

namespace vexo::test {
namespace {

constexpr EFI_GUID kNetworkStackGuid = {0xd1405d16, 0x7afc, 0x4695, {0xbb, 0x12, 0x41, 0x45, 0x9d, 0x36, 0x95, 0xa2}};
constexpr EFI_GUID kFtmActiveFlagGuid = {0x4034591c, 0x48ea, 0x4cdc, {0x86, 0x4f, 0xe7, 0xcb, 0x61, 0xcf, 0xd0, 0xf2}};
constexpr EFI_GUID kDeviceTag = {0x5a0c8f11, 0x2b7e, 0x4d41, {0x9e, 0x13, 0x61, 0x0a, 0x44, 0x2c, 0x7b, 0x90}};
constexpr EFI_IPv4_ADDRESS kResolver = {{10, 77, 0, 53}};
constexpr EFI_IPv4_ADDRESS kLeaseDns = {{192, 168, 9, 1}};

// What the stand-ins answer and what they saw.
struct NetScript {
  UINTN cableDevices = 1, pppoeDevices = 1, dnsDevices = 1, httpDevices = 1;
  std::vector<EFI_STATUS> start;    // the cable's Start, call by call (then success)
  std::vector<EFI_STATUS> resolve;  // GetIPbyName, call by call (then success)
  EFI_STATUS discovery = EFI_SUCCESS;
  EFI_STATUS connect = EFI_SUCCESS;
  EFI_STATUS index = EFI_SUCCESS;
  UINT64 version = 410;
  std::vector<UINT8> image;  // what Download_File hands back; empty: the download fails

  // Holds one entry for each Start call, failed ones included, because CableStart notes the device
  // before it answers.
  std::vector<EFI_HANDLE> startedOn;
  std::vector<EFI_IPv4_ADDRESS> askedServers;
  int cableStops = 0, pppoeInits = 0, pppoeStops = 0;
  std::string login, indexHost, indexPath, downloadPath;
};
NetScript *gNet = nullptr;
std::vector<EFI_HANDLE> gDevices;

// The array is a new pool allocation for each call. A count of zero still succeeds but gives a
// null array, so the caller has to go by the count.
EFI_STATUS List(UINTN Count, UINTN *OutCount, EFI_HANDLE **Handles) {
  *OutCount = Count;
  *Handles = Count == 0 ? nullptr : static_cast<EFI_HANDLE *>(AllocateZeroPool(Count * sizeof(EFI_HANDLE)));
  for (UINTN i = 0; i < Count; ++i) (*Handles)[i] = gDevices[i];
  return EFI_SUCCESS;
}
// Takes the first status off the script, and an empty script means success. With two timeouts
// scripted, the first two calls time out and the third succeeds.
EFI_STATUS Next(std::vector<EFI_STATUS> &Script) {
  if (Script.empty()) return EFI_SUCCESS;
  const EFI_STATUS status = Script.front();
  Script.erase(Script.begin());
  return status;
}

EFI_STATUS EFIAPI CableList(NetCableProtocol *, UINTN *Count, EFI_HANDLE **Handles) {
  return List(gNet->cableDevices, Count, Handles);
}
EFI_STATUS EFIAPI CableStart(NetCableProtocol *, EFI_HANDLE Device, NetIpConfig *Config) {
  gNet->startedOn.push_back(Device);
  const EFI_STATUS status = Next(gNet->start);
  // The address is filled in on success only, so a failed Start leaves the caller's record as it
  // was.
  if (!EFI_ERROR(status)) *Config = {{{192, 168, 9, 20}}, {{255, 255, 255, 0}}, 0, nullptr};
  return status;
}
EFI_STATUS EFIAPI CableStopped(NetCableProtocol *) {
  ++gNet->cableStops;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI PppoeList(NetPppoeProtocol *, UINTN *Count, EFI_HANDLE **Handles) {
  return List(gNet->pppoeDevices, Count, Handles);
}
EFI_STATUS EFIAPI PppoeInit(NetPppoeProtocol *, EFI_HANDLE, PPPOEService **Service, PppoeConfig *Config) {
  ++gNet->pppoeInits;
  // The string keeps its own copy, so the account can still be compared after the flow has wiped
  // the PPPoE record.
  gNet->login = Config->Login_Name;
  *Service = static_cast<PPPOEService *>(AllocateZeroPool(sizeof(PPPOEService)));
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI PppoeDiscover(NetPppoeProtocol *, PPPOEService *) { return gNet->discovery; }
EFI_STATUS EFIAPI PppoeSessionUp(NetPppoeProtocol *, PPPOEService *, EFI_IPv4_ADDRESS *Local, EFI_IPv4_ADDRESS *Dns) {
  *Local = {{100, 64, 0, 7}};
  *Dns = kLeaseDns;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI PppoeStopped(NetPppoeProtocol *, PPPOEService *Service) {
  ++gNet->pppoeStops;
  FreeAndClear(&Service);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI DnsList(NetDnsProtocol *, UINTN *Count, EFI_HANDLE **Handles) {
  return List(gNet->dnsDevices, Count, Handles);
}
EFI_STATUS EFIAPI DnsStart(NetDnsProtocol *, DnsSession **Session, EFI_IPv4_ADDRESS *) {
  *Session = nullptr;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI DnsConnectTo(NetDnsProtocol *, EFI_HANDLE, NetIpConfig *, DnsSession *) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI DnsResolve(NetDnsProtocol *, DnsSession *, CHAR8 *) {
  // The call itself carries only a host name, and the server to ask is in a global. Its value is
  // copied at each call, so the retries can be checked one by one.
  gNet->askedServers.push_back(gDnsServerAddress);
  return Next(gNet->resolve);
}
EFI_STATUS EFIAPI HttpList(NetHttpProtocol *, UINTN *Count, EFI_HANDLE **Handles) {
  return List(gNet->httpDevices, Count, Handles);
}
EFI_STATUS EFIAPI HttpStart(NetHttpProtocol *, HttpSession **Session, EFI_IPv4_ADDRESS *, EFI_IPv4_ADDRESS *) {
  *Session = static_cast<HttpSession *>(AllocateZeroPool(sizeof(HttpSession)));
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI HttpConnectTo(NetHttpProtocol *, EFI_HANDLE, NetIpConfig *, HttpSession *) { return gNet->connect; }
EFI_STATUS EFIAPI HttpIndex(NetHttpProtocol *, HttpSession *Session, const CHAR8 *Host, const CHAR8 *Path) {
  gNet->indexHost = Host;
  gNet->indexPath = Path;
  // Host and path are noted before this line, so they can be checked for a failed index request
  // too.
  if (EFI_ERROR(gNet->index)) return gNet->index;
  auto *newest = static_cast<UpdateIndexEntry *>(AllocateZeroPool(sizeof(UpdateIndexEntry)));
  newest->Version = gNet->version;
  newest->Name = DuplicateWideString(u"Q770V410.zip");
  // The folder is written with a backslash here, and the flow has to turn it into a forward slash
  // for the download path.
  newest->ROMPath = DuplicateWideString(u"Q770\\410");
  Session->IdexDataptr = newest;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Download(NetDownloadProtocol *, const CHAR8 *, const CHAR8 *Path, BOOLEAN, BOOLEAN, UINT8 **Image,
                           UINTN *Size) {
  gNet->downloadPath = Path;
  // All bits set includes the top bit that marks an EFI error, so EFI_ERROR holds for this value.
  if (gNet->image.empty()) return (EFI_STATUS)-1;
  *Image = gNet->image.data();
  *Size = gNet->image.size();
  // The result points into the script's own vector and is no copy, so net_.image must not change
  // while the flow uses it.
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Progress(NetDownloadProtocol *, UINT64 *Expected, UINT64 *Received) {
  *Expected = 100;
  *Received = 50;
  return EFI_SUCCESS;
}

// The records are filled by position, so a member added or moved in one of them shifts which
// function answers which call. Address parsing keeps StrToIPv4Address and needs no script.
NetworkInterfaceRecords StandIns() {
  NetworkInterfaceRecords r{};
  r.Cable = {nullptr, CableList, CableStart, CableStopped};
  r.Pppoe = {nullptr, nullptr, PppoeList, PppoeInit, PppoeDiscover, PppoeSessionUp, PppoeStopped};
  r.Dns = {nullptr, nullptr, DnsList, DnsStart, DnsConnectTo, DnsResolve, nullptr};
  r.Http = {nullptr, nullptr, nullptr, HttpList, StrToIPv4Address, HttpStart, HttpConnectTo, HttpIndex, nullptr, nullptr};
  r.Download = {nullptr, Download, Progress};
  return r;
}

// Adds the scripted network to UtilitySession. A step is a condition and an action: the condition
// is tried again on later passes until it holds, then the action runs. Conditions that press keys
// therefore keep their progress between passes.
class InternetUpdateTest : public UtilitySession {
 protected:
  void SetUp() override {
    UtilitySession::SetUp();
    gNet = &net_;
    // The list is global, so without this the handles of the previous test would stay at its front
    // and be handed out first.
    gDevices.clear();
    for (int i = 0; i < 2; ++i) {
      EFI_HANDLE handle = nullptr;
      // A null handle asks the boot services for a new one, so the two rounds give two distinct
      // devices. The tag's content plays no part, as it only gives each handle a protocol.
      ASSERT_EQ(bs()->InstallProtocolInterface(&handle, const_cast<EFI_GUID *>(&kDeviceTag), EFI_NATIVE_INTERFACE, &tag_),
                EFI_SUCCESS);
      gDevices.push_back(handle);
    }
    SetBoardItemControl(0, 1);
  }
  void TearDown() override {
    // Cleared before the base class shuts down, so no later call can write into the script of a
    // finished test.
    gNet = nullptr;
    UtilitySession::TearDown();
  }

  // Returns an empty vector on any error, so an absent variable and one larger than the 1024-byte
  // buffer look the same.
  std::vector<UINT8> Variable(const CHAR16 *name, const EFI_GUID &guid, UINT32 *attributes = nullptr) {
    std::vector<UINT8> bytes(1024);
    UINTN size = bytes.size();
    if (EFI_ERROR(rt()->GetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid), attributes, &size,
                                    bytes.data()))) {
      return {};
    }
    bytes.resize(size);
    return bytes;
  }

  // The utility opened with the stand-ins and the settings, then the internet update.
  Step Open() {
    return Then([] {
      UpdateBuildSettings settings = DemoInternetSettings();
      // A resolver address of the test's own, so DhcpFlowTable can recognise it among the servers
      // asked.
      settings.PublicResolver = kResolver;
      SetUpdateBuildSettings(settings);
      update::UseNetworkInterfaceRecords(StandIns());
      EXPECT_EQ(update::StartFlashUtility(0, 0, 0), EFI_SUCCESS);
      EXPECT_EQ(update::OpenInternetUpdate(), EFI_SUCCESS);
    });
  }
  // The focused type button pressed twice: armed, then acting.
  Step PressTwice() {
    return {[this] {
              // Enter is pressed only while no button is armed. Once one is, the condition holds
              // and the action's Enter is the press that acts.
              if (gUpdate.Internet.ArmedButton == ConnectionType::None) Key(0, u'\r');
              return gUpdate.Internet.ArmedButton != ConnectionType::None;
            },
            [this] { Key(0, u'\r'); }};
  }
  // The text typed into the focused account field, a key a pass, then OK on the PPPoE panel.
  Step TypeAccountAndOk(const std::u16string &text) {
    // Shared, because the returned step outlives this call and its condition needs the same
    // counter on each pass.
    auto typed = std::make_shared<size_t>(0);
    return {[this, text, typed] {
              if (*typed < text.size()) {
                Key(0, text[(*typed)++]);
                return false;
              }
              // After the last key the step waits until the box holds the whole text, so OK is
              // never pressed on half an account. "user@isp" takes eight passes before this
              // comparison is reached.
              toolkit::LayoutNode *node = update::NetworkNode(update::kAccountFieldKey);
              toolkit::CSetupItem *item = node != nullptr && node->Widget != nullptr ? node->Widget->AsSetupItem() : nullptr;
              auto *box = static_cast<widgets::CEditBox *>(item);
              return box != nullptr && std::u16string(box->GetEditText()) == text;
            },
            [] { update::OnAddressOkButton(); }};
  }
  // Calls the button's handler directly, without focus or keys, and drops its status.
  Step Press(EFI_STATUS (*button)()) {
    return Then([button] { button(); });
  }

  NetScript net_;
  UINT8 tag_ = 0;
};

TEST_F(InternetUpdateTest, TheNetworkPageHas74RowsAndItsOctetRanges) {
  const auto &rows = update::NetworkPageLayoutTable();
  EXPECT_EQ(rows[0].OwnKey, update::kNetworkRootKey);
  EXPECT_EQ(rows[update::kNetworkPageRows - 1].OwnKey, 0xAB07Du);
  // For the last row, key 0xAB07D goes with style 0xAB87D.
  for (const auto &row : rows) EXPECT_EQ(row.StyleId, row.OwnKey + 0x800);
  SetNetworkStack(1, 6, 0);
  std::vector<UINT16> stored;
  Run({Then([] {}), Open(), Then([&] {
         // Each first octet of address, gateway and DNS stops at 223, every other at 255.
         for (UINTN i = 0; i < kAddressOctets; ++i) {
           toolkit::LayoutNode *node = update::NetworkNode(update::OctetFieldKey(i));
           ASSERT_NE(node, nullptr);
           // 300 is above both limits, so the value stored for each field is that field's own
           // maximum.
           UINT64 typed = 300;
           toolkit::WriteStaticValue(node->Descriptor, &typed);
           stored.push_back(gUpdate.Internet.Octets[i]);
         }
       })});
  // Four groups of four octets. Fields 0, 8 and 12 stop at 223, while the second group, 4 to 7,
  // goes up to 255 throughout.
  const std::vector<UINT16> expected = {223, 255, 255, 255, 255, 255, 255, 255, 223, 255, 255, 255, 223, 255, 255, 255};
  EXPECT_EQ(stored, expected);
}

// An octet typed out of range and left with a click on the next octet: the box tells of the
// range while the focus moves, the field shows its old number again and nothing is stored.
TEST_F(InternetUpdateTest, AnOctetOutOfRangeLeftByAClickIsRejectedAndKept) {
  SetNetworkStack(1, 6, 0);
  // The position is worked out when the step runs and not when it is made, because the page has no
  // nodes before Open. The key is captured by value since the step outlives the call.
  auto clickOn = [this](UINT32 key) {
    return Then([this, key] {
      toolkit::CView *view = ViewOf(update::NetworkNode(key));
      ASSERT_NE(view, nullptr);
      Click(view->GetAbsoluteX() + view->GetWidth() / 2, view->GetAbsoluteY() + view->GetHeight() / 2);
    });
  };
  // Gives null while the node or its widget is missing, so callers have to test the result.
  auto field = [](UINTN octet) {
    toolkit::LayoutNode *node = update::NetworkNode(update::OctetFieldKey(octet));
    toolkit::CSetupItem *item = node != nullptr && node->Widget != nullptr ? node->Widget->AsSetupItem() : nullptr;
    return static_cast<widgets::CEditBox *>(item);
  };
  // Neither this value nor the "?" below can come from a real octet, so a step that never ran
  // shows up as a mismatch.
  UINT16 before = 0xFFFF;
  std::u16string shown = u"?";
  bool sawRange = false;
  Run({Then([] {}), Open(), clickOn(update::kFixedButtonKey), clickOn(update::kFixedButtonKey),
       {[] { return gUpdate.Internet.Type == ConnectionType::Fixed; }, [&] { before = gUpdate.Internet.Octets[1]; }},
       clickOn(update::OctetFieldKey(1)), Then([] {}), Then([] {}),
       Then([this] { Key(0, u'3'); }), Then([this] { Key(0, u'0'); }), Then([this] { Key(0, u'0'); }),
       clickOn(update::OctetFieldKey(2)), When("Invalid Input Range", [&] {
         // The keys 3, 0 and 0 make 300, above the 255 that octet 1 allows, and the click on octet
         // 2 then brings up the message.
         sawRange = true;
         // The message has to be closed here, because the next step waits until it is gone.
         ClickOk();
       }),
       {[this] { return !Shows("Invalid Input Range"); },
        [&] {
          // Reads the text on display once the message has gone, which should be the old number
          // and not 300.
          if (widgets::CEditBox *box = field(1)) shown = box->GetShownText();
        }}});
  EXPECT_TRUE(sawRange);
  EXPECT_EQ(gUpdate.Internet.Octets[1], before);
  EXPECT_EQ(shown, Utf8ToUtf16(std::to_string(before)));
}

struct StackCase {
  const char *name;
  bool stackPresent;
  // Passed to SetNetworkStack in this order before the question is put.
  UINT8 on, mode, csm;
  bool asks;
};

class NetworkStackTable : public InternetUpdateTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(NetworkStackTable, AsksOnlyWhenTheStackIsOff) {
  const StackCase &c = GetParam();
  SetNetworkStack(c.on, c.mode, c.csm);
  if (!c.stackPresent) {
    // A size of zero deletes the variable. This runs after SetNetworkStack, so the variable is
    // missing whatever was written there.
    rt()->SetVariable(const_cast<CHAR16 *>(u"NetworkStackVar"), const_cast<EFI_GUID *>(&kNetworkStackGuid), 0, 0, nullptr);
  }
  bool asked = false, enabled = false;
  // The question is answered from this callback and not from a When step, which would wait in vain
  // in the cases where nothing is asked. The asked flag limits it to one click.
  Run({Then([] {}), Then([&] { enabled = update::EnsureNetworkStackEnabled(); })}, [&] {
    if (!asked && toolkit::gToolkit.Pages.ShownRoot == pages::MessageBoxRoot()) {
      asked = true;
      ClickCancel();
    }
  });
  EXPECT_EQ(asked, c.asks);
  // Cancel leaves the stack off and gives false, while no question means that it was on already.
  EXPECT_EQ(enabled, !c.asks);
}

// The mode counts only together with csm: mode 5 leads to the question when csm is 1 and not when
// it is 0.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkStackTable,
                         ::testing::Values(StackCase{"On", true, 1, 6, 1, false},
                                           StackCase{"OnWithCsmAndAnotherMode", true, 1, 5, 1, true},
                                           StackCase{"OnWithoutCsm", true, 1, 5, 0, false},
                                           StackCase{"Off", true, 0, 6, 0, true},
                                           StackCase{"Absent", false, 0, 6, 0, true}),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(InternetUpdateTest, YesTurnsTheStackOnWithLastingAttributesAndResets) {
  SetNetworkStack(0, 5, 1);
  // With the variable deleted first, the attributes read below must come from the write under test
  // and not from SetNetworkStack.
  rt()->SetVariable(const_cast<CHAR16 *>(u"NetworkStackVar"), const_cast<EFI_GUID *>(&kNetworkStackGuid), 0, 0, nullptr);
  const Outcome outcome =
      Run({Then([] {}), Then([] { update::EnsureNetworkStackEnabled(); }), When("Glim Flash 3 Update", [this] { ClickOk(); })});
  ASSERT_TRUE(outcome.reset.has_value());
  EXPECT_EQ(*outcome.reset, EfiResetCold);
  UINT32 attributes = 0;
  const std::vector<UINT8> stack = Variable(u"NetworkStackVar", kNetworkStackGuid, &attributes);
  // All eight bytes have to be there even though no variable existed to start from.
  ASSERT_EQ(stack.size(), 8u);
  EXPECT_EQ(stack[0], 1);
  EXPECT_EQ(attributes, (UINT32)(EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS));
  // The test began with mode 5 and csm 1, a pair that leads to the question. Mode 6 is the one
  // that passes with csm on.
  EXPECT_EQ(Variable(u"Setup", SETUP_VARIABLE_GUID)[432], 6);
  EXPECT_EQ(Variable(u"EnterGlimUpdate", kEnterGlimUpdateGuid), std::vector<UINT8>{1});
}

TEST_F(InternetUpdateTest, YesWithTheSwitchNotStoredNeitherResetsNorAsksForTheUtility) {
  SetNetworkStack(0, 6, 0);
  // The refusal is aimed at this one variable, so a missing utility request below is the flow's
  // own choice and not another refused write.
  RefusedVariableWrites refused(rt(), u"NetworkStackVar", RefusedVariableWrites::Refuse::Everything);
  // Starts as TRUE, so the FALSE expected below can only come from the call.
  BOOLEAN enabled = TRUE;
  const Outcome outcome = Run({Then([] {}), Then([&] { enabled = update::EnsureNetworkStackEnabled(); }),
                               When("Glim Flash 3 Update", [this] { ClickOk(); })});
  EXPECT_FALSE(outcome.reset.has_value());
  EXPECT_FALSE(enabled);
  // One refused write means that the flow gives up after the first try.
  EXPECT_EQ(RefusedVariableWrites::Refused(), 1u);
  EXPECT_TRUE(Variable(u"EnterGlimUpdate", kEnterGlimUpdateGuid).empty());
}

struct ServerCase {
  const char *name;
  int flag;  // -1: absent
  const char *host, *path;
};

class ServerTable : public InternetUpdateTest, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(ServerTable, FtmActiveFlagChoosesServerAndFolder) {
  const ServerCase &c = GetParam();
  SetNetworkStack(1, 6, 0);
  // A flag of -1 writes nothing, which leaves the variable absent.
  if (c.flag >= 0) {
    UINT8 flag = (UINT8)c.flag;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"FTMActiveFlag"), const_cast<EFI_GUID *>(&kFtmActiveFlagGuid),
                                EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, 1, &flag),
              EFI_SUCCESS);
  }
  Run({Then([] {}), Open(), PressTwice(), When("Latest BIOS file:", [] {})});
  EXPECT_EQ(net_.indexHost, c.host);
  EXPECT_EQ(net_.indexPath, c.path);
}

// An absent flag and 1 lead to the same server and folder. Only 0 picks the second host and the
// folder without "private".
INSTANTIATE_TEST_SUITE_P(
    Flags, ServerTable,
    ::testing::Values(ServerCase{"Absent", -1, "update1.vexo.test", "/pub/VEXO/mb/idx/AM4/private/KYX-Q770-NOVA-MARINE.idx"},
                      ServerCase{"One", 1, "update1.vexo.test", "/pub/VEXO/mb/idx/AM4/private/KYX-Q770-NOVA-MARINE.idx"},
                      ServerCase{"Zero", 0, "update2.vexo.test", "/pub/VEXO/mb/idx/Z2/KYX-Q770-NOVA-MARINE.idx"}),
    [](const auto &test) { return std::string(test.param.name); });

// A DHCP connection by the script, to the panel whose text ends it.
struct DhcpCase {
  const char *name;
  // One count serves both client lists, so a case can make them shorter than the cable's.
  UINTN cableDevices, clientDevices;  // the cable's list; the DNS and HTTP lists
  std::vector<EFI_STATUS> start, resolve;
  UINT64 version;
  const char *shown;
  // The expected number of Start and GetIPbyName calls, failed ones included.
  size_t starts, resolves;
  int cableStops;
};

class DhcpFlowTable : public InternetUpdateTest, public ::testing::WithParamInterface<DhcpCase> {};

TEST_P(DhcpFlowTable, EndsOnItsPanel) {
  const DhcpCase &c = GetParam();
  SetNetworkStack(1, 6, 0);
  net_.cableDevices = c.cableDevices;
  net_.dnsDevices = net_.httpDevices = c.clientDevices;
  net_.start = c.start;
  net_.resolve = c.resolve;
  net_.version = c.version;
  // The flow gives 0 or 1, so 9 left over means that the panel never came.
  UINT64 connected = 9;
  // Connected is read while the panel is up, before the end of the run can change it.
  Run({Then([] {}), Open(), PressTwice(), When(c.shown, [&] { connected = gUpdate.Internet.Connected; })});
  EXPECT_EQ(net_.startedOn.size(), c.starts);
  if (c.starts == 2) {
    // Two starts have to be a fall-back to the other device, not a second try on the same one.
    EXPECT_NE(net_.startedOn[0], net_.startedOn[1]);
  }
  EXPECT_EQ(net_.askedServers.size(), c.resolves);
  // The public resolver is asked from the first query on, and again for each retry.
  for (const EFI_IPv4_ADDRESS &server : net_.askedServers) EXPECT_EQ(std::memcmp(&server, &kResolver, 4), 0);
  EXPECT_EQ(net_.cableStops, c.cableStops);
  // Each panel in the table other than "Connection Failed." is reached over a working connection,
  // the up-to-date one included.
  const bool reached = std::string(c.shown) != "Connection Failed.";
  EXPECT_EQ(connected, reached ? 1u : 0u);
}

const EFI_STATUS kFail = EFI_DEVICE_ERROR;
// Two timeouts are followed by a third query that succeeds, and a third timeout ends the attempt,
// so both cases count 3 queries. EFI_NOT_FOUND is not retried and counts 1. The cable is stopped
// only where its Start had succeeded and a later stage failed, so a case in which each Start fails
// expects 0 stops.
INSTANTIATE_TEST_SUITE_P(
    Cases, DhcpFlowTable,
    ::testing::Values(
        DhcpCase{"NewerRelease", 1, 1, {}, {}, 410, "Latest BIOS file:", 1, 1, 0},
        DhcpCase{"SameVersionIsUpToDateAndStaysConnected", 1, 1, {}, {}, 409, "BIOS version is already up to date!", 1, 1, 0},
        DhcpCase{"OneDeviceFailsAtOnce", 1, 1, {kFail}, {}, 410, "Connection Failed.", 1, 0, 0},
        DhcpCase{"SecondDeviceTriedAfterTheFirst", 2, 2, {kFail}, {}, 410, "Latest BIOS file:", 2, 1, 0},
        DhcpCase{"BothDevicesFail", 2, 2, {kFail, kFail}, {}, 410, "Connection Failed.", 2, 0, 0},
        DhcpCase{"TwoDnsTimeoutsRetried", 1, 1, {}, {EFI_TIMEOUT, EFI_TIMEOUT}, 410, "Latest BIOS file:", 1, 3, 0},
        DhcpCase{"ThirdDnsTimeoutFails", 1, 1, {}, {EFI_TIMEOUT, EFI_TIMEOUT, EFI_TIMEOUT}, 410, "Connection Failed.", 1, 3, 1},
        DhcpCase{"NameNotFoundFails", 1, 1, {}, {EFI_NOT_FOUND}, 410, "Connection Failed.", 1, 1, 1},
        // Connected on the second device, the clients' lists have no second entry.
        DhcpCase{"DeviceIndexOutsideTheClientLists", 2, 1, {kFail}, {}, 410, "Connection Failed.", 2, 0, 1}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(InternetUpdateTest, AFailedIndexShowsFileNotFoundAndDisconnects) {
  SetNetworkStack(1, 6, 0);
  // The index is asked for after the connection is up, so this failure has a cable to stop, unlike
  // a failed Start.
  net_.index = (EFI_STATUS)-1;
  Run({Then([] {}), Open(), PressTwice(), When("File not found!", [] {})});
  EXPECT_EQ(net_.cableStops, 1);
  EXPECT_EQ(gUpdate.Internet.Connected, 0u);
}

TEST_F(InternetUpdateTest, ReopeningWhileConnectedGoesStraightToTheIndex) {
  SetNetworkStack(1, 6, 0);
  // Version 409 ends on the up-to-date panel, which leaves the connection standing for the second
  // opening.
  net_.version = 409;
  Run({Then([] {}), Open(), PressTwice(), When("BIOS version is already up to date!", [] {}),
       Press(update::OnStatusOkButton), Then([this] {
         // Emptied so that a path found at the end must come from a second index request.
         net_.indexPath.clear();
         EXPECT_EQ(update::OpenInternetUpdate(), EFI_SUCCESS);
       }),
       When("BIOS version is already up to date!", [] {})});
  EXPECT_FALSE(net_.indexPath.empty());
  // Still the one Start of the first opening, so the second went to the index without connecting
  // again.
  EXPECT_EQ(net_.startedOn.size(), 1u);
}

TEST_F(InternetUpdateTest, TheDownloadGoesThroughTheFlashStepsAndResets) {
  SetNetworkStack(1, 6, 0);
  net_.image = UpdateFile();
  const Outcome outcome = Run({Then([] {}), Open(), PressTwice(), When("Latest BIOS file:", [] {}),
                               Press(update::OnDownloadOkButton),
                               When("Download successfully!", [this] {
                                 EXPECT_TRUE(Shows("BIOS information:"));
                                 // Enter is sent only while the BIOS information is on display,
                                 // and the update goes on from there.
                                 Key(0, u'\r');
                               }),
                               When("Update successfully! System will be reset!", [] {})});
  // The index gave the folder as Q770\410 and the name as Q770V410.zip. The flow joins them with
  // forward slashes only.
  EXPECT_EQ(net_.downloadPath, "Q770/410/Q770V410.zip");
  ASSERT_TRUE(outcome.reset.has_value());
  EXPECT_EQ(*outcome.reset, EfiResetCold);
}

TEST_F(InternetUpdateTest, AFailedDownloadShowsFileNotFound) {
  SetNetworkStack(1, 6, 0);
  const Outcome outcome = Run({Then([] {}), Open(), PressTwice(), When("Latest BIOS file:", [] {}),
                               Press(update::OnDownloadOkButton), When("File not found!", [] {})});
  EXPECT_FALSE(outcome.reset.has_value());
}

struct PppoeCase {
  const char *name;
  std::u16string account;
  UINTN devices;
  EFI_STATUS discovery;
  const char *shown;
  // The expected calls of PPPOEInit and of the session stop, counted over all devices tried.
  int inits, stops;
};

class PppoeFlowTable : public InternetUpdateTest, public ::testing::WithParamInterface<PppoeCase> {};

TEST_P(PppoeFlowTable, ConnectsWithTheTypedAccount) {
  const PppoeCase &c = GetParam();
  SetNetworkStack(1, 6, 0);
  net_.pppoeDevices = c.devices;
  net_.discovery = c.discovery;
  bool wiped = false;
  // The handler is called twice because the first press arms the button and the second acts.
  Run({Then([] {}), Open(), Press(update::OnPppoeButton), Press(update::OnPppoeButton),
       TypeAccountAndOk(c.account), When(c.shown, [&] {
         // Nothing typed outlives the attempt: the entry, the field and the PPPoE record.
         const InternetUpdateState &flow = gUpdate.Internet;
         // The buffer size is in bytes and a CHAR16 takes two, so half of it is the number of
         // characters. The whole buffer is checked, not just the part up to the first zero.
         wiped = std::all_of(flow.Account, flow.Account + kEntryBufferBytes / 2, [](CHAR16 ch) { return ch == 0; });
         toolkit::LayoutNode *node = update::NetworkNode(update::kAccountFieldKey);
         wiped = wiped && std::u16string(static_cast<widgets::CEditBox *>(node->Widget->AsSetupItem())->GetEditText()).empty();
         // The record may not exist, for instance when no PPPOEInit took place, and then there is
         // nothing to wipe.
         if (flow.Config != nullptr) wiped = wiped && flow.Config->Login_Name[0] == 0 && flow.Config->Login_Password[0] == 0;
       })});
  // Starts as false, so a panel that never appears fails here as well.
  EXPECT_TRUE(wiped);
  EXPECT_EQ(net_.pppoeInits, c.inits);
  EXPECT_EQ(net_.pppoeStops, c.stops);
  // The login is noted by PppoeInit alone, so with no such call there is nothing to compare.
  if (c.inits > 0) {
    EXPECT_EQ(net_.login, std::string(c.account.begin(), c.account.end()));
  }
}

// 32 characters connect, while 41 fail before any PPPOEInit and so count 0 and 0. A failed
// discovery is followed by a stop on each device, which gives 1 and 1 or 2 and 2, and a good
// connection stays open with no stop.
INSTANTIATE_TEST_SUITE_P(
    Cases, PppoeFlowTable,
    ::testing::Values(PppoeCase{"Connects", u"user@isp", 1, EFI_SUCCESS, "Latest BIOS file:", 1, 0},
                      PppoeCase{"ThirtyTwoCharacters", std::u16string(32, u'a'), 1, EFI_SUCCESS, "Latest BIOS file:", 1, 0},
                      PppoeCase{"FortyOneCharactersFail", std::u16string(41, u'a'), 1, EFI_SUCCESS, "Connection Failed.", 0, 0},
                      // A failed discovery after a good PPPOEInit stops the session before the panel.
                      PppoeCase{"DiscoveryFailsOnOneDevice", u"user", 1, EFI_TIMEOUT, "Connection Failed.", 1, 1},
                      PppoeCase{"DiscoveryFailsOnBoth", u"user", 2, EFI_TIMEOUT, "Connection Failed.", 2, 2}),
    [](const auto &test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vexo::test
