// The five preset slots of a pan-tilt camera: the device's preset mask (bit 15 - n for
// slot n) and its list of "1"/"0" texts, the local picture files of the slots, the
// slot a cloud picture key names, the commands an NVR channel takes for presets and
// cruises, and whether a firmware offers the watch position.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pages {

inline constexpr int kPresetSlots = 5;
// `uploadingPresetIndex` when no slot is being added.
inline constexpr int kNoUploadingPreset = 99;

// The NVR's "ipc_ptz" commands.
struct NvrPtzCommand {
  static constexpr int64_t cruise = 7;  // param: 1 horizontal, 2 vertical, 3 presets; 0 stops
  static constexpr int64_t storePreset = 9;
  static constexpr int64_t toPreset = 10;
  static constexpr int64_t deletePreset = 11;
  static constexpr int64_t watchPosition = 12;
  static constexpr int64_t calibrate = 13;
};

// Five "1"/"0" entries from the preset mask (bits 15 to 11); five "0" without a mask.
std::vector<std::string> presetPositionsFromValue(std::optional<int64_t> value);
// The mask of a position list: the entries joined, padded with "0" on the right to 16
// digits, read as binary. Entries other than "1" count as 0.
int64_t presetValueFromPositions(const std::vector<std::string>& positions);

// A storage id usable as one folder name (not empty, no separator, not "." or "..").
bool isPresetStorageId(const std::string& storageId);
// <documents root>/<storage id>/preset/<n>.jpg; none for an id that is no folder name
// or a slot outside 0..4.
std::optional<QString> presetPicturePath(const QString& documentsRoot, const std::string& storageId, int slot);
// The thumbnail beside a picture.
QString presetThumbnailPath(const QString& picturePath);
// The cloud picture "Preset_<id>_<n>.jpg" of slot n (numbered n + 1 there).
std::string presetCloudName(const std::string& storageId, int slot);

// The 1-based preset a cloud key names: the integer after its last "_"; a last part
// that is not an integer counts as 1. None for a number below 1 (it fits no slot).
std::optional<int> cloudPresetNumber(const std::string& key);

// True for bytes that start as a JPEG and decode as one.
bool isJpegPicture(const QByteArray& bytes);

// The watch position is offered for firmware whose second part is one of a fixed set
// (a version of fewer than four parts counts as all zero), or with `support_ptz_guard` >= 1.
bool offersWatchPosition(const std::optional<std::string>& firmware, std::optional<int64_t> ptzGuard);

}  // namespace pages
