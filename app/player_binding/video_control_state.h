// The observable control state of one video cell: what its overlay shows (sound, talk,
// recording, speed, title), the device it belongs to, and the display zoom and pan the
// user applies with the wheel and a drag. It knows nothing of the native player: the
// grid applies the zoom to the native scene item itself.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "core/rx.h"
#include "player_binding/video_resolution_layout.h"

namespace player_binding {

class VideoControlState : public QObject {
  Q_OBJECT
 public:
  static constexpr double kMinScale = 1.0;
  static constexpr double kMaxScale = 6.0;
  static constexpr double kZoomedAbove = 1.001;
  static constexpr double kScaleStep = 0.001;
  static constexpr std::chrono::milliseconds kHoverEndDelay{200};

  VideoControlState();

  core::Rx<bool> isHovering{false};
  core::Rx<bool> isPlaying{false};
  core::Rx<bool> isListening{false};
  core::Rx<bool> isListeningEnable{true};
  core::Rx<int> audioVolume{100};
  QPointer<QObject> audioVolumeOverlayEntry;
  core::TimerHandle audioVolumeCloseTimer;
  core::Rx<int> audioInputVolume{100};
  QPointer<QObject> audioInputVolumeOverlayEntry;
  core::TimerHandle audioInputVolumeCloseTimer;
  core::Rx<std::optional<bool>> isTalking{std::nullopt};
  core::Rx<bool> isDeviceTalkOnly{false};
  core::Rx<QString> deviceTalkWarningMessage{QString()};
  core::Rx<bool> isOpeningTalk{false};
  core::Rx<bool> isRecording{false};
  core::Rx<std::optional<double>> playSpeed{std::nullopt};
  core::Rx<bool> isSpeedScrubbing{false};
  core::Rx<std::optional<double>> tempSpeed{std::nullopt};
  const uint64_t speedScrubBarKey;
  core::Rx<int> scrubIndex{0};
  std::vector<double> scrubOptions;
  std::optional<double> scrubBaseSpeed;
  core::Rx<QString> showedTitle{QString()};
  core::Rx<int> channel{-1};
  bool isNvr = false;
  core::Rx<QString> did{QString()};
  core::TimerHandle recordLiveTimer;
  core::Rx<QString> cid{QString()};
  core::Rx<VideoResolutionLayout> resolution{VideoResolutionLayout::general};
  core::Rx<int> recordingTime{0};
  core::Rx<double> displayScale{1.0};
  core::Rx<QPointF> displayOffset{QPointF(0, 0)};
  core::Rx<bool> isDisplayPanning{false};

  bool isDisplayZoomed() const { return displayScale.value() > kZoomedAbove; }
  bool shouldShowControls() const;

  void setHovering(bool hovering);

  void startDisplayPan(QPointF globalPosition);
  bool updateDisplayPan(QPointF globalPosition, QSizeF cellSize);
  void endDisplayPan();
  bool applyDisplayWheelZoom(QPointF focalPoint, QSizeF cellSize, double factor);
  bool resetDisplayTransform();

  // Starts a scrub over `options` from the speed in force (see the grid's scrub bar).
  void startSpeedScrubbing(std::vector<double> options);
  // Ends a scrub; the speed put back in force, or none when no scrub was running.
  std::optional<double> finishSpeedScrubbing(std::optional<double> restoreSpeed = std::nullopt);

  static QPointF clampDisplayOffset(QPointF offset, QSizeF cellSize, double scale);

 private:
  std::optional<QPointF> displayPanLastGlobalPosition_;
  core::TimerHandle hoverDebounceTimer_;
};

}  // namespace player_binding
