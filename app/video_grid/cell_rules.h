// The rules of a grid cell that do not depend on widgets: sizes per layout, which
// overlay layers a cell shows, the speed lists and labels, the recording time, the
// gesture tooltip and the title colour.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "player_binding/player_modes.h"
#include "player_binding/video_control_state.h"
#include "player_binding/video_resolution_layout.h"

namespace video_grid {

using player_binding::LayoutMode;
using player_binding::VideoControlState;
using player_binding::VideoResolutionLayout;

// Font size F, placeholder picture size I and control size B of a layout's cells.
struct CellSizes {
  int font;
  int picture;
  int control;
};
CellSizes cellSizesOf(LayoutMode layout);
// Layouts from grid7x7 on draw titles and the control bar without a background band.
bool hasOverlayBands(LayoutMode layout);

// What a cell shows above its video, bottom to top.
struct CellLayers {
  bool title = false;
  bool fullScreenButton = false;
  bool number = false;
  bool recording = false;
  bool controlBar = false;
  bool resetZoomButton = false;
  bool scrubBar = false;
  bool countdown = false;
  bool previewEnded = false;
  bool operator==(const CellLayers&) const = default;
};

struct CellFacts {
  int64_t textureId = 0;
  bool hovered = false;
  bool showTitle = false;  // titles on every cell
  bool showNumber = true;
  bool hasTitleText = false;
  bool hasFullScreen = false;
  std::optional<int> previewSecondsLeft;
};

bool isScrubbing(const VideoControlState& state);
CellLayers layersOf(const CellFacts& facts, const VideoControlState& state);

// The buttons of the control bar, in their order.
enum class ControlButton { playPause, sound, talk, record, resolution, speed, snapshot };
struct BarFacts {
  bool showRecordBtn = true;
  bool hasResolution = false;
  bool hasSnapshot = false;
};
std::vector<ControlButton> barButtonsOf(const BarFacts& facts, const VideoControlState& state);

// Translation keys.
const char* soundTooltipKey(const VideoControlState& state);
QString talkTooltip(const VideoControlState& state);  // translated
const char* gestureTooltipKey(LayoutMode layout, bool live, bool playing);
const char* resolutionLabelKey(VideoResolutionLayout resolution);
std::vector<VideoResolutionLayout> defaultResolutionOptions();

// Whether pressing talk asks to start (false: to stop).
bool talkStartWanted(const VideoControlState& state);

std::vector<double> defaultSpeedOptions();
// The speeds below 1.0 descending, 1.0, the speeds above ascending; duplicates dropped.
std::vector<double> centredSpeedOptions(const std::vector<double>& speeds);
// The option under x on a bar `width` wide with `count` options.
int scrubIndexAt(double x, double width, int count);
QString scrubLabel(double speed);      // "1.0x", "2x", "0.25x", "1.50x"
QString speedMenuLabel(double speed);  // "0.5x", "1.0x", "2.0x"
QString recordingTimeText(int seconds);  // "01:02:05", "100:00:00"
QColor titleColorFor(const QColor& accent);
// The volume popup's top-left in the overlay (width W, height 178).
struct PopupPlace {
  double left;
  double top;
};
PopupPlace volumePopupPlace(double buttonLeft, double buttonTop, double buttonWidth, double buttonHeight,
                            double overlayWidth, double overlayHeight, double popupWidth);
int volumePopupWidth(int controlSize);
// Talk warning badge diameter for a control size.
double talkBadgeDiameter(int controlSize);

}  // namespace video_grid
