#include "platform/channel_call.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <memory>

#include "core/clock.h"
#include "core/fake_clock.h"
#include "engine/engine.h"

namespace platform {
namespace {

// An engine that goes with a call still queued drops it unanswered: the call ends at
// once as gone, not at its deadline (a clock that never moves here) or never.
TEST(ChannelCallTest, ACallTheMessengerDropsUnansweredEndsAsGone) {
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  auto engine = std::make_unique<engine::Engine>();
  auto call = invokeChannel(engine->app_messenger(), "test/unanswered", "ask", nullptr);
  ASSERT_FALSE(call.isReady());
  engine.reset();
  ASSERT_TRUE(call.isReady());
  const ChannelReply reply = QCoro::waitFor(std::move(call));
  EXPECT_FALSE(reply.ok());
  EXPECT_EQ(reply.code, kChannelGoneCode);
  EXPECT_EQ(clock.pendingTimers(), 0u);  // the deadline went with the call
}

}  // namespace
}  // namespace platform
