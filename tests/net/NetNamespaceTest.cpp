// The namespace helper's peers: stopped by their own pids only, and by their lifetime limit.
#include <gtest/gtest.h>

#include "net/NetNamespace.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace vexo::test {
namespace {

TEST(NetNamespaceTest, PeersGoByTheirOwnPidOrTheirLifetimeLimit) {
  std::string why;
  std::unique_ptr<host::NetNamespace> ns = host::NetNamespace::Start(&why);
  if (!ns) {
    GTEST_SKIP() << "no network namespace for the test: " << why;
  }
  EXPECT_EQ(ns->StopPeer(::getpid()), EFI_NOT_FOUND);  // not one of its peers
  pid_t pid = 0;
  EXPECT_EQ(ns->StartPeer({"no-such-peer-program"}, "", "", std::chrono::seconds(0), &pid), EFI_NOT_FOUND);

  ASSERT_EQ(ns->StartPeer({"sleep", "600"}, "", "", std::chrono::seconds(1), &pid), EFI_SUCCESS);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // waiting for the helper, in real time
  }
  EXPECT_NE(::kill(pid, 0), 0) << "the peer outlived its lifetime limit";
  EXPECT_EQ(ns->StopPeer(pid), EFI_NOT_FOUND);  // already stopped and reaped
}

}  // namespace
}  // namespace vexo::test
