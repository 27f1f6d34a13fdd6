// The cloud tab's day load of a camera's event messages against cloudsim with the real
// message provider: today's messages are asked on every load, turned into entries at
// their local times, and give the device its cloud record status.
#include <gtest/gtest.h>

#include "core/day_text.h"
#include "core/service_locator.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "message_world.h"
#include "model/providers/video/cloud_video_providers.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "platform/platform_messenger.h"
#include "platform/scoped_app_data.h"
#include "player_binding/app_player_desktop.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace model::testing {
namespace {

constexpr const char* kCamera = "MSG-CAM-01";

class CloudDayMessageLoadTest : public MessageCloudTest {
 protected:
  // A fatal assertion in the base SetUp only returns from that function, so the failure is checked
  // here before its results are used. The services go into the locator before the controller is
  // built, and the controller gets the device both in its list and as a selected one.
  void SetUp() override {
    MessageCloudTest::SetUp();
    if (HasFatalFailure()) return;
    platform::setPlatformMessenger(engine_.app_messenger());
    addDevice(kCamera, "cam");
    device_ = addModel(kCamera);
    auto& locator = core::Locator::global();
    locator.put<IMessageProvider>(provider_);
    sync_ = &locator.put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>());
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    controller_ = std::make_unique<pages::AppCloudPlayLogic>(&facade_);
    controller_->deviceLogic.state().devices.assign({device_});
    controller_->state().selectedDevices.add(device_);
  }
  // The controller goes first, while the messenger, the facade and the base fixture still exist.
  // The global messenger pointer is then cleared because engine_, which owns its target, is
  // destroyed after TearDown.
  void TearDown() override {
    controller_.reset();
    platform::setPlatformMessenger(nullptr);
    MessageCloudTest::TearDown();
  }
  // Counts the log requests whose body names this camera; requests for other devices do not
  // disturb the totals compared in the tests.
  size_t dayAsks() const {
    size_t count = 0;
    for (const auto& request : requestsSinceStart(kLogPath))
      if (request["body"]["did"] == kCamera) ++count;
    return count;
  }

  testsupport::ScopedAppData appData_;
  // Declaration order matters: player_ is constructed from the messenger of engine_, and
  // controller_ holds a pointer to facade_, so each must come after what it uses. sync_ is a plain
  // pointer to an object the locator holds.
  engine::Engine engine_;
  testsupport::FakePlayerChannel player_{engine_.native_messenger()};
  player_binding::AppPlayerDesktop facade_{"libnone.so"};
  widgets::DeviceVideoSyncService* sync_ = nullptr;
  ModelPtr device_;
  std::unique_ptr<pages::AppCloudPlayLogic> controller_;
};

TEST_F(CloudDayMessageLoadTest, TodaysMessagesBecomeEntriesAtTheirLocalTimesOnEveryLoad) {
  const QDate today = clock_.now().date();
  // The day comes from the fixture's clock, and the logic must agree that it is today, since the
  // repeated request checked at the end depends on it.
  ASSERT_TRUE(pages::AppCloudPlayLogic::isToday(today));
  ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(device_, today)));
  const size_t firstAsks = dayAsks();
  EXPECT_GE(firstAsks, 1u);
  // Indexing inserts an empty value for a missing key, so a day that was not kept shows up as a
  // failure of the emptiness check below.
  const auto* kept = &controller_->state().filterMessageMap[kCamera][core::dayKey(kCamera, today)];
  ASSERT_FALSE(kept->empty());
  const auto* entries = controller_->state().allTimelineRecordings.find(kCamera);
  ASSERT_TRUE(entries);
  ASSERT_FALSE(entries->empty());
  // Each entry starts at its message's local clock time, in order, named for the cache.
  int previous = -1;
  for (const auto& entry : *entries) {
    const auto message = std::get<std::shared_ptr<MessageModel>>(entry.usrData);
    const QTime at = message->dateTime.toLocalTime().time();
    EXPECT_EQ(entry.startTime, at.hour() * 3600 + at.minute() * 60 + at.second());
    EXPECT_GE(entry.startTime, previous);
    previous = entry.startTime;
    EXPECT_EQ(entry.fileName.substr(0, 8), today.toString("yyyyMMdd").toStdString());
    // The extension follows the kind of entry: a preview-only one is named as an image, the others
    // as a video.
    EXPECT_TRUE(entry.fileName.ends_with(entry.previewOnly ? ".jpg" : "_100.mp4")) << entry.fileName;
  }
  const int* status = sync_->deviceHasCloudRecordFile.find(kCamera);
  ASSERT_TRUE(status);
  EXPECT_TRUE(*status == 2 || *status == 4);
  EXPECT_FALSE(*controller_->state().cloudMessageTimeLoading.find(kCamera));

  // Today is asked again on the next load.
  ASSERT_TRUE(runVoid(controller_->updateSingleDeviceCloudRecordings(device_, today)));
  // The count is cumulative, so it grows only if the second load sent requests of its own instead
  // of using the messages kept by the first.
  EXPECT_GT(dayAsks(), firstAsks);
  EXPECT_EQ(controller_->state().allTimelineRecordings.find(kCamera)->size(), entries->size());
}

// A cloud that is down fails the day's load (the page's load-failure path), not a day
// without messages; the load after its return has the entries.
TEST_F(CloudDayMessageLoadTest, ADayTheCloudDidNotAnswerFailsTheLoadAndTheNextLoadHasItsEntries) {
  const QDate today = clock_.now().date();
  // Turns the outcome into a value: false for CloudUnanswered, true for a load that completes,
  // while another exception still propagates. The lambda captures nothing; its arguments are
  // copied into the coroutine frame and so stay valid across the suspension.
  const auto load = [](pages::AppCloudPlayLogic* controller, ModelPtr device, QDate day) -> QCoro::Task<bool> {
    try {
      co_await controller->updateSingleDeviceCloudRecordings(device, day);
    } catch (const CloudUnanswered&) {
      co_return false;
    }
    co_return true;
  };
  sim().kill();
  const auto unanswered = run(load(controller_.get(), device_, today));
  // The simulator is brought back before the result is examined, as the second load below needs it
  // running.
  ASSERT_TRUE(sim().restart()) << sim().error();
  // Comparing with an optional that holds false requires a load that ended in CloudUnanswered; an
  // empty optional would not match.
  EXPECT_EQ(unanswered, std::optional(false));
  // The failed load must still clear its loading flag and must leave no entry for the day, since
  // an empty one could pass for a day without messages.
  EXPECT_FALSE(*controller_->state().deviceLoadingStates.find(kCamera));
  EXPECT_FALSE(controller_->state().filterMessageMap[kCamera].count(core::dayKey(kCamera, today)));

  EXPECT_EQ(run(load(controller_.get(), device_, today)), std::optional(true));
  const auto* entries = controller_->state().allTimelineRecordings.find(kCamera);
  ASSERT_TRUE(entries);
  EXPECT_FALSE(entries->empty());
}

}  // namespace
}  // namespace model::testing
