#include <gtest/gtest.h>

#include "platform/event_logger.h"
#include "platform/mobile_components.h"
#include "platform/msa_sdk.h"

namespace platform {
namespace {

TEST(MobileComponentsTest, NoComponentExistsOnTheDesktop) {
  EXPECT_EQ(AppComponent::getComponentType("XiaomiPushComponent"), nullptr);
  EXPECT_EQ(AppComponent::getComponentType(""), nullptr);
  for (int i = 0; i <= static_cast<int>(MobileInterface::MarketingEventInterface); ++i) {
    const auto which = static_cast<MobileInterface>(i);
    EXPECT_TRUE(componentName(which).ends_with("Component"));
    EXPECT_EQ(createInstance(which), nullptr);
  }
  EXPECT_EQ(componentName(MobileInterface::AppBeiZiInterface), "AppBeiZiComponent");
}

TEST(MobileComponentsTest, EventLoggerAlwaysFailsAndTheAdvertisingIdIsEmpty) {
  const auto outcome = EventLogger::instance().log(TrackedEvent{});
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.errorMessage, "EventLogger 未初始化！请先调用 init 方法");
  EXPECT_EQ(FluxorMsaSdk::getOAID(), "");
}

}  // namespace
}  // namespace platform
