// A device's media settings: the "media" member of its fixture entry.
//
//   "media": {"width": 320, "height": 240, "fps": 15, "bitrate": 200000,
//             "tone_hz": 440, "talk_file": "/tmp/talk.kq"}
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace camsim::media {

struct MediaSettings {
  int width = 320;
  int height = 240;
  int fps = 15;
  int bitrate = 200000;
  int toneHz = 440;        // the sound is a tone of this pitch, on for half of every second
  std::string talkFile;    // talk packets received on channel 3 are appended here (head + payload)
};

// Values out of range fall back to the defaults (sizes even, 16..1920 x 16..1080, 1..60 fps).
MediaSettings mediaSettingsOf(const nlohmann::ordered_json& deviceEntry);

}  // namespace camsim::media
