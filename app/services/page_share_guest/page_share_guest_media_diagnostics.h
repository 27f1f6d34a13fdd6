// The receiver's media health as the page shows it: one immutable record per sample
// of the inbound video statistics (read once a second while connected), the rules that
// turn statistics reports into the record (bit rate and decode rate since the previous
// sample, polls without progress), and the sample's log line.
#pragma once

#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rtc/peer.h"

namespace services {

inline constexpr int kPageShareGuestStallPolls = 3;
inline constexpr const char* kPageShareGuestNoVideoStats = "未找到 inbound-rtp 视频统计";

struct PageShareGuestMediaDiagnostics {
  std::string connectionState = "idle";
  std::string iceState = "idle";
  std::optional<int64_t> packetsReceived;
  std::optional<int64_t> packetsLost;
  std::optional<double> jitterMs;
  std::optional<int64_t> bytesReceived;
  std::optional<int64_t> framesReceived;
  std::optional<int64_t> framesDecoded;
  std::optional<int64_t> framesDropped;
  std::optional<int64_t> keyFramesDecoded;
  std::optional<double> bitrateKbps;
  std::optional<double> decodeFps;
  bool statsAvailable = false;
  bool mediaStalled = false;
  std::optional<QDateTime> sampleTime;
  std::optional<std::string> error;

  bool operator==(const PageShareGuestMediaDiagnostics&) const = default;
};

// What one poll compares with: the previous sample's time and counters.
struct PageShareGuestStatsBaseline {
  std::optional<int64_t> timestampMs;
  std::optional<int64_t> bytesReceived;
  std::optional<int64_t> framesDecoded;
  int noProgressSamples = 0;
};

struct PageShareGuestStatsSample {
  PageShareGuestMediaDiagnostics record;
  std::optional<int64_t> audioPacketsReceived;
  std::optional<int64_t> audioBytesReceived;
  bool videoFound = false;
};

// An integer unchanged, another number truncated, else its text parsed as an integer.
std::optional<int64_t> readStatsInt(const rtc::StatsValue* value);
// A number as a double, else its text parsed as a double.
std::optional<double> readStatsDouble(const rtc::StatsValue* value);

// One poll: the record (keeping `current`'s two states) and the baseline moved on.
// Without an inbound video report the poll counts as one without progress.
PageShareGuestStatsSample pageShareStatsSample(const std::vector<rtc::StatsReport>& reports,
                                               const PageShareGuestMediaDiagnostics& current,
                                               PageShareGuestStatsBaseline& baseline, int64_t nowMs,
                                               const QDateTime& now);

// The INFO line of a sample with a video report; absent values are "null".
std::string pageShareStatsLogLine(const std::string& sessionId, const PageShareGuestStatsSample& sample);

}  // namespace services
