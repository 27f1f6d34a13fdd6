// The rules of the PTZ section's controls tab that do not draw: the digital-zoom channel
// of the selection, the lens labels, which lens rows show, the firmware test of the
// optical zoom slider and the slider's range.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace model {
class DeviceModel;
}

namespace pages {

class AppVideoPreviewState;

inline constexpr int kDigitalZoomMax = 10;

// What the tab derives from the live page's selection once per build.
struct PtzControlsFacts {
  bool present = false;
  bool nvr = false;
  std::optional<std::string> zoomKey;  // the own device id; an NVR's id for its channel
  int nvrChannel = 0;
  bool multiLens = false;
  int lensIndex = 0;
  bool secondaryLens = false;
  int zoomChannel = 0;
  std::optional<int64_t> zoomLevel;
};
PtzControlsFacts ptzControlsFactsOf(const AppVideoPreviewState& state);

// An NVR zooms its channel; a multi-lens camera lens 0, 1, 2 on channels 0, 2, 3; any
// other camera channel 0.
int buildPreviewZoomChannel(bool nvr, int nvrChannel, bool multiLens, int lensIndex);
// "球机" (translated) followed by the lens number from 1.
QString buildFiveDMotorLabel(int lensIndex);
// Version a.81.203.x or a.81.204.x (four parts at least).
bool is4XDeviceByFirmware(const std::optional<std::string>& version);

// The rows below the digital zoom (none of them for a secondary lens).
bool showsManualZoomRow(const model::DeviceModel& device, bool secondaryLens);
bool showsFocusRow(const model::DeviceModel& device, bool secondaryLens);
bool showsOpticalStepRow(const model::DeviceModel& device, bool secondaryLens);
bool showsOpticalSliderRow(const model::DeviceModel& device, bool secondaryLens);

// The optical zoom slider: 1..max (max 1 when absent or below 1), the value shown
// (draft, else current, else 1, within the range) and its divisions.
struct OpticalZoomRange {
  int max = 1;
  int shown = 1;
  int divisions = 1;
};
OpticalZoomRange opticalZoomRange(std::optional<int64_t> maxZoom, std::optional<int64_t> currentZoom,
                                  std::optional<int64_t> draft);

}  // namespace pages
