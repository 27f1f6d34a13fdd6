// The figures of one hostile-input probe in a test: the wall time from the probe's start
// to the client's answer (a refusal, a time-out or a recovery), and the growth of the
// process's peak resident size meanwhile. `answered` records both as properties of the
// running test and prints them; nothing is asserted on the time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <utility>

#include "peak_resident.h"

namespace testsupport {

class ProbeFigures {
 public:
  explicit ProbeFigures(std::string name)
      : name_(std::move(name)), started_(std::chrono::steady_clock::now()), peakBefore_(peakResidentBytes()) {}

  // Records the figures as "<name>_response_us" and "<name>_peak_growth_bytes";
  // returns the growth of the peak, in bytes.
  int64_t answered() const {
    const auto waited =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_).count();
    const int64_t grown = peakResidentBytes() - peakBefore_;
    ::testing::Test::RecordProperty(name_ + "_response_us", std::to_string(waited));
    ::testing::Test::RecordProperty(name_ + "_peak_growth_bytes", std::to_string(grown));
    std::cout << "probe " << name_ << ": answered after " << waited << " us, peak resident +" << grown / 1024
              << " KiB (peak before " << peakBefore_ / 1024 << " KiB)\n";
    return grown;
  }

 private:
  std::string name_;
  std::chrono::steady_clock::time_point started_;
  int64_t peakBefore_;
};

}  // namespace testsupport
