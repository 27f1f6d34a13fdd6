// The device video sync service registered as the pages register it (its onInit runs,
// which makes the device-list controller), on a fake clock, in a locator of the test's
// own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "widgets/services/device_video_sync_service.h"

namespace widgets::sync_service_test {

using Keys = std::vector<int64_t>;

// Counts the notices of one observable while it lives.
template <typename Observable>
struct Notices {
  explicit Notices(Observable& observed) : handle(observed.listen([this](const auto&) { ++count; })) {}
  int count = 0;
  core::Subscription handle;
};

class SyncServiceTest : public ::testing::Test {
 protected:
  void TearDown() override { model::activePlayMode().set(DesktopPlayMode::livePlayMode); }

  Keys selected(int type) const {
    const auto* keys = sync.selectedVideoIndex.find(type);
    return keys ? *keys : Keys{};
  }

  core::FakeClock clock_;
  core::ScopedClock scopedClock_{clock_};
  testsupport::ScopedGlobalLocator locator_;
  DeviceVideoSyncService& sync =
      locator_->put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>(), {}, true);
};

}  // namespace widgets::sync_service_test
