/*
 * Holds one process-wide log pointer, atomic so that threads can log while it is set; without one,
 * entries are dropped.
 */
#include "media_log.h"

#include <atomic>

#include "sim/common/json_lines_log.h"

namespace camsim::media {

namespace {
std::atomic<sim::JsonLinesLog*> mediaLog{nullptr};
}

void setMediaLog(sim::JsonLinesLog* log) { mediaLog = log; }

void logMediaEvent(const nlohmann::ordered_json& entry) {
  if (sim::JsonLinesLog* log = mediaLog.load()) log->write(entry);
}

}  // namespace camsim::media
