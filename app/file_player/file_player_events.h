// What the native player reports about the file in play, and the operations that
// change its playback: the record events (pictures started, replaced and released,
// progress, the end), a progress clock of our own that moves the position smoothly
// between reports (every 250 ms at the play speed), seek, speed (from the list or by
// holding the right button: 220 ms, then 36 px a step), sound and volume (0..150, one
// value for all cells). Late events of a handle that is no longer active are ignored.
// UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "engine/encodable_value.h"

namespace file_player {

class FilePlayerAppLogic;
class FilePlayerAppState;

class FilePlayerEvents {
 public:
  static constexpr std::chrono::milliseconds kProgressTick{250};
  static constexpr std::chrono::milliseconds kHoldDelay{220};
  static constexpr double kHoldStepPixels = 36;

  explicit FilePlayerEvents(FilePlayerAppLogic& logic);

  // One event of "app_record_player_eChannel": [handle, name, payload...].
  void onPlayerCommandListener(const engine::EncodableValue& event);
  static QString normalizeMessageFileValue(const QString& text);
  void syncClientPlayingState(int64_t client, bool playing);

  // The progress clock.
  void ensurePlaybackProgressTimer();
  void tickPlaybackProgress();
  void syncPlaybackProgressClock(std::optional<double> seconds = std::nullopt);
  void stopPlaybackProgressTimer(bool resetEstimate = false);
  double estimatedProgressSeconds() const { return estimate_; }
  bool progressTimerRuns() const { return progressTimer_.isActive(); }

  // MM:SS below an hour, else HH:MM:SS, of the seconds limited to 0..86400.
  static QString formatProgressText(int seconds);
  QCoro::Task<void> seekToSeconds(int seconds);

  static const std::vector<double>& getSpeedList();
  QCoro::Task<void> handleSpeedChange(int64_t texture, double speed);
  QCoro::Task<void> setReplaySpeed(double speed, std::optional<int64_t> texture = std::nullopt);
  void onRightMouseDown(double x);
  void onRightMouseMove(double x);
  void onRightMouseUpOrCancel();
  QCoro::Task<void> finishRightHoldSpeedBeforeSourceSwitch();

  QCoro::Task<void> handleAudioListen(int64_t texture, bool on);
  void syncAudioListenState(bool on);
  QCoro::Task<std::optional<bool>> handleAudioVolumeChange(int64_t texture, int volume);
  void syncAudioVolumeState(int64_t client, int volume);
  QCoro::Task<void> applySavedAudioVolumeToClient(int64_t client);
  int getAudioVolume(int64_t texture) const;

  // Timers off, the estimate reset (shutdown).
  void dispose();

 private:
  void onRecordPlayOk(int64_t client, const engine::EncodableList& event);
  void onTextureSizeChanged(const engine::EncodableList& event);
  void handlePlaybackMessage(const QString& name, int64_t client, const engine::EncodableList& event);
  void updateProgressEvent(const QString& name, int64_t client, const engine::EncodableList& event);
  void fileEnded(int64_t client, const QString& file);
  void setPositionFromMilliseconds(const engine::EncodableList& event);
  int64_t clientOfTexture(int64_t texture) const;

  FilePlayerAppLogic& logic_;
  FilePlayerAppState& state_;
  core::TimerHandle progressTimer_;
  std::optional<std::chrono::milliseconds> tickAt_;
  double estimate_ = 0;
  core::TimerHandle holdTimer_;
  std::optional<double> speedBeforeHold_;
  std::optional<double> holdStartX_;
  std::optional<double> holdBaseSpeed_;
  std::optional<double> holdLastSpeed_;
};

}  // namespace file_player
