// Cached answers read back with their problems logged.
#include "logging/kq_log.h"
#include "model/providers/services/config_json.h"

namespace model::services::config_json {

std::optional<Json> cachedObject(const std::optional<std::string>& text, const std::string& what) {
  std::string problem;
  std::optional<Json> parsed = parseStoredObject(text, &problem);
  if (!problem.empty()) KQLog::file("cached " + what + " " + problem + ": ignored", "APP");
  return parsed;
}

}  // namespace model::services::config_json
