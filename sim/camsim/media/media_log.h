// Where the media threads log their events: camsim's log, set when it starts.
#pragma once

#include <nlohmann/json.hpp>

namespace sim {
class JsonLinesLog;
}

namespace camsim::media {

void setMediaLog(sim::JsonLinesLog* log);
// Written to the log when one is set.
void logMediaEvent(const nlohmann::ordered_json& entry);

}  // namespace camsim::media
