// An NVR channel's recordings of one day, and the covers of NVR channels.
#include <algorithm>
#include <chrono>

#include "core/clock.h"
#include "core/coro.h"
#include "core/day_text.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/view_model/device_model.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"

namespace widgets {
namespace nvr_record_files {

// A day's list read this long ago is read again.
constexpr std::chrono::seconds kDayFilesFresh{180};
// An NVR that answers a day with nothing is asked this many times more, this far apart.
constexpr int kEmptyRetries = 10;
// Ten retries at this pause add at least 3 seconds (10 × 300 ms) to a day that stays empty.
constexpr std::chrono::milliseconds kRetryPause{300};
// Cover requests per channel until the heartbeat resets the count.
constexpr int64_t kCoverAttempts = 3;

// Runs detached from the controller: it holds both models through its own shared pointers and
// touches no controller state, so it needs no guard after the wait. A missing or empty cover
// leaves the channel's picture as it was.
QCoro::Task<void> requestCover(std::shared_ptr<model::DeviceModel> nvr, std::shared_ptr<model::DeviceModel> channel,
                               int index, bool useCached) {
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return;
  const auto cover = co_await provider->getNVRDeviceSnapshot(nvr, channel->nvrId, index, useCached);
  if (cover && !cover->empty()) channel->backgroundImage.set(*cover);
}

}  // namespace nvr_record_files

// Answers from three places in turn: the known recording days, the kept list of the day, then the
// NVR itself with retries. Without a record provider the answer is an empty list and nothing is
// stored.
QCoro::Task<AppDeviceLogic::RecordFiles> AppDeviceLogic::getNvrRecordFile(std::string nvrId, int channel, int mask,
                                                                          QDateTime day) {
  using namespace nvr_record_files;
  auto self = core::guard(this);
  const std::string dayText = yyyymmdd(day);
  // The day must already be listed for the channel, under a key such as "N1_2" for NVR "N1" and
  // channel 2. A day that is not listed ends here without a request.
  const auto listed = state().listDates.find(nvrId + "_" + std::to_string(channel));
  if (listed == state().listDates.end() ||
      std::find(listed->second.begin(), listed->second.end(), dayText) == listed->second.end())
    co_return RecordFiles{};

  const std::string key = nvrId + "-" + std::to_string(channel) + "-" + dayText;
  const auto cached = d_->nvrLocalFiles.find(key);
  const auto readAt = d_->getNvrRecordFileRefreshTime.find(key);
  const bool stale = readAt == d_->getNvrRecordFileRefreshTime.end() ||
                     core::Clock::instance().preciseNow() - readAt->second > kDayFilesFresh;
  // An empty kept list counts as a miss however fresh it is, so a day that came back empty is
  // asked for again on the next call.
  if (cached != d_->nvrLocalFiles.end() && !cached->second.empty() && !stale) {
    RecordFiles kept = cached->second;  // co_return of the entry would move it out
    co_return kept;
  }

  auto* records = core::tryFind<model::IRecordFileProvider>();
  if (!records) co_return RecordFiles{};
  const std::string query = core::recordDayQuery(day.date());
  RecordFiles files = co_await records->getRecordFileDayDate(nvrId, channel, mask, query);
  // The controller may be destroyed during a wait, so the guard is tested after each one, before
  // members are touched again.
  CORE_GUARD_OR_RETURN(self, RecordFiles{});
  for (int retry = 0; files.empty() && retry < kEmptyRetries; ++retry) {
    co_await core::sleepFor(kRetryPause);
    CORE_GUARD_OR_RETURN(self, RecordFiles{});
    // The provider is looked up again because it may have been unregistered during the pause.
    // Losing it ends the retries with the empty list.
    records = core::tryFind<model::IRecordFileProvider>();
    if (!records) break;
    files = co_await records->getRecordFileDayDate(nvrId, channel, mask, query);
    CORE_GUARD_OR_RETURN(self, RecordFiles{});
  }
  d_->nvrLocalFiles[key] = files;
  d_->getNvrRecordFileRefreshTime[key] = core::Clock::instance().preciseNow();
  co_return files;
}

void AppDeviceLogic::getNVRSnapshop(const std::string& nvrId, ModelPtr channel, int index, bool useCached) {
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider || !channel) return;
  auto nvr = provider->getDeviceModel(nvrId);
  if (!nvr) return;
  const auto& cover = channel->backgroundImage.value();
  if (cover && !cover->empty()) return;
  // The count rises before the request starts, so requests still running count too. Counts 0, 1
  // and 2 let a request through and 3 stops it, whatever the earlier requests returned.
  if (channel->getNvrSnapShopTime >= nvr_record_files::kCoverAttempts) return;
  ++channel->getNvrSnapShopTime;
  core::launch(nvr_record_files::requestCover(std::move(nvr), std::move(channel), index, useCached), "getNVRSnapshop");
}

}  // namespace widgets
