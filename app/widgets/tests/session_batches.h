// Reading camsim's log for the controller's batch connects: cameras "<prefix>0" to
// "<prefix>9" belong to batch digit / 4.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace widgets::testing {

// The "session_open" entries of the device.
inline std::vector<nlohmann::json> sessionsOpened(const std::vector<nlohmann::json>& log, const std::string& device) {
  std::vector<nlohmann::json> found;
  for (const auto& entry : log)
    if (entry.value("device", "") == device && entry.value("event", "") == "session_open") found.push_back(entry);
  return found;
}

// Ten sessions opened batch by batch, and none of a batch before the last login of the
// batch before it.
inline ::testing::AssertionResult sessionsInBatchesOfFour(const std::vector<nlohmann::json>& log,
                                                          const std::string& prefix) {
  const auto batchOf = [](const std::string& id) { return (id.back() - '0') / 4; };
  std::vector<std::string> opened;
  for (const auto& entry : log)
    if (entry.value("event", "") == "session_open" && entry.value("device", "").starts_with(prefix))
      opened.push_back(entry.value("device", ""));
  if (opened.size() != 10u) return ::testing::AssertionFailure() << opened.size() << " sessions opened, not 10";
  for (size_t i = 1; i < opened.size(); ++i)
    if (batchOf(opened[i - 1]) > batchOf(opened[i]))
      return ::testing::AssertionFailure() << opened[i] << " opened after " << opened[i - 1];
  for (int batch = 1; batch < 3; ++batch) {
    size_t firstOpen = log.size();
    size_t lastLogin = 0;
    for (size_t i = 0; i < log.size(); ++i) {
      const std::string id = log[i].value("device", "");
      if (!id.starts_with(prefix)) continue;
      if (log[i].value("event", "") == "session_open" && batchOf(id) == batch) firstOpen = std::min(firstOpen, i);
      if (log[i].value("command", "").starts_with("login") && batchOf(id) == batch - 1) lastLogin = i;
    }
    if (lastLogin >= firstOpen)
      return ::testing::AssertionFailure() << "batch " << batch << " opened before the batch before logged in";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace widgets::testing
