// Closing the standalone receiver: the window's close button and the page's exit button
// in quick succession shut the guest service down once and end the process once with 0;
// failing steps are warnings and the process still ends with 0.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fake_clock.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "shell/startup/page_share_receiver_close_handler.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/page_share_services.h"
#include "shell/startup/startup_window.h"
#include "startup_test_support.h"

namespace shell {
namespace {

using namespace std::chrono_literals;

// A guest service whose shutdown takes 100 ms of the fake clock, or fails.
class SlowGuest final : public IPageShareGuestService {
 public:
  QCoro::Task<void> initialize() override { co_return; }
  // Counts on entry, before the wait, so a second shutdown begun while the first still sleeps
  // would show at once. The failure comes only after the wait, as from a service that gives up
  // half-way.
  QCoro::Task<void> shutdown() override {
    ++shutdowns;
    co_await core::sleepFor(100ms);
    if (fails) throw std::runtime_error("media shutdown refused");
  }
  int shutdowns = 0;
  bool fails = false;
};

// The window steps as called, failing the one named.
class ScriptedWindow final : public PageShareReceiverWindowControl {
 public:
  ScriptedWindow(std::vector<std::string>& journal, std::string failing) : journal_(journal), failing_(std::move(failing)) {}
  core::Result<> removeCloseListener() override { return step("removeCloseListener"); }
  core::Result<> allowClose() override { return step("allowClose"); }
  core::Result<> destroyWindow() override { return step("destroyWindow"); }

 private:
  // The name is recorded before the outcome is decided, so a refused step is in the journal too,
  // as its last entry when the handler stops there.
  core::Result<> step(const std::string& name) {
    journal_.push_back(name);
    if (name == failing_) return core::Result<>::failure("window_error", name + " refused");
    return core::Result<>::success();
  }
  // A reference, because the window control is moved into the handler and the test reads the steps
  // from its own vector. That vector has to outlive the handler.
  std::vector<std::string>& journal_;
  std::string failing_;
};

class ReceiverCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(logDir_.isValid());
    KQLog::init({.folder = logDir_.path().toStdString(), .prefix = "KQLog-"});
    // Records the exit codes where the process would otherwise end, which would take the test
    // program with it. The previous handler is kept for TearDown.
    previousExit_ = setExitHandler([this](int code) { exits.push_back(code); });
  }
  void TearDown() override {
    setExitHandler(previousExit_);
    KQLog::shutdown();
  }
  std::vector<std::string> log() {
    // Lines still waiting in the logger have to reach the file before it is read.
    KQLog::flush();
    return testing::decodedLogLines(QString::fromStdString(KQLog::logFile()));
  }
  // Runs several rounds because work done in one round can post more for the next. It does not
  // move the fake clock, so a sleeping shutdown stays asleep.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  core::FakeClock clock_;
  core::ScopedClock scopedClock_{clock_};
  std::vector<int> exits;

 private:
  QTemporaryDir logDir_;
  ExitHandler previousExit_;
};

TEST_F(ReceiverCloseTest, CloseButtonThenExitButtonShutsDownOnceAndEndsOnce) {
  QWidget top;
  top.resize(400, 300);
  StartupWindow window(&top);
  SlowGuest guest;
  auto* handler = new _PageShareReceiverWindowCloseHandler(
      guest, std::make_unique<StartupWindowReceiverControl>(window), &window);
  // From here a click on the close button is refused and becomes a call to the handler, which
  // decides when the window really goes.
  window.preventClose([handler] { handler->onWindowClose(); });
  top.show();

  top.close();  // the window's close button: refused, reported to the handler
  settle();
  EXPECT_TRUE(top.isVisible());
  EXPECT_TRUE(handler->isClosing());
  EXPECT_EQ(guest.shutdowns, 1);
  // Two more requests arrive while the first shutdown sleeps; both must join the closing under way
  // and not start another.
  handler->requestClose();  // the page's exit button while the shutdown runs
  top.close();
  settle();
  EXPECT_EQ(guest.shutdowns, 1);
  EXPECT_TRUE(exits.empty()) << "the process ends only after the shutdown";
  EXPECT_TRUE(top.isVisible());

  // Exactly the length of the guest's sleep. What follows the shutdown now runs: closing is
  // allowed again, the window disappears and the exit code is recorded.
  clock_.advance(100ms);
  settle();
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_FALSE(window.isClosePrevented());
  EXPECT_FALSE(top.isVisible());

  // The recording exit handler returns, so the test lives on to ask once more. The 200 ms would be
  // enough for a second shutdown to finish and add a second code.
  handler->requestClose();
  settle();
  clock_.advance(200ms);
  settle();
  EXPECT_EQ(guest.shutdowns, 1);
  EXPECT_EQ(exits, std::vector<int>{0});
  // Both warnings the handler can write in these tests contain this text, so its absence means
  // that no step failed.
  EXPECT_FALSE(testing::anyLineContains(log(), "失败: "));
}

TEST_F(ReceiverCloseTest, AFailingStepIsAWarningAndTheProcessStillEndsWithZero) {
  struct Case {
    const char* label;
    bool shutdownFails;
    std::string failingStep;
    std::vector<std::string> steps;
    std::vector<std::string> warnings;
  };
  // A failed shutdown does not hold back the window steps, but a failed window step ends the rest:
  // when allowClose is refused, destroyWindow is not called. In each row the process must end with
  // 0.
  const std::vector<Case> cases{
      {"shutdown fails", true, "", {"removeCloseListener", "allowClose", "destroyWindow"},
       {"关闭本机分享接收资源失败: media shutdown refused\n"}},
      {"close prevention stays", false, "allowClose", {"removeCloseListener", "allowClose"},
       {"销毁本机分享接收窗口失败: allowClose refused\n"}},
      {"both fail", true, "destroyWindow", {"removeCloseListener", "allowClose", "destroyWindow"},
       {"关闭本机分享接收资源失败: media shutdown refused\n", "销毁本机分享接收窗口失败: destroyWindow refused\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The codes are kept in the fixture, so those of the previous case have to go first.
    exits.clear();
    SlowGuest guest;
    guest.fails = c.shutdownFails;
    std::vector<std::string> journal;
    _PageShareReceiverWindowCloseHandler handler(guest, std::make_unique<ScriptedWindow>(journal, c.failingStep));
    handler.requestClose();
    // The clock moves without a settle() before it, so the shutdown must already be asleep when
    // requestClose returns; a sleep begun later would not be over and no exit code would appear.
    clock_.advance(100ms);
    settle();
    EXPECT_EQ(journal, c.steps);
    EXPECT_EQ(exits, std::vector<int>{0});
    const std::vector<std::string> written = log();
    for (const std::string& warning : c.warnings) EXPECT_TRUE(testing::anyLineContains(written, warning)) << warning;
  }
}

}  // namespace
}  // namespace shell
