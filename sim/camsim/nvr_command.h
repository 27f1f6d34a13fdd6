// Reading the text of an NVR JSON command as it arrives from a client: the depth is
// checked before the text is parsed, the channel envelope is taken apart, and the
// text to log has its secrets masked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace camsim {

struct NvrCommand {
  enum class Kind {
    NotAnObject,  // not JSON, not an object, an empty object, or nested too deep
    Envelope,     // {"ipc_trans":{"chn":N,"data":"<cgi text>"}} with a usable channel
    BadEnvelope,  // "ipc_trans" without an integer channel in range and a data text
    Command,      // any other object: the NVR's own command, named by its first member
  };
  Kind kind = Kind::NotAnObject;
  std::string logText;            // what the command log shows (secrets masked)
  nlohmann::ordered_json json;    // the parsed object (Envelope, BadEnvelope, Command)
  std::string name;               // Command: "nvr:" + the first member's name
  int channel = -1;               // Envelope: 0 .. kMaxNvrChannel
  std::string data;               // Envelope: the CGI text for the channel camera
};

// The highest channel number an envelope may address.
inline constexpr int kMaxNvrChannel = 255;

NvrCommand readNvrCommand(std::string_view text);

}  // namespace camsim
