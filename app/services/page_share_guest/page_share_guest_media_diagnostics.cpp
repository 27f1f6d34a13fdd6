/*
 * Turns one poll of WebRTC statistics into a health record, and a sample into a log line. Values
 * arrive as integers, doubles or text, so the readers bring them to one type and give none for
 * what they can't convert. The sampling function picks the inbound video and audio reports, works
 * out rates against the caller's baseline and then moves that baseline on, so a baseline belongs
 * to one run of polls, passed in time order.
 */
#include "services/page_share_guest/page_share_guest_media_diagnostics.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace services {

namespace {

const rtc::StatsValue* valueOf(const rtc::StatsReport& report, const char* key) {
  const auto it = report.values.find(key);
  return it == report.values.end() ? nullptr : &it->second;
}

// None both for a missing key and for a value that isn't text; a caller that must tell them apart
// asks `valueOf` too.
std::optional<std::string> textOf(const rtc::StatsReport& report, const char* key) {
  const rtc::StatsValue* value = valueOf(report, key);
  if (value == nullptr) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(value)) return *text;
  return std::nullopt;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string intText(const std::optional<int64_t>& value) { return value ? std::to_string(*value) : "null"; }

std::string fixedText(const std::optional<double>& value, int decimals) {
  if (!value) return "null";
  char buffer[64];
  // `snprintf` cuts a longer number to the buffer instead of overrunning it; 12.5 with 2 decimals
  // gives "12.50".
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, *value);
  return buffer;
}

}  // namespace

std::optional<int64_t> readStatsInt(const rtc::StatsValue* value) {
  if (value == nullptr) return std::nullopt;
  if (const auto* n = std::get_if<int64_t>(value)) return *n;
  if (const auto* d = std::get_if<double>(value)) {
    // The largest int64 is about 9.22e18, and casting a NaN or a double beyond that is undefined
    // behaviour, so the check comes first. After it 12.9 gives 12 and -12.9 gives -12.
    if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(*d);
  }
  if (const auto* text = std::get_if<std::string>(value)) {
    const std::string t = trimmed(*text);
    int64_t parsed = 0;
    const char* begin = t.data();
    // `from_chars` takes a minus but no plus, so a leading plus is stepped over; a plus alone
    // leaves nothing to parse and gives none.
    if (!t.empty() && t[0] == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, t.data() + t.size(), parsed);
    // The whole trimmed text has to be used up: " 42 " gives 42, while "42.5" stops at the point
    // and gives none.
    if (error != std::errc() || end != t.data() + t.size() || begin == t.data() + t.size()) return std::nullopt;
    return parsed;
  }
  return std::nullopt;
}

std::optional<double> readStatsDouble(const rtc::StatsValue* value) {
  if (value == nullptr) return std::nullopt;
  if (const auto* n = std::get_if<int64_t>(value)) return static_cast<double>(*n);
  if (const auto* d = std::get_if<double>(value)) return *d;
  if (const auto* text = std::get_if<std::string>(value)) {
    const std::string t = trimmed(*text);
    double parsed = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), parsed);
    if (t.empty() || error != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return parsed;
  }
  return std::nullopt;
}

