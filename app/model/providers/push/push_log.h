// The push channel's app log lines: level FILE, tag "MQTT".
#pragma once

#include <string>

#include "logging/kq_log.h"

namespace model::push {

inline void pushLog(const std::string& text, bool uploadNow = false) { KQLog::file(text, "MQTT", uploadNow); }

}  // namespace model::push
