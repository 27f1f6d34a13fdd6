/*
 * Runs restartApp() on a fake clock with a substituted launcher and recorded exit codes, so no
 * process is started or ended. Service calls and the launch share one journal, which makes their
 * order testable. The tests advance the clock themselves to pass the waits.
 */
#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/fake_clock.h"
#include "shell/startup/restart_app.h"
#include "startup_test_support.h"

using namespace std::chrono_literals;

namespace shell {
namespace {

class RestartAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // setLauncher returns the launcher it replaces; TearDown puts it back for later tests.
    previous_ = RestartApp::setLauncher([this] {
      journal().calls.push_back("launch");
      return launchSucceeds_;
    });
  }
  void TearDown() override { RestartApp::setLauncher(previous_); }

  testing::ServiceJournal& journal() { return *services_.journal; }

  core::FakeClock clock_;
  // Takes clock_, so it must be declared after it.
  core::ScopedClock installed_{clock_};
  testing::ScopedRecordingServices services_;
  testing::ExitRecorder exits_;
  RestartApp::Launcher previous_;
  bool launchSucceeds_ = true;
};

TEST_F(RestartAppTest, StopsSharesAndExtensionWindowsThenStartsAgainAndEnds) {
  restartApp();
  const std::vector<std::string> expected{"shareSession.stopAll:重启程序前:applicationExit", "liveExtension.closeAll",
                                          "launch"};
  EXPECT_EQ(journal().calls, expected);
  // The exit comes 500 ms after the launch: nothing at 499, code 0 at 500.
  clock_.advance(499ms);
  EXPECT_TRUE(exits_.codes.empty());
  clock_.advance(1ms);
  EXPECT_EQ(exits_.codes, std::vector<int>{0});
}

TEST_F(RestartAppTest, ExtensionWindowsThatDoNotCloseDelayTheRestartByEightSecondsAtMost) {
  journal().closeExtensionWindowsHangs = true;
  launchSucceeds_ = false;  // a failed start still ends this process
  restartApp();
  clock_.advance(7999ms);
  EXPECT_FALSE(journal().called("launch"));
  clock_.advance(1ms);
  EXPECT_TRUE(journal().called("launch"));
  clock_.advance(500ms);
  EXPECT_EQ(exits_.codes, std::vector<int>{0});
  clock_.advance(1h);  // the close that hung ends too: no wait outlives the test
}

}  // namespace
}  // namespace shell
