// Gives some of the client's named durations (basedeps/durations.h) other lengths for
// as long as it lives, as the configuration's "durations" block does, and puts back the
// lengths those had before at its end: a test meets a rule as the same rule with its
// times scaled down. Scopes nest (a suite's lengths, then a case's).
//
//   testsupport::ShortenedDurations times(nlohmann::json{{"linkAttemptMs", 2000}, {"linkWaitMs", 1000}});
//
// A suite's lengths live from its SetUpTestSuite to its TearDownTestSuite:
//   testsupport::suiteDurations().emplace(nlohmann::json{{"p2pLoginTimeoutMs", 400}});
//   testsupport::suiteDurations().reset();
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "basedeps/durations.h"

namespace testsupport {

class ShortenedDurations {
 public:
  explicit ShortenedDurations(const nlohmann::json& lengths) {
    const basedeps::ClientDurations& table = basedeps::clientDurations();
    for (size_t i = 0; i < basedeps::ClientDurations::kCount; ++i)
      if (const std::string name(basedeps::kClientDurations[i].name); lengths.contains(name))
        before_[name] = table.lengthAt(i).count();
    std::vector<std::string> problems;
    basedeps::clientDurations().read(lengths, &problems, true);
    for (const auto& problem : problems) ADD_FAILURE() << problem;
  }
  ~ShortenedDurations() { basedeps::clientDurations().read(before_, nullptr, true); }
  ShortenedDurations(const ShortenedDurations&) = delete;
  ShortenedDurations& operator=(const ShortenedDurations&) = delete;

  // Every one of the client's durations back to its real length.
  static void restoreRealDurations() {
    nlohmann::json real = nlohmann::json::object();
    for (const basedeps::NamedDuration& entry : basedeps::kClientDurations)
      real[std::string(entry.name)] = entry.real.count();
    basedeps::clientDurations().read(real, nullptr, true);
  }

 private:
  nlohmann::json before_ = nlohmann::json::object();
};

// The lengths a suite gives for all its cases (see above).
inline std::optional<ShortenedDurations>& suiteDurations() {
  static std::optional<ShortenedDurations> held;
  return held;
}

}  // namespace testsupport
