/*
 * Turns decoded cloud answers into plain records in two layers. Small helpers fetch a member and
 * convert it to an integer or text, giving null or nullopt for a value of another kind, so their
 * calls can be chained. The day and summary readers build on them and decide per value whether a
 * misfit fails the whole answer, falls back to a default or is skipped. A failure carries the code
 * "format" and a field name, and the records gathered so far are dropped. The functions share no
 * state, so their order does not matter.
 */
#include "model/providers/video/cloud_day_readers.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace model::cloud_day {

namespace cloud_day_readers {

template <typename T>
core::Result<T> wrong(const std::string& field) {
  return core::Result<T>::failure("format", "wrong type: " + field);
}

const Json* field(const Json& object, const char* key) { return member(object, key); }
std::optional<int64_t> integer(const Json* value) { return integerOf(value); }
std::optional<std::string> text(const Json* value) { return textOf(value); }

// A decimal text's value rounded down; 0 when unreadable or out of range.
int64_t wholeSeconds(const Json* value) {
  // Going through the text form makes 12.7 and "12.7" read alike: both become 12, while -0.5
  // becomes -1.
  const auto written = text(value);
  if (!written) return 0;
  double number = 0;
  const auto [end, error] = std::from_chars(written->data(), written->data() + written->size(), number);
  // The parse has to use up the whole text, so "12s" gives 0. The bound of 9e15 lies below 2^53,
  // where doubles still hold whole numbers exactly, and far inside the int64_t range, which keeps
  // the cast below defined.
  if (error != std::errc() || end != written->data() + written->size() || !std::isfinite(number) ||
      std::fabs(number) > 9e15)
    return 0;
  return static_cast<int64_t>(std::floor(number));
}

}  // namespace cloud_day_readers

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  // A JSON null counts as absent, so one pointer check covers both. The pointer refers into
  // `object` and is valid only while that lives unchanged.
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::optional<int64_t> integerOf(const Json* value) {
  // A number written with a fraction, even 5.0, is held as floating point and gives nullopt; so
  // does the text "5".
  if (!value || !value->is_number_integer()) return std::nullopt;
  // Unsigned values above INT64_MAX do not fit the signed result, so they are refused before the
  // conversion.
  if (value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return value->get<int64_t>();
}

std::optional<std::string> textOf(const Json* value) {
  if (!value) return std::nullopt;
  // Returned raw, since dump() would put quotes round it; for integers dump() gives the plain
  // digits.
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number_integer()) return value->dump();
  if (value->is_number()) return value->dump();
  if (value->is_boolean()) return value->get<bool>() ? "true" : "false";
  return std::nullopt;
}

