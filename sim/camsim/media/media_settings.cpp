/*
 * Reads a device entry's JSON into a struct that starts out holding the defaults, so that a
 * missing, mistyped or out-of-range member costs only that one setting.
 */
#include "media_settings.h"

#include "sim/common/json_checks.h"

#include <nlohmann/json.hpp>

namespace camsim::media {

namespace {

int intIn(const nlohmann::ordered_json& object, const char* key, int low, int high, int fallback) {
  const auto it = object.find(key);
  if (it == object.end()) return fallback;
  return static_cast<int>(sim::integerIn(*it, low, high).value_or(fallback));
}

}  // namespace

MediaSettings mediaSettingsOf(const nlohmann::ordered_json& deviceEntry) {
  MediaSettings settings;
  if (!deviceEntry.is_object()) return settings;
  const auto it = deviceEntry.find("media");
  if (it == deviceEntry.end() || !it->is_object()) return settings;
  const auto& media = *it;
  // The value passed as fallback is still the default at this point. Clearing the lowest bit makes
  // the size even: 321 becomes 320. The lower bound 16 is even itself, so the result never drops
  // below it.
  settings.width = intIn(media, "width", 16, 1920, settings.width) & ~1;
  settings.height = intIn(media, "height", 16, 1080, settings.height) & ~1;
  settings.fps = intIn(media, "fps", 1, 60, settings.fps);
  settings.bitrate = intIn(media, "bitrate", 10000, 20000000, settings.bitrate);
  settings.toneHz = intIn(media, "tone_hz", 50, 3500, settings.toneHz);
  if (const auto talk = media.find("talk_file"); talk != media.end() && talk->is_string()) {
    settings.talkFile = talk->get<std::string>();
  }
  return settings;
}

}  // namespace camsim::media
