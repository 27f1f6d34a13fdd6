#include "widgets/timeline/replay_file_panel_refresh_policy.h"

#include <chrono>

#include "core/day_text.h"

namespace widgets {

namespace refresh_policy {
constexpr std::chrono::seconds kListFresh{300};
}

std::string ReplayTimelineFilePanelRefreshPolicy::loadKey(const std::string& deviceId, const QDate& day) {
  return core::dayKey(deviceId, day);
}

bool ReplayTimelineFilePanelRefreshPolicy::shouldAutoRefresh(const QDate& day, const std::string& deviceId, bool loading,
                                                     const LoadTimes& times) {
  if (loading) return false;
  const auto loaded = times.find(loadKey(deviceId, day));
  if (loaded == times.end()) return true;
  const auto elapsed = core::Clock::instance().preciseNow() - loaded->second;
  return elapsed < std::chrono::microseconds(0) || elapsed >= refresh_policy::kListFresh;
}

}  // namespace widgets
