// The rules of the PTZ section's preset tab that do not draw: which cruise buttons a
// device shows and when each is lit, what a preset tile shows (content, frame, badges),
// and the highlight that follows the device's reported cruise position.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace model {
class DeviceModel;
}

namespace pages {

class AppVideoPreviewState;

enum class PresetCruiseButton { vertical, horizontal, presetCruise, calibration };

// The cruise row in order. Without a device: the preset cruise and calibration only.
std::vector<PresetCruiseButton> presetCruiseButtonsOf(const model::DeviceModel* device, bool enableLowPowerCruise);
// The button is drawn lit (primary face, white icon).
bool presetCruiseButtonActive(const AppVideoPreviewState& state, PresetCruiseButton button);

enum class PresetTileContent { picture, loading, plus, placeholder };
enum class PresetTileFrame { empty, pickable, plain };

// What the tile of one slot shows.
struct PresetTileLook {
  bool hasPreset = false;
  QString picturePath;  // the preset's picture (a file, or the placeholder asset)
  PresetTileContent content = PresetTileContent::plus;
  PresetTileFrame frame = PresetTileFrame::empty;
  bool highlighted = false;
  bool deleteBadge = false;
  bool numberBadge = false;
  bool watchBadge = false;
  bool pickMark = false;
};
PresetTileLook presetTileLookOf(const AppVideoPreviewState& state, int slot);

// Before the grid draws: a reported position moves the highlight there; -1 clears it
// unless the user chose a preset within the last seconds; none changes nothing.
void followPresetCruisePosition(AppVideoPreviewState& state, std::optional<int64_t> currentCruisePosition);

}  // namespace pages
