// The demo board's graphical setup for the file-list pages: USB sticks and disks as host folders,
// update files signed with the board's db key (or another), and a script of steps that each wait
// for their moment (a text on screen) whatever loop runs, with the reset it may end in.
#pragma once

#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fwbuild/image/ImageSigning.h"
#include "fwbuild/image/SigningKeys.h"
#include "fwbuild/image/UpdateImageWriter.h"
#include "engine/forms/MainFormSet.h"
#include "lib/Utf16.h"
#include "pages/DialogSession.h"
#include "platform/host/storage/Storage.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/loop/GuiManager.h"
#include "update/UpdateState.h"
#include "update/settings/UpdateBuildSettings.h"
#include "widgets/ListBox.h"

namespace vexo::test {

class UtilitySession : public DialogSession {
 protected:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  struct Outcome {
    EFI_STATUS status = EFI_SUCCESS;
    std::optional<EFI_RESET_TYPE> reset;
    bool stuck = false;
  };
  static constexpr int kMaxPasses = 3000;

  Step When(const std::string &text, std::function<void()> act) {
    return {[this, text] { return Shows(text); }, std::move(act)};
  }
  static Step Then(std::function<void()> act) {
    return {[] { return true; }, std::move(act)};
  }

  // Setup entered; the steps run in order, each once it is ready, after a pass of any loop;
  // EveryPass runs after each pass too. A script that waits too long ends the loops.
  Outcome Run(std::vector<Step> script, std::function<void()> everyPass = {}) {
    Outcome outcome;
    size_t next = 0;
    int passes = 0;
    std::vector<std::function<void()>> hook = {[&] {
      if (everyPass) everyPass();
      if (++passes > kMaxPasses) {
        outcome.stuck = true;
        if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) {
          manager->ModalQuitFlag = TRUE;
          manager->QuitFlag = TRUE;
        }
        return;
      }
      if (next < script.size()) {
        if (script[next].ready()) script[next++].act();
      } else if (toolkit::CGuiManager *manager = toolkit::GetGuiManager()) {
        manager->QuitFlag = TRUE;
      }
    }};
    // EnterSetup runs its steps once each: one step that stays as the last keeps the script going.
    try {
      outcome.status = EnterSetup(Repeat(hook[0]));
    } catch (const host::PlatformReset &reset) {
      outcome.reset = reset.type;
    }
    AfterEachPass({});
    EXPECT_FALSE(outcome.stuck) << "the script waited at step " << next;
    return outcome;
  }

  // A USB stick (or another drive) over a new host folder.
  std::filesystem::path Mount(host::DevicePathKind kind = host::DevicePathKind::Usb) {
    const std::filesystem::path dir = TempDir() / ("drive" + std::to_string(drives_));
    std::filesystem::create_directories(dir);
    host::MountedVolume volume;
    EXPECT_EQ(host::MountHostFolder(platform(), dir.string(), kind, (UINT16)drives_++, &volume), EFI_SUCCESS);
    return dir;
  }
  static void WriteFile(const std::filesystem::path &path, const std::vector<UINT8> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
  }
  static std::vector<UINT8> ReadFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<UINT8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }


 public:
  // The board's db key, which its Secure Boot trusts.
  static const fwbuild::SigningKey &BoardKey() {
    static const fwbuild::SigningKey key = [] {
      const std::string cert = VEXO_BOARD_DB_CERT;
      const std::string keyPath = cert.substr(0, cert.size() - 4) + ".key";
      const std::vector<UINT8> pem = ReadFile(keyPath), der = ReadFile(cert);
      return *fwbuild::ReadSigningKey(pem, der);
    }();
    return key;
  }
  static std::vector<UINT8> UpdateFile(UINT32 switches = 0, const std::string &failText = {},
                                       const fwbuild::SigningKey *key = nullptr) {
    fwbuild::UpdateImageSpec plan;
    plan.identity = {"KYX Q770-NOVA MARINE", "04", "10", "11/02/2026", switches, 3, failText};
    plan.signingKey = key != nullptr ? *key : BoardKey();
    plan.capsuleHeader = true;
    return *fwbuild::BuildUpdateImage(plan);
  }

 protected:
  // "SIBoardItemControl" with the two bytes the utility reads (the others as the board has them).
  void SetBoardItemControl(UINT8 secondImage, UINT8 internet) {
    std::vector<UINT8> bytes(29);
    UINTN size = bytes.size();
    EFI_GUID guid = {0x0024fd50, 0x3bc1, 0x436c, {0xbd, 0xdd, 0x2c, 0x92, 0x51, 0x5c, 0x12, 0x85}};
    rt()->GetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"), &guid, nullptr, &size, bytes.data());
    bytes[9] = secondImage;
    bytes[24] = internet;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"), &guid,
                                EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, bytes.size(), bytes.data()),
              EFI_SUCCESS);
  }

  // "NetworkStackVar" and the Setup bytes the internet update checks before it connects.
  void SetNetworkStack(UINT8 on, UINT8 mode, UINT8 csm) {
    constexpr EFI_GUID kStackGuid = {0xd1405d16, 0x7afc, 0x4695, {0xbb, 0x12, 0x41, 0x45, 0x9d, 0x36, 0x95, 0xa2}};
    UINT8 stack[8] = {on};
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"NetworkStackVar"), const_cast<EFI_GUID *>(&kStackGuid),
                                EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(stack), stack),
              EFI_SUCCESS);
    std::vector<UINT8> setup(kSetupVariableSize);
    UINTN size = setup.size();
    UINT32 attributes = 0;
    EFI_GUID guid = SETUP_VARIABLE_GUID;
    ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, &attributes, &size, setup.data()), EFI_SUCCESS);
    setup[432] = mode;
    setup[426] = csm;
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"Setup"), &guid, attributes, size, setup.data()), EFI_SUCCESS);
  }
  // The build's update settings with the demo board's update hosts and a release older than the
  // demo update server's.
  static UpdateBuildSettings DemoInternetSettings() {
    UpdateBuildSettings settings = GetUpdateBuildSettings();
    std::strcpy(settings.UpdateServerHost1, "update1.vexo.test");
    std::strcpy(settings.UpdateServerHost2, "update2.vexo.test");
    std::strcpy(settings.VersionPart1, "04");
    std::strcpy(settings.VersionPart2, "09");
    std::strcpy(settings.ModelId, "KYX-Q770-NOVA-MARINE");
    return settings;
  }

  // The row of a list whose line ends with the name, or -1.
  static INT32 RowOf(const ListingLines &lines, const std::string &name) {
    for (UINT64 i = 0; i < lines.Count; ++i) {
      const std::string line = Utf16ToUtf8(lines.Lines[i]);
      if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0) return (INT32)i;
    }
    return -1;
  }
  // Chooses a row as Enter or a click on it does.
  static void ChooseRow(toolkit::LayoutNode *list, INT32 row) {
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->Widget, nullptr);
    static_cast<widgets::CListBox *>(list->Widget->AsSetupItem())->RowChosen(row);
  }
  static toolkit::CView *ViewOf(toolkit::LayoutNode *node) {
    return node != nullptr && node->Widget != nullptr ? node->Widget->GetView() : nullptr;
  }

 private:
  static std::vector<std::function<void()>> Repeat(const std::function<void()> &hook) {
    return std::vector<std::function<void()>>(kMaxPasses + 2, hook);
  }
  int drives_ = 0;
};

}  // namespace vexo::test
