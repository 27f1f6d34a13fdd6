// The controller over the real device-list provider and cloudsim: a device list that
// cannot be fetched and has no pushed copy ends the session the way a broken account
// does (dialog, page shares and extension windows stopped, sign-out, process end).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "cloud_environments.h"
#include "cloudsim_fixture.h"
#include "device_list_world.h"
#include "model/providers/device/device_provider.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/startup_services.h"
#include "widgets/device_list/device_list_hooks.h"

namespace widgets::testing {
namespace {

using std::chrono::seconds;

// Stand-ins that record their calls and finish at once.
struct ClosingExtensions final : shell::ILiveExtensionWindowService {
  // The count rises as soon as the coroutine is called, because nothing is awaited before it.
  int closes = 0;
  void setChildLaunchArgs(const shell::LiveExtensionLaunchArgs&) override {}
  QCoro::Task<void> closeAllExtensionWindows() override {
    ++closes;
    co_return;
  }
  void scheduleStateSync() override {}
};
struct StoppingShares final : shell::IPageShareSessionService {
  std::vector<std::string> stops;
  QCoro::Task<void> initialize() override { co_return; }
  QCoro::Task<void> stopAllForLifecycle(std::string prefix, shell::PageShareStopReason) override {
    // Only the prefix is kept; the stop reason passed with it is dropped.
    stops.push_back(prefix);
    co_return;
  }
};

class DeviceListCloudFailureTest : public DeviceListTest {
 protected:
  // One simulator serves the whole suite, so a status set by a test would reach the next one.
  // TearDown therefore sets the path's status back to 0.
  static void SetUpTestSuite() { sim_ = new testsupport::CloudsimFixture(); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override {
    DeviceListTest::SetUp();
    ASSERT_TRUE(sim_->started()) << sim_->error();
    model::testing::useCloudsim(*sim_, cache_.path().toStdString(), &kv(), model::testing::testAppInfo());
    // The provider's shared state is static and outlives any one provider object. It is cleared
    // before the new provider is made and again in TearDown, so no test starts with what another
    // left.
    model::DeviceProvider::resetSharedState();
    locator_->put<model::IDeviceProvider>(std::make_shared<model::DeviceProvider>());
    savedServices_ = shell::StartupServices::instance();
    shell::StartupServices::instance().pageShareSession = shares_;
    shell::StartupServices::instance().liveExtension = extensions_;
    // The hook is global and captures this fixture, so TearDown has to clear it. It returns at
    // once, which keeps any wait for a click out of the time measured from dialogShownAt_.
    DeviceListHooks::instance().showLoadFailureDialog = [this](LoadFailureTexts texts) -> QCoro::Task<void> {
      dialogs_.push_back(texts);
      dialogShownAt_ = clock_.monotonicMs();
      co_return;
    };
    // Recording the exit instead of performing it keeps the test process alive. The time is read
    // inside the handler, on the fake clock.
    previousExit_ = shell::setExitHandler([this](int code) { exits_.push_back({code, clock_.monotonicMs()}); });
  }
  void TearDown() override {
    (void)sim_->setStatus("/device/v2/show", 0);
    shell::setExitHandler(previousExit_);
    DeviceListHooks::instance().showLoadFailureDialog = nullptr;
    shell::StartupServices::instance() = savedServices_;
    DeviceListTest::TearDown();
    model::DeviceProvider::resetSharedState();
    model::testing::leaveCloudsim();
  }

  static testsupport::CloudsimFixture* sim_;
  QTemporaryDir cache_;
  shell::StartupServices savedServices_;
  std::shared_ptr<StoppingShares> shares_ = std::make_shared<StoppingShares>();
  std::shared_ptr<ClosingExtensions> extensions_ = std::make_shared<ClosingExtensions>();
  std::vector<LoadFailureTexts> dialogs_;
  int64_t dialogShownAt_ = 0;
  // Exit code and fake-clock milliseconds of each exit, in order.
  std::vector<std::pair<int, int64_t>> exits_;
  shell::ExitHandler previousExit_;
};

testsupport::CloudsimFixture* DeviceListCloudFailureTest::sim_ = nullptr;

TEST_F(DeviceListCloudFailureTest, AListAnswered500WithoutAPushedCopyEndsTheProcessTwoSecondsAfterTheDialog) {
  const size_t before = sim_->requestsTo("/device/v2/show").size();
  // Two failures cover the first request and its one repeat; with a single one the repeat could
  // still bring the list.
  ASSERT_TRUE(sim_->control({{"cmd", "set_status"}, {"path", "/device/v2/show"}, {"status", 500}, {"times", 2}}));
  auto& logic = putLogic();
  bool ended = false;
  // Both continuations set the flag, since the test asks only that the load ends, by return or by
  // exception.
  logic.loadDevices(true).then([&ended] { ended = true; }, [&ended](const std::exception&) { ended = true; });

  // The fetch runs on the real network; the clock stands still meanwhile.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.empty(); }, 10000));
  // A fresh list asks once more after the first failure.
  EXPECT_EQ(sim_->requestsTo("/device/v2/show").size() - before, 2u);
  EXPECT_EQ(dialogs_[0].title, "加载设备列表失败");
  EXPECT_EQ(dialogs_[0].subTitle, "数据缺失或解析错误");
  EXPECT_EQ(dialogs_[0].message, "请重新登录后再试一次");
  EXPECT_EQ(dialogs_[0].button, "退出");

  // One second is enough for the shares, the windows and the sign-out, but not for the exit.
  advance(seconds(1));
  EXPECT_EQ(shares_->stops, (std::vector<std::string>{"设备列表异常退出前"}));
  EXPECT_EQ(extensions_->closes, 1);
  EXPECT_EQ(users_->signOuts, 1);
  EXPECT_TRUE(exits_.empty());
  // Three seconds have now passed since the dialog. The handler noted its own time, so this
  // overshoot does not count against the 2200 ms limit below.
  advance(seconds(2));
  EXPECT_TRUE(ended);
  ASSERT_EQ(exits_.size(), 1u);
  EXPECT_EQ(exits_[0].first, 0);
  EXPECT_GE(exits_[0].second - dialogShownAt_, 2000);
  EXPECT_LE(exits_[0].second - dialogShownAt_, 2200);
  EXPECT_TRUE(logic.state().devices.value().empty());
  EXPECT_FALSE(logic.state().isLoading.value());
}

}  // namespace
}  // namespace widgets::testing
