// One line of the app log: its caller position and its composed text.
#pragma once

#include <string>
#include <string_view>

#include "logging/kq_log_level.h"
#include "logging/log_call_site.h"
#include "logging/log_time.h"

// The caller position of one line.
struct KQLogStackTraceInfo {
  std::string fileName = "Unknown";
  std::string lineNumber = "0";
  std::string funName = "Unknown";

  // File base name, line and bare function name of a call site; a part the
  // location does not know keeps its default.
  static KQLogStackTraceInfo fromLocation(const LogCallSite& where);
};

// The bare name of a function from its compiler-given signature:
// "void ns::DeviceProvider::connectDevice(int)" gives "connectDevice".
std::string bareFunctionName(std::string_view signature);

// date " [" level "] [" file ":" line "] " function " :[" tag "] " message
std::string composeLogLine(const LogDateTime& time, KQLogLevel level, const KQLogStackTraceInfo& position,
                           std::string_view tag, std::string_view message);
