// The smaller operations of live cells: local recording of a device or an NVR channel
// with the per-cell recording time, the snapshot button, cell titles and digital zoom.
// Owned by the page's controller; UI thread only. Every operation that awaits holds a
// guard of this part.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

class AppVideoPreviewState;
class LiveDeviceDirectory;
class LocalPlaybackRefresh;

struct LiveRecordingNeeds {
  AppVideoPreviewState& state;
  player_binding::AppPlayerDesktop& player;
  LiveDeviceDirectory& devices;
  // Told about a finished recording, so that local playback lists it.
  LocalPlaybackRefresh& localPlayback;
};

class LiveRecordingLogic final : public QObject {
  Q_OBJECT

 public:
  explicit LiveRecordingLogic(LiveRecordingNeeds needs);

  // Local recording of a device, or of an NVR channel (channels 0 to 31); true when the
  // player switched it. Runs the per-cell recording time.
  QCoro::Task<bool> switchLiveRecord(std::string deviceId, bool on, std::optional<int> channel = std::nullopt);
  // The snapshot button of a cell (not awaited).
  void snapshoot(int64_t textureId);
  std::optional<QString> getDevNameBytxtId(int64_t textureId) const;
  // `deviceId` may name an NVR channel ("<nvr>_<n>"), whose number replaces `channel`.
  QCoro::Task<void> digitalZoom(std::string deviceId, int level, int channel);

  AppVideoPreviewState& state() const { return state_; }

 private:
  player_binding::AppPlayerDesktop& player() const { return player_; }
  void _applyRecordTimers(const std::string& deviceId, bool on, std::optional<int> channel);

  AppVideoPreviewState& state_;
  player_binding::AppPlayerDesktop& player_;
  LiveDeviceDirectory& devices_;
  LocalPlaybackRefresh& localPlayback_;
};

}  // namespace pages
