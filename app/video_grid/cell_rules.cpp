/*
 * Turns the state of a cell and a few facts about it into plain values: sizes, visible layers,
 * button order, labels and popup positions. The functions keep no state of their own and only read
 * what they are given, so the same input gives the same result. Scrubbing is decided in one place
 * and then hides most of the other layers. The functions whose names end in Key return
 * untranslated keys for the caller to translate, while talkTooltip returns finished text.
 */
#include "video_grid/cell_rules.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "translations/tr.h"

namespace video_grid {

CellSizes cellSizesOf(LayoutMode layout) {
  switch (layout) {
    case LayoutMode::grid3x3:
      return {12, 40, 20};
    case LayoutMode::grid4x4:
    case LayoutMode::grid5x5:
      return {10, 30, 18};
    case LayoutMode::grid6x6:
    case LayoutMode::grid7x7:
    case LayoutMode::grid8x8:
      return {8, 20, 14};
    default:
      return {12, 40, 22};
  }
}

bool hasOverlayBands(LayoutMode layout) { return player_binding::indexOf(layout) < 10; }

// All three are needed: without a chosen speed or any options the bar would have nothing to show,
// and the normal layers stay.
bool isScrubbing(const VideoControlState& state) {
  return state.isSpeedScrubbing.value() && state.tempSpeed.value().has_value() && !state.scrubOptions.empty();
}

CellLayers layersOf(const CellFacts& facts, const VideoControlState& state) {
  const bool scrubbing = isScrubbing(state);
  const bool hovered = facts.hovered;
  const bool hasVideo = facts.textureId > 0;
  CellLayers layers;
  // The title tests the size of the id without its sign, while the video layers need a positive
  // id. An id of -2000 can thus have a title but no control bar.
  layers.title = !scrubbing && (facts.showTitle || hovered) && std::llabs(facts.textureId) > 1000 && facts.hasTitleText;
  layers.fullScreenButton = facts.hasFullScreen && !scrubbing && hovered && hasVideo;
  layers.number = !scrubbing && facts.showNumber;
  layers.recording = state.isRecording.value() && hasVideo;
  layers.controlBar = !scrubbing && (state.shouldShowControls() || hovered) && hasVideo;
  layers.resetZoomButton = !scrubbing && hovered && state.isDisplayZoomed() && hasVideo;
  layers.scrubBar = scrubbing;
  // With 9 to 1 seconds left the countdown shows, at 0 the end notice. No value, 10 or more, or a
  // negative number shows neither.
  layers.countdown = facts.previewSecondsLeft && *facts.previewSecondsLeft >= 1 && *facts.previewSecondsLeft <= 9;
  layers.previewEnded = facts.previewSecondsLeft && *facts.previewSecondsLeft == 0;
  return layers;
}

std::vector<ControlButton> barButtonsOf(const BarFacts& facts, const VideoControlState& state) {
  std::vector<ControlButton> buttons{ControlButton::playPause, ControlButton::sound};
  // An isTalking that holds false still adds the button; only an empty one leaves it out.
  if (state.isTalking.value().has_value()) buttons.push_back(ControlButton::talk);
  if (facts.showRecordBtn) buttons.push_back(ControlButton::record);
  if (facts.hasResolution) buttons.push_back(ControlButton::resolution);
  if (state.playSpeed.value().has_value()) buttons.push_back(ControlButton::speed);
  if (facts.hasSnapshot) buttons.push_back(ControlButton::snapshot);
  return buttons;
}

const char* soundTooltipKey(const VideoControlState& state) {
  return state.isTalking.value().has_value() ? shell::trNoop("监听") : shell::trNoop("声音");
}

QString talkTooltip(const VideoControlState& state) {
  // The device's own message is shown as it is, without translation; an empty one falls back to
  // the general text.
  if (state.isDeviceTalkOnly.value() && !state.deviceTalkWarningMessage.value().isEmpty()) {
    return state.deviceTalkWarningMessage.value();
  }
  return shell::trKey("语音对讲");
}

bool talkStartWanted(const VideoControlState& state) {
  // An empty isTalking is not equal to true, so it counts as not talking.
  return !(state.isTalking.value() == true || state.isDeviceTalkOnly.value());
}

const char* gestureTooltipKey(LayoutMode layout, bool live, bool playing) {
  // The speed hint appears only for a recording that is playing; for live video the playing flag
  // makes no difference.
  if (layout == LayoutMode::single) return !live && playing ? shell::trNoop("右键倍速") : shell::trNoop("全屏");
  return live || !playing ? shell::trNoop("长按拖动") : shell::trNoop("长按左键拖动/右键倍速");
}

const char* resolutionLabelKey(VideoResolutionLayout resolution) {
  switch (resolution) {
    case VideoResolutionLayout::high:
      return shell::trNoop("高清");
    case VideoResolutionLayout::unknown:
      return shell::trNoop("未知");
    case VideoResolutionLayout::low:
      return shell::trNoop("流畅");
    case VideoResolutionLayout::superHD:
      return shell::trNoop("超清");
    case VideoResolutionLayout::automatic:
      return shell::trNoop("自动");
    // These two share the label after the switch. Leaving out a default lets compilers warn about
    // an enumerator that is not handled.
    case VideoResolutionLayout::none:
    case VideoResolutionLayout::general:
      break;
  }
  return shell::trNoop("标清");
}

std::vector<VideoResolutionLayout> defaultResolutionOptions() {
  return {VideoResolutionLayout::superHD, VideoResolutionLayout::high, VideoResolutionLayout::general,
          VideoResolutionLayout::low, VideoResolutionLayout::automatic};
}

std::vector<double> defaultSpeedOptions() { return {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 4.0}; }

// The set sorts and drops duplicates, and 1.0 is always added, so the result is never empty. {2,
// 0.5, 0.25} becomes {0.5, 0.25, 1, 2}.
std::vector<double> centredSpeedOptions(const std::vector<double>& speeds) {
  std::set<double> unique(speeds.begin(), speeds.end());
  unique.insert(1.0);
  std::vector<double> options;
  for (auto it = unique.rbegin(); it != unique.rend(); ++it) {
    if (*it < 1.0) options.push_back(*it);
  }
  for (double speed : unique) {
    if (speed >= 1.0) options.push_back(speed);
  }
  return options;
}

int scrubIndexAt(double x, double width, int count) {
  // Written as a negation so that a NaN width also gives 0.
  if (!(width > 1) || count <= 1) return 0;
  // With width 200 and 8 options a slot is 25 wide: x 95 gives 3, x 200 gives 8 and is clamped to
  // 7, x -5 gives -1 and is clamped to 0.
  const int index = static_cast<int>(std::floor(x / (width / count)));
  return std::clamp(index, 0, count - 1);
}

QString scrubLabel(double speed) {
  if (speed == 1.0) return QStringLiteral("1.0x");
  if (speed == std::floor(speed)) return QString::number(static_cast<long long>(speed)) + QLatin1Char('x');
  return QString::number(speed, 'f', 2) + QLatin1Char('x');
}

QString speedMenuLabel(double speed) {
  QString text = QString::number(speed, 'g', 15);
  // The 'g' format drops trailing zeros, so 4.0 arrives as "4" and gets its decimal back.
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text + QLatin1Char('x');
}

QString recordingTimeText(int seconds) {
  const int total = std::max(0, seconds);
  auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  // Hours are not wrapped and two digits are a minimum: 360000 seconds give "100:00:00". Negative
  // input gives "00:00:00".
  return two(total / 3600) + QLatin1Char(':') + two(total / 60 % 60) + QLatin1Char(':') + two(total % 60);
}

QColor titleColorFor(const QColor& accent) {
  // Undoes the sRGB gamma, since the luminance weights apply to linear light. Yellow reaches about
  // 0.93 and is kept; pure blue gives 0.07 and becomes white.
  auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const double luminance =
      0.2126 * linear(accent.redF()) + 0.7152 * linear(accent.greenF()) + 0.0722 * linear(accent.blueF());
  return luminance > 0.6 ? accent : QColor(Qt::white);
}

// The sizes from cellSizesOf end at 22, which makes 42, so for them the minimum of 44 applies.
int volumePopupWidth(int controlSize) { return std::max(controlSize + 20, 44); }

PopupPlace volumePopupPlace(double buttonLeft, double buttonTop, double buttonWidth, double buttonHeight,
                            double overlayWidth, double overlayHeight, double popupWidth) {
  // Has to agree with VolumePopup::kHeight, which sets the real height.
  constexpr double kHeight = 178;
  // Centres the popup on the button, 8 from either edge. The inner maximum keeps the left margin
  // when the overlay is narrower than the popup.
  const double left =
      std::min(std::max(buttonLeft + (buttonWidth - popupWidth) / 2, 8.0), std::max(overlayWidth - popupWidth - 8, 8.0));
  const double above = buttonTop - 8;
  const double below = overlayHeight - (buttonTop + buttonHeight) - 8;
  // Above is preferred if the popup fits there or has more room than below. A button at 300 gives
  // top 122; one at 50, 40 high in an overlay of 600, gives 90.
  const double top = (above >= kHeight || above > below)
                         ? std::max(buttonTop - kHeight, 8.0)
                         : std::min(buttonTop + buttonHeight, std::max(overlayHeight - kHeight - 8, 8.0));
  return {left, top};
}

double talkBadgeDiameter(int controlSize) { return std::clamp(controlSize * 0.48, 8.0, 12.0); }

}  // namespace video_grid
