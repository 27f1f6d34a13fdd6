// Gives some of the client's named durations (basedeps/durations.h) other lengths for
// as long as it lives, as the configuration's "durations" block does, and puts every
// duration back to its real length at its end: a test meets a rule as the same rule
// with its times scaled down.
//
//   testsupport::ShortenedDurations times(nlohmann::json{{"linkAttemptMs", 2000}, {"linkWaitMs", 1000}});
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "basedeps/durations.h"

namespace testsupport {

class ShortenedDurations {
 public:
  explicit ShortenedDurations(const nlohmann::json& lengths) {
    std::vector<std::string> problems;
    basedeps::clientDurations().read(lengths, &problems, true);
    for (const auto& problem : problems) ADD_FAILURE() << problem;
  }
  ~ShortenedDurations() { restoreRealDurations(); }
  ShortenedDurations(const ShortenedDurations&) = delete;
  ShortenedDurations& operator=(const ShortenedDurations&) = delete;

  // Every one of the client's durations back to its real length.
  static void restoreRealDurations() {
    nlohmann::json real = nlohmann::json::object();
    for (const basedeps::NamedDuration& entry : basedeps::kClientDurations)
      real[std::string(entry.name)] = entry.real.count();
    basedeps::clientDurations().read(real, nullptr, true);
  }
};

}  // namespace testsupport
