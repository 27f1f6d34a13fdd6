/*
 * Runs ConfigProvider on a ConfigManager from the store fixture and checks its values before and
 * after init. The init tests save a configuration first, then build a provider and block on init
 * with QCoro::waitFor. The fake marketing provider reaches init through the global locator, so the
 * fixture also holds a scoped locator.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <functional>

#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "model/interface/i_config_provider.h"
#include "model/interface/i_marketing_event_provider.h"
#include "store_fixture.h"
#include "stores/config_manager.h"

namespace model::testing {
namespace {

// Counts the calls that init makes.
class FakeMarketing final : public IMarketingEventProvider {
 public:
  int calls = 0;
  // Runs while init is still waiting for the sync, so a test can sample the provider halfway; left
  // empty, it is skipped.
  std::function<void()> onCall;
  QCoro::Task<void> syncTrackingAuthorization() override {
    ++calls;
    if (onCall) onCall();
    co_return;
  }
};

class ConfigProviderTest : public stores::testing::StoreTest {
 protected:
  testsupport::ScopedGlobalLocator scopedLocator_;
  stores::ConfigManager config_;
};

TEST_F(ConfigProviderTest, StartValuesBeforeInit) {
  ConfigProvider provider(&config_);
  EXPECT_TRUE(provider.isAgreePrivacy);
  EXPECT_FALSE(provider.isInit.value().has_value());
  EXPECT_EQ(provider.deviceListMode.value(), DeviceListMode::SmallMode);
  EXPECT_EQ(toString(DeviceListMode::SmallMode), "DeviceListMode.SmallMode");
  EXPECT_EQ(toString(DeviceListMode::LargeMode), "DeviceListMode.LargeMode");
}

TEST_F(ConfigProviderTest, InitFollowsTheStoredConfiguration) {
  struct Case {
    stores::AppConfig stored;
    bool privacy;
    DeviceListMode mode;
  };
  // The first stored flag drives the privacy answer and the second the list mode, independently:
  // {false, true} gives no consent but LargeMode.
  for (const Case& c : {Case{{false, false}, false, DeviceListMode::SmallMode},
                        Case{{true, false}, true, DeviceListMode::SmallMode},
                        Case{{false, true}, false, DeviceListMode::LargeMode}}) {
    ASSERT_TRUE(config_.saveConfig(c.stored));
    ConfigProvider provider(&config_);
    QCoro::waitFor(provider.init());
    EXPECT_EQ(provider.isAgreePrivacy, c.privacy);
    // After init the optional holds the privacy answer, so an engaged false means initialised
    // without consent, unlike the empty start value.
    EXPECT_EQ(provider.isInit.value(), std::optional<bool>(c.privacy));
    EXPECT_EQ(provider.deviceListMode.value(), c.mode);
  }
}

TEST_F(ConfigProviderTest, AwaitsTheMarketingProviderOnlyWhenRegistered) {
  ASSERT_TRUE(config_.saveConfig({true, true}));
  // This provider must finish init before the fake is registered below, or it would not cover the
  // unregistered path.
  ConfigProvider unregistered(&config_);
  QCoro::waitFor(unregistered.init());  // nothing to await: completes
  EXPECT_EQ(unregistered.deviceListMode.value(), DeviceListMode::LargeMode);

  auto marketing = std::make_shared<FakeMarketing>();
  core::Locator::global().put<IMarketingEventProvider>(marketing);
  ConfigProvider provider(&config_);
  // Starts empty, so the comparison with SmallMode also fails if the hook never ran.
  std::optional<DeviceListMode> modeDuringSync;
  marketing->onCall = [&] { modeDuringSync = provider.deviceListMode.value(); };
  QCoro::waitFor(provider.init());
  EXPECT_EQ(marketing->calls, 1);
  EXPECT_EQ(modeDuringSync, DeviceListMode::SmallMode);  // the list mode is set after the sync
  EXPECT_EQ(provider.deviceListMode.value(), DeviceListMode::LargeMode);
}

}  // namespace
}  // namespace model::testing