std::optional<int64_t> integerText(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a leading minus but no plus sign or blank, and the end check refuses
  // leftovers: "-3" reads, while "+3", " 3" and "3.0" do not.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

using namespace cloud_day_readers;

core::Result<UniteDay> readUniteDay(const Json& data) {
  if (!data.is_array()) return wrong<UniteDay>("data");
  UniteDay day;
  // The position in the outer array is the channel number: data[2] holds the segments of channel
  // 2.
  for (size_t c = 0; c < data.size(); ++c) {
    const Json& entry = data[c];
    // Empty or non-list entries are skipped before the channel check, so ignoredChannels counts
    // only surplus entries that hold something.
    if (!entry.is_array() || entry.empty()) continue;
    if (c >= kChannels) {
      ++day.ignoredChannels;
      continue;
    }
    for (const Json& segment : entry) {
      const auto start = integer(field(segment, "startTime"));
      const auto end = integer(field(segment, "endTime"));
      // A segment that is not an object fails here too, because field() gives null for it.
      if (!start) return wrong<UniteDay>("startTime");
      if (!end) return wrong<UniteDay>("endTime");
      const Json* key = field(segment, "key");
      // An absent key is allowed and stays nullopt, but a key of another kind fails the day.
      // Duration is treated more mildly: an unreadable one becomes 0.
      if (key && !key->is_string()) return wrong<UniteDay>("key");
      day.channels[c].push_back(UniteSegment{*start, *end, wholeSeconds(field(segment, "duration")),
                                             key ? std::optional(key->get<std::string>()) : std::nullopt, segment});
    }
  }
  return core::Result<UniteDay>::success(std::move(day));
}

core::Result<std::vector<SummaryDay>> readSummaryList(const Json& data) {
  std::vector<SummaryDay> days;
  // An answer that is not a list means no days, not a failure; the strict checks start with the
  // items.
  if (!data.is_array()) return core::Result<std::vector<SummaryDay>>::success(days);
  for (const Json& item : data) {
    const auto count = integer(field(item, "count"));
    const Json* date = field(item, "date");
    if (!count) return wrong<std::vector<SummaryDay>>("count");
    if (!date || !date->is_string()) return wrong<std::vector<SummaryDay>>("date");
    days.push_back(SummaryDay{date->get<std::string>(), *count});
  }
  return core::Result<std::vector<SummaryDay>>::success(std::move(days));
}

std::vector<SummaryDay> readD004Summary(const Json& body) {
  std::vector<SummaryDay> days;
  if (!body.is_object()) return days;
  for (auto it = body.begin(); it != body.end(); ++it) {
    const Json& value = it.value();
    if (value.is_null() || (value.is_number_integer() && value.get<int64_t>() == 0) ||
        (value.is_string() && value.get<std::string>() == "0"))
      continue;
    const auto written = text(&value);
    // 4 and "4" both count 4; "x", 3.5 or a nested list give kUnreadableCount, so the date itself
    // is not lost.
    days.push_back(SummaryDay{it.key(), written ? integerText(*written).value_or(kUnreadableCount) : kUnreadableCount});
  }
  return days;
}

core::Result<std::vector<D004Group>> readD004Day(const Json& body) {
  using Groups = std::vector<D004Group>;
  Groups groups;
  // Anything but a list reads as a day without groups, whereas readAovDay fails on the same input.
  if (!body.is_array()) return core::Result<Groups>::success(groups);
  for (const Json& item : body) {
    const auto start = integer(field(item, "start"));
    const auto end = integer(field(item, "end"));
    const auto duration = integer(field(item, "duration"));
    // Both times are required and share one message; a missing duration only becomes 0.
    if (!start || !end) return wrong<Groups>("start");
    D004Group group{*start, *end, duration.value_or(0), {}, item};
    // Without an "original" list the group is kept with no segments.
    if (const Json* original = field(item, "original"); original && original->is_array()) {
      for (const Json& segment : *original) {
        if (!segment.is_object()) return wrong<Groups>("original");
        const auto startIndex = integer(field(segment, "start_index"));
        const auto endIndex = integer(field(segment, "end_index"));
        if (!startIndex || !endIndex) return wrong<Groups>("start_index");
        const Json* type = field(segment, "type");
        if (type && !type->is_string()) return wrong<Groups>("type");
        // An hour of 7 or "7" gives 7, and an unreadable one gives 0. The two indexes have no such
        // fallback, since the segment's times are computed from them.
        group.original.push_back(D004Segment{text(field(segment, "key")).value_or(""), type ? type->get<std::string>() : "",
                                             text(field(segment, "eventMark")).value_or(""),
                                             integerText(text(field(segment, "hour")).value_or("")).value_or(0),
                                             *startIndex, *endIndex});
      }
    }
    groups.push_back(std::move(group));
  }
  return core::Result<Groups>::success(std::move(groups));
}

core::Result<std::vector<AovItem>> readAovDay(const Json& body) {
  using Items = std::vector<AovItem>;
  if (!body.is_array()) return wrong<Items>("body");
  Items items;
  for (const Json& item : body) {
    const auto start = integer(field(item, "start"));
    const auto end = integer(field(item, "end"));
    if (!start || !end) return wrong<Items>("start");
    const Json* key = field(item, "key");
    if (key && !key->is_string()) return wrong<Items>("key");
    // The values follow the field order of AovItem; 0, nullopt and "0" stand until the payload and
    // channel are read below.
    AovItem aov{*start, *end, integer(field(item, "duration")).value_or(0),
                key ? std::optional(key->get<std::string>()) : std::nullopt, 0, std::nullopt, "0", item};
    if (const Json* payload = field(item, "payload"); payload && payload->is_object()) {
      aov.frameInterval = integer(field(*payload, "frameInterval")).value_or(0);
      aov.videoType = integer(field(*payload, "videoType"));
    }
    // A numeric channel 2 becomes "2"; an absent one leaves "0".
    if (const auto channel = text(field(item, "channel"))) aov.channel = *channel;
    items.push_back(std::move(aov));
  }
  return core::Result<Items>::success(std::move(items));
}

std::vector<AovFile> readAovFiles(const Json& body) {
  std::vector<AovFile> files;
  if (!body.is_array()) return files;
  for (const Json& item : body) {
    const Json* key = field(item, "key");
    const Json* url = field(item, "url");
    // Unlike in the day readers, a bad item costs only itself and the rest of the answer is used.
    if (key && url && key->is_string() && url->is_string())
      files.push_back(AovFile{key->get<std::string>(), url->get<std::string>()});
  }
  return files;
}

}  // namespace model::cloud_day
