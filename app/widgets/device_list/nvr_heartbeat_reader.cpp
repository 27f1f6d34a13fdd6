/*
 * Reads an NVR heartbeat text into typed values without trusting its shape. readHeartbeat parses
 * the text within a depth limit, takes the NVR's own values through readNvrBeat, then walks the
 * channels; numbers go through readInt, which yields no value for anything it can't represent.
 */
#include "widgets/device_list/nvr_heartbeat_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/json_util.h"

namespace widgets::nvr_heartbeat {
namespace {

// Heartbeats are three levels deep; anything deeper is no heartbeat.
constexpr int kMaxDepth = 8;

// A missing key becomes a JSON null, which the readers treat as no value, so absent and null
// members end alike.
nlohmann::json member(const nlohmann::json& map, const char* key) {
  const auto found = map.find(key);
  return found == map.end() ? nlohmann::json() : *found;
}

}  // namespace

std::optional<int64_t> readInt(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    // Without this check a value above the int64_t maximum would wrap to a negative number.
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return value.get<int64_t>();
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars does not accept a leading plus, so it is skipped here. The whole text must be
    // used up: "+5" gives 5, "5 " gives none.
    if (begin != end && *begin == '+') ++begin;
    int64_t parsed = 0;
    const auto [at, error] = std::from_chars(begin, end, parsed, 10);
    if (error == std::errc() && at == end && begin != end) return parsed;
  }
  return std::nullopt;
}

ChannelNetwork readChannelNetwork(const nlohmann::json& channel) {
  if (!channel.is_object()) return {};
  return {readInt(member(channel, "nettype")), readInt(member(channel, "signal"))};
}

NvrBeat readNvrBeat(const nlohmann::json& heart) {
  NvrBeat beat;
  if (!heart.is_object()) return beat;
  beat.signal = readInt(member(heart, "signal"));
  beat.netType = readInt(member(heart, "nettype"));
  const auto name = member(heart, "wifiname");
  // A name sent as another type is kept as its JSON text, so 123 becomes "123"; the replace
  // handler keeps invalid UTF-8 from throwing.
  if (name.is_string())
    beat.wifiName = name.get<std::string>();
  else if (!name.is_null())
    beat.wifiName = name.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  beat.timezone = readInt(member(heart, "timezone"));
  return beat;
}

std::optional<Heartbeat> readHeartbeat(std::string_view text, size_t channelCount) {
  const auto parsed = core::json::parseBounded(text, kMaxDepth);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto chninfo = parsed->find("chninfo");
  // A chninfo of the wrong type rejects the whole heartbeat, while a missing or empty one still
  // returns the NVR's values with hasChannels left unset.
  if (chninfo != parsed->end() && !chninfo->is_object()) return std::nullopt;
  Heartbeat beat;
  beat.nvr = readNvrBeat(*parsed);
  if (chninfo == parsed->end() || chninfo->empty()) return beat;
  beat.hasChannels = true;
  // Only expected indexes are looked up: with a count of 4 the keys "0" to "3" are read and a "7"
  // is ignored.
  for (size_t i = 0; i < channelCount; ++i) {
    const auto channel = chninfo->find(std::to_string(i));
    if (channel == chninfo->end() || !channel->is_object()) continue;
    beat.channels[i] = {readInt(member(*channel, "addstate")), readChannelNetwork(*channel)};
  }
  return beat;
}

}  // namespace widgets::nvr_heartbeat