PageShareGuestStatsSample pageShareStatsSample(const std::vector<rtc::StatsReport>& reports,
                                               const PageShareGuestMediaDiagnostics& current,
                                               PageShareGuestStatsBaseline& baseline, int64_t nowMs,
                                               const QDateTime& now) {
  const rtc::StatsReport* audio = nullptr;
  const rtc::StatsReport* video = nullptr;
  for (const rtc::StatsReport& report : reports) {
    if (report.type != "inbound-rtp") continue;
    std::optional<std::string> kind = textOf(report, "kind");
    // "mediaType" is asked only when "kind" is missing, not when "kind" is there with a value
    // other than text.
    if (!kind && valueOf(report, "kind") == nullptr) kind = textOf(report, "mediaType");
    if (kind == "audio") {
      audio = &report;
    } else if (kind == "video") {
      video = &report;
    } else if (!kind && video == nullptr) {
      // A report without a readable kind stands in for video until one marked "video" turns up and
      // replaces it; among several marked "video" the last one wins.
      video = &report;
    }
  }
  PageShareGuestStatsSample sample;
  sample.record.connectionState = current.connectionState;
  sample.record.iceState = current.iceState;
  sample.record.sampleTime = now;
  if (video == nullptr) {
    // The baseline's time and counters stay as they were, so the next rates span the gap: video
    // found at 1000 ms, absent at 2000 and found at 3000 gives an elapsed time of 2000.
    ++baseline.noProgressSamples;
    sample.record.mediaStalled = baseline.noProgressSamples >= kPageShareGuestStallPolls;
    sample.record.error = kPageShareGuestNoVideoStats;
    return sample;
  }
  sample.videoFound = true;
  const std::optional<int64_t> bytes = readStatsInt(valueOf(*video, "bytesReceived"));
  const std::optional<int64_t> frames = readStatsInt(valueOf(*video, "framesDecoded"));
  PageShareGuestMediaDiagnostics& record = sample.record;
  if (baseline.timestampMs) {
    const int64_t elapsed = nowMs - *baseline.timestampMs;
    // Guards the division: two polls in the same millisecond, or a clock set back, leave both
    // rates empty.
    if (elapsed >= 1) {
      if (bytes && baseline.bytesReceived) {
        // Bits per millisecond equal kilobits per second: 125000 more bytes in 1000 ms is 1000
        // kbps.
        record.bitrateKbps = static_cast<double>(*bytes - *baseline.bytesReceived) * 8.0 / static_cast<double>(elapsed);
      }
      if (frames && baseline.framesDecoded) {
        record.decodeFps =
            static_cast<double>(*frames - *baseline.framesDecoded) * 1000.0 / static_cast<double>(elapsed);
      }
    }
  }
  // Has to be worked out before the baseline is overwritten below. Any difference counts, also
  // from absent to present; with no difference the count goes 1, 2, 3, and at 3 the record is
  // marked stalled.
  const bool progress = bytes != baseline.bytesReceived || frames != baseline.framesDecoded;
  baseline.noProgressSamples = progress ? 0 : baseline.noProgressSamples + 1;
  baseline.timestampMs = nowMs;
  baseline.bytesReceived = bytes;
  baseline.framesDecoded = frames;
  record.packetsReceived = readStatsInt(valueOf(*video, "packetsReceived"));
  record.packetsLost = readStatsInt(valueOf(*video, "packetsLost"));
  record.bytesReceived = bytes;
  record.framesReceived = readStatsInt(valueOf(*video, "framesReceived"));
  record.framesDecoded = frames;
  record.framesDropped = readStatsInt(valueOf(*video, "framesDropped"));
  record.keyFramesDecoded = readStatsInt(valueOf(*video, "keyFramesDecoded"));
  // WebRTC gives jitter in seconds: 0.012 becomes 12 ms.
  if (const auto jitter = readStatsDouble(valueOf(*video, "jitter"))) record.jitterMs = *jitter * 1000.0;
  record.mediaStalled = baseline.noProgressSamples >= kPageShareGuestStallPolls;
  record.statsAvailable = true;
  if (audio != nullptr) {
    sample.audioPacketsReceived = readStatsInt(valueOf(*audio, "packetsReceived"));
    sample.audioBytesReceived = readStatsInt(valueOf(*audio, "bytesReceived"));
  }
  return sample;
}

// The audio counters come from the sample because the record has no field for them. Jitter is
// written with 2 decimals and the rates with 1, so 1000 kbps reads "1000.0".
std::string pageShareStatsLogLine(const std::string& sessionId, const PageShareGuestStatsSample& sample) {
  const PageShareGuestMediaDiagnostics& r = sample.record;
  return "游客分页分享接收端媒体诊断 session=" + sessionId + " packetsReceived=" + intText(r.packetsReceived) +
         " packetsLost=" + intText(r.packetsLost) + " jitterMs=" + fixedText(r.jitterMs, 2) +
         " bytesReceived=" + intText(r.bytesReceived) + " framesReceived=" + intText(r.framesReceived) +
         " framesDecoded=" + intText(r.framesDecoded) + " framesDropped=" + intText(r.framesDropped) +
         " keyFramesDecoded=" + intText(r.keyFramesDecoded) +
         " audioPacketsReceived=" + intText(sample.audioPacketsReceived) +
         " audioBytesReceived=" + intText(sample.audioBytesReceived) + " bitrateKbps=" + fixedText(r.bitrateKbps, 1) +
         " decodeFps=" + fixedText(r.decodeFps, 1) + " stalled=" + (r.mediaStalled ? "true" : "false");
}

}  // namespace services
