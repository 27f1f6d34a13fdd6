// The memory card of one simulated camera (or NVR channel camera): its recordings
// from the fixture's "card" member, their names, sizes and day indexes, and the
// card-recording settings that commands change.
//
//   "card": {
//     "files": [{"start": "20261217100000", "type": 1, "frames": 30, "gop": 15, "event": 7,
//                "sound": true, "tracks": 2},
//               {"name": "bad name", "size": 10}],            // a name as it is
//     "generate": {"first_day": "20261215", "days": 2, "files_per_day": 150,
//                  "first_time": "080000", "spacing_s": 120, "types": [0, 1, 2],
//                  "frames": 30, "gop": 15, "duration_s": 2},
//     "index_bytes": {"20261217": 60000},   // the day's index padded to this size
//     "dir_page_size": 50,                  // files per reply of a day listing
//     "support_record_head": 1,
//     "record": {"record_audio": 1, "sdtotal": 30000, ...},   // get_record.cgi values
//     "format_ms": 1500,                    // formatting lasts this long
//     "format_refuse": true,                // set_formatsd.cgi answers "-1"
//     "pb_day_per_reply": 2, "pb_day_silent_end": false,      // NVR day answers
//     "series_repeat": 1          // a day listing or NVR day sent this many times over,
//                                 // never ending
//   }
//
// A file's bytes are records of the record-channel format: every frame a 32-byte head
// and one access unit of a short H.264 sequence encoded once per process (a key frame
// every 15 frames), so sizes are known without encoding each file.
#pragma once

#include <climits>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "request.h"

namespace camsim {
class Device;
}

namespace camsim::card {

inline constexpr int kRecordFps = 15;

struct CardFile {
  std::string name;
  std::optional<int64_t> start;  // device clock seconds (its fields read as UTC); none for a name that is not one
  int type = 0;
  int frames = 30;
  int gop = 15;
  int durationS = 2;
  int event = -1;
  bool sound = false;  // a G.711 A-law block after every picture
  int tracks = 1;      // 2..4: every picture on each track (stream tags 131.., channel byte = track)
  bool cut = false;    // a download of the file stops half-way and the link drops
  std::optional<int64_t> sizeOverride;  // a listing size given by the fixture

  std::string day() const { return name.substr(0, 8); }
  int64_t size() const;
};

class CardStore {
 public:
  // The store of a device, made from its fixture entry on first use.
  static std::shared_ptr<CardStore> of(const Device& device);
  explicit CardStore(const nlohmann::ordered_json& card);

  std::vector<CardFile> files() const;
  std::vector<CardFile> filesOfDay(const std::string& day) const;
  std::optional<CardFile> fileNamed(const std::string& name) const;
  std::optional<CardFile> fileStartingAt(int64_t start) const;
  std::vector<std::string> days() const;
  // The day's index bytes.
  std::vector<uint8_t> dayIndex(const std::string& day) const;

  // The get_record.cgi values, the card state included.
  ValueList recordValues() const;
  // Keeps the parameters of set_recordsch.cgi.
  void setRecordValues(const ValueList& params);
  // Empties the card; its state is "4" until the format delay has passed, then "1" with
  // all its space free. False (nothing changed) for a missing card (state "0") or a
  // card the fixture marks "format_refuse".
  bool format();
  // The card's state from now on ("0" pulled out, "1" usable, ... "5"), ending a format
  // that is under way (a card taken out in the middle of one).
  void setState(const std::string& state);

  const nlohmann::ordered_json& settings() const { return settings_; }
  // A whole-number setting, clamped to [low, high]; the fallback when absent or not one.
  int settingInt(const char* key, int fallback, int low, int high) const;

 private:
  mutable std::mutex mutex_;
  nlohmann::ordered_json settings_;
  std::vector<CardFile> files_;
  nlohmann::ordered_json record_;
  std::optional<int64_t> formattingUntilMs_;
};

// Seconds of a date and time read as UTC, and the fields back.
int64_t utcSeconds(int64_t year, int month, int day, int hour, int minute, int second);
std::string dateTimeText(int64_t seconds);
// "YYYYMMDDhhmmss" as seconds; none when it is not such a text.
std::optional<int64_t> parseDateTime(const std::string& text);

// The type code of a record type (0..21).
std::string typeCode(int type);

// The bytes of a file from frame `firstFrame` up to frame `lastFrame` (both included;
// past the file's end, to its end).
std::vector<uint8_t> fileBytes(const CardFile& file, int firstFrame = 0, int lastFrame = INT_MAX);
// The file's records one by one (pictures and their sound), each carrying
// `channel` as its channel byte: an NVR's time line interleaves its cameras' records.
std::vector<std::vector<uint8_t>> fileRecords(const CardFile& file, uint8_t channel);
// The end marker of a time-line download: a head of frame type 0xFF without payload.
std::vector<uint8_t> endMarker();

}  // namespace camsim::card
