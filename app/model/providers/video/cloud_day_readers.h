// Readers of the cloud recording answers (unified cloud, D004 and AOV "d020"): the
// answer JSON into plain records, before any model is made. The answers are outside
// input: a value of another kind than expected fails the whole answer (the caller keeps
// its list and cache as they were).
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace model::cloud_day {

using Json = nlohmann::ordered_json;  // as the HTTP client decodes answers

// The member `key` of an object, null when absent, null-valued or not an object.
const Json* member(const Json& object, const char* key);
// An integral number.
std::optional<int64_t> integerOf(const Json* value);
// The text of a text, number or bool.
std::optional<std::string> textOf(const Json* value);
// A whole decimal text.
std::optional<int64_t> integerText(const std::string& text);

// Channels the recording models hold (0 to 3).
inline constexpr size_t kChannels = 4;

struct UniteSegment {
  int64_t startMs = 0;
  int64_t endMs = 0;
  int64_t duration = 0;  // whole seconds as delivered; 0 when unreadable
  std::optional<std::string> key;
  Json data;
};

struct UniteDay {
  std::array<std::vector<UniteSegment>, kChannels> channels;  // in answer order
  size_t ignoredChannels = 0;  // entries of "data" beyond channel 3
};

// The "data" list of a unified-cloud day answer.
core::Result<UniteDay> readUniteDay(const Json& data);

struct SummaryDay {
  std::string date;  // as delivered
  int64_t count = 0;
};

// A summary list of {"date","count"} (unified and AOV); items whose count is not an
// integer or whose date is not text fail it.
core::Result<std::vector<SummaryDay>> readSummaryList(const Json& data);
// The count of a D004 summary value that does not read as an integer: the day has
// recordings (first list) but no positive count (second list).
inline constexpr int64_t kUnreadableCount = -1;
// A D004 summary object (date → count as integer or text): values absent, 0 and "0"
// are skipped; a value that does not read as an integer counts kUnreadableCount.
std::vector<SummaryDay> readD004Summary(const Json& body);

struct D004Segment {
  std::string key, type, eventMark;
  int64_t hour = 0;
  int64_t startIndex = 0, endIndex = 0;
};

struct D004Group {
  int64_t start = 0, end = 0, duration = 0;  // seconds after the local midnight
  std::vector<D004Segment> original;
  Json data;
};

core::Result<std::vector<D004Group>> readD004Day(const Json& body);

struct AovItem {
  int64_t start = 0, end = 0, duration = 0;  // seconds since the epoch
  std::optional<std::string> key;
  int64_t frameInterval = 0;
  std::optional<int64_t> videoType;
  std::string channel = "0";
  Json data;
};

core::Result<std::vector<AovItem>> readAovDay(const Json& body);

struct AovFile {
  std::string key, url;
};

// Items of an AOV address answer that carry both "key" and "url" texts.
std::vector<AovFile> readAovFiles(const Json& body);

}  // namespace model::cloud_day
