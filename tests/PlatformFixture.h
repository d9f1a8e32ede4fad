// GoogleTest fixture: a fresh Platform in virtual time per test, with a temporary folder for
// its variable store that is removed afterwards. Usable by every suite.
#pragma once

#include <gtest/gtest.h>

#include "Clock.h"
#include "EventManager.h"
#include "HandleDatabase.h"
#include "Platform.h"
#include "Pool.h"
#include "StatusCodeLog.h"
#include "VariableStore.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vexo::test {

class PlatformFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexo-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    tempDir_ = pattern;
    Boot();
  }

  void TearDown() override {
    platform_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(tempDir_, ignored);
  }

  // Options of every boot of this test; override to change the boot mode or RTC start.
  virtual host::PlatformOptions MakeOptions() {
    host::PlatformOptions options;
    options.time = host::TimeMode::Virtual;
    options.variableStorePath = StorePath();
    return options;
  }

  // A new Platform over the same store, as after a reset.
  void Reboot() {
    platform_.reset();
    Boot();
  }

  host::Platform &platform() { return *platform_; }
  EFI_SYSTEM_TABLE *st() { return platform_->SystemTable(); }
  EFI_BOOT_SERVICES *bs() { return platform_->BootServices(); }
  EFI_RUNTIME_SERVICES *rt() { return platform_->RuntimeServices(); }
  const std::filesystem::path &TempDir() const { return tempDir_; }
  std::string StorePath() const { return (tempDir_ / "variables.store").string(); }

  // Installs iface under guid on handle (a new handle when null) through the boot services.
  EFI_HANDLE InstallFakeProtocol(const EFI_GUID &guid, VOID *iface, EFI_HANDLE handle = nullptr) {
    EFI_GUID copy = guid;
    EFI_STATUS status = bs()->InstallProtocolInterface(&handle, &copy, EFI_NATIVE_INTERFACE, iface);
    EXPECT_EQ(status, EFI_SUCCESS);
    return handle;
  }

  // Advances virtual time in small steps, dispatching as it goes, until predicate holds;
  // false when virtualTimeLimitMicros pass first.
  bool RunUntil(const std::function<bool()> &predicate, UINT64 virtualTimeLimitMicros) {
    host::Clock &clock = platform_->GetClock();
    const UINT64 end = clock.NowMicros() + virtualTimeLimitMicros;
    platform_->Dispatch();
    while (!predicate()) {
      UINT64 now = clock.NowMicros();
      if (now >= end) {
        return false;
      }
      clock.Advance(end - now < kRunStepMicros ? end - now : kRunStepMicros);
      platform_->Dispatch();
    }
    return true;
  }

  static constexpr UINT64 kRunStepMicros = 1000;

 private:
  void Boot() { platform_ = std::make_unique<host::Platform>(MakeOptions()); }

  std::filesystem::path tempDir_;
  std::unique_ptr<host::Platform> platform_;
};

}  // namespace vexo::test
