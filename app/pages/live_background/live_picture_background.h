// The camera's live picture behind an area editor. It never opens a stream of its own:
// it finds a live texture the live page already shows for the device (the video sync
// service's maps), asks the player for a scene texture of its own that shows it, and
// releases only that scene texture when the switch goes off, the device goes off line
// or the editor closes. When the live page does not play the device it asks, creates
// the live page controller when none is registered, starts live play there and waits
// for the picture; that live play goes on after the editor closes.
//
// Scene requests are numbered: only the newest request's answer is kept, and a texture
// that arrives for an overtaken request, or after the editor closed, is released at once.
#pragma once

#include <QObject>
#include <QCoroTask>
#include <functional>
#include <optional>
#include <string>

#include "core/rx.h"

class QWidget;

namespace model {
class DeviceModel;
}

namespace pages {

class AppVideoPreviewLogic;
class IPlayerControl;

struct PreviewTextureTarget {
  std::string deviceId;  // the id the live page plays it under (an NVR channel: the NVR's)
  int channel = 0;
};

class LivePictureBackground final : public QObject {
  Q_OBJECT
 public:
  // `sensor` gives the channel (sensor number) whose picture is wanted now; `host` is
  // the editor the question is asked over; `player` makes and releases scene textures.
  LivePictureBackground(std::shared_ptr<model::DeviceModel> device, std::function<int()> sensor, QWidget* host,
                        IPlayerControl* player);
  ~LivePictureBackground() override;

  bool _canEnablePreviewBackground() const;
  static PreviewTextureTarget _previewTextureTargetFor(const model::DeviceModel& device, int sensor);
  static std::optional<int64_t> _findReusableTextureId(const model::DeviceModel& device, int sensor);

  QCoro::Task<void> _setPreviewBackgroundEnabled(bool on);
  QCoro::Task<bool> _confirmAndStartLivePreviewForBackground();
  QCoro::Task<bool> _waitLivePreviewPlayerReady(AppVideoPreviewLogic& logic);
  QCoro::Task<bool> _startLivePreviewForCurrentDevice(AppVideoPreviewLogic& logic);
  QCoro::Task<bool> _waitReusableLiveTexture();
  // After every redraw of the editor: the source wanted now is scheduled for after the
  // current frame.
  void afterRedraw();
  void _schedulePreviewSceneTexture(std::optional<int64_t> source);
  QCoro::Task<void> _syncPreviewSceneTexture(std::optional<int64_t> source);
  QCoro::Task<void> _releasePreviewSceneTexture(bool invalidatePendingRequest = true);
  void _handlePreviewDeviceStatusChanged();
  // The editor closes: the watchers end and the scene is released (pending requests
  // cancelled). Nothing is redrawn afterwards.
  void dispose();

  bool enabled() const { return previewBackgroundEnabled_; }
  bool starting() const { return startingLivePreviewForBackground_; }
  bool sceneCreating() const { return previewSceneCreating_; }
  std::optional<int64_t> sceneTextureId() const { return previewSceneTextureId_; }
  std::optional<int64_t> sourceTextureId() const { return previewSourceTextureId_; }
  int requestId() const { return previewSceneRequestId_; }

 signals:
  // The editor redraws.
  void changed();

 private:
  void redraw();
  // The source wanted now: none while off or not allowed.
  std::optional<int64_t> wantedSource() const;

  std::shared_ptr<model::DeviceModel> device_;
  std::function<int()> sensor_;
  QWidget* host_;
  IPlayerControl* player_;
  bool open_ = true;
  bool previewBackgroundEnabled_ = false;
  bool startingLivePreviewForBackground_ = false;
  std::optional<int64_t> previewSourceTextureId_;
  std::optional<int64_t> previewSceneTextureId_;
  std::optional<int64_t> scheduledPreviewSourceTextureId_;
  std::optional<int64_t> failedPreviewSourceTextureId_;
  bool previewSceneCreating_ = false;
  int previewSceneRequestId_ = 0;
  core::Subscription connectStateWorker_;
  core::Subscription onlineStatusWorker_;
};

}  // namespace pages
