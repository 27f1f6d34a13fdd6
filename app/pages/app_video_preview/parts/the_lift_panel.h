// The video panel's side of the live page (TheLiftLogic): layout and page changes of
// the grid, the cell handlers, tap and swap, performance mode, full screen, the
// panel's keys and its save button, and what reaches beyond the grid (the sub render
// window and page share, through the hooks it owns). Owned by the page's controller
// and registered as the page's TheLiftLogic; UI thread only. Every operation that
// awaits holds a guard of this part.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "core/subscription.h"
#include "pages/app_video_preview/facets/the_lift_logic.h"

namespace model {
class DeviceDesktop;
}
namespace widgets {
class DeviceVideoSyncService;
}
namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

class AppVideoPreviewState;
class LiftKeyHooks;
class LiveListSelection;
class LivePageSources;
class LivePtzTargets;
class LiveReconnectLogic;
class LiveRecordingLogic;
class LiveResolutionLogic;
class LiveSoundLogic;
class SubWindowAndShareHooks;
struct LivePageServices;

struct TheLiftNeeds {
  AppVideoPreviewState& state;
  LivePageServices& services;
  LivePageSources& sources;
  LiveResolutionLogic& resolution;
  LiveReconnectLogic& reconnect;
  LiveSoundLogic& sound;
  LiveRecordingLogic& recording;
  LivePtzTargets& ptzTargets;
  LiveListSelection& selection;
  // The page's own closed mark (set first in its close).
  const bool& pageClosed;
};

class TheLiftPanel final : public QObject, public TheLiftLogic {
  Q_OBJECT

 public:
  explicit TheLiftPanel(TheLiftNeeds needs);
  ~TheLiftPanel() override;

  // The panel's key hooks, and the watch of the device list's first load (queued: the
  // list registers itself after the page is set up).
  void setUp();

  QCoro::Task<bool> handlePlayPause(int64_t textureId, bool playing) override;
  QCoro::Task<bool> handleAudioListen(int64_t textureId, bool on) override;
  QCoro::Task<bool> handleAudioVolumeChange(int64_t textureId, int percent) override;
  QCoro::Task<bool> handleAudioTalk(int64_t textureId, bool on) override;
  QCoro::Task<bool> handleAudioInputVolumeChange(int64_t textureId, int percent) override;
  QCoro::Task<bool> handleRecording(int64_t textureId, bool on) override;
  int getAudioVolume(int64_t textureId) const override;
  int getAudioInputVolume(int64_t textureId) const override;
  void handleVideoTap(int index) override;
  QCoro::Task<void> handleVideoSwap(int source, int target) override;
  QCoro::Task<void> updatePlayerPage(int page, player_binding::LayoutMode layout) override;
  QCoro::Task<void> handleLayoutChange(player_binding::LayoutMode layout) override;
  QCoro::Task<void> toggleVideoUiVisibility(bool hide) override;
  QCoro::Task<void> enterFullscreen(int mode, int layoutType, std::optional<int64_t> sceneTextureId,
                                    std::optional<int64_t> txtId) override;
  QCoro::Task<void> exitFullscreen() override;
  bool _handleKeyPress(const QKeyEvent& event) override;
  bool _handlePtzEarlyKeyPress(const QKeyEvent& event) override;
  QCoro::Task<void> openNewWindowByCommand() override;
  QCoro::Task<void> createCurrentPageShare(QWidget* context) override;
  QCoro::Task<void> openPageShareManagement(QWidget* context) override;
  int activePageShareCount() const override;
  bool isCurrentPageSharing() const override;
  void closeTheLiftLogic() override;

  // The save button: stores the native cell positions of every playing device.
  void savePositions();
  // The tap's choice in the device list: (entry, list index, NVR channel or none for the
  // device, selected global index); unset, the tap selects the row or channel row.
  std::function<void(std::shared_ptr<model::DeviceDesktop>, int, std::optional<int>, int)> selectTappedListEntry;

  // The sub render window and page share; the toolbar may hold them longer.
  SubWindowAndShareHooks& windowHooks() { return *windowHooks_; }
  const std::shared_ptr<SubWindowAndShareHooks>& sharedWindowHooks() const { return windowHooks_; }

 private:
  static widgets::DeviceVideoSyncService& sync();
  void watchDeviceListLoading();
  AppVideoPreviewState& state() const { return state_; }
  player_binding::AppPlayerDesktop& player() const;

  AppVideoPreviewState& state_;
  LivePageServices& services_;
  LivePageSources& sources_;
  LiveResolutionLogic& resolution_;
  LiveReconnectLogic& reconnect_;
  LiveSoundLogic& sound_;
  LiveRecordingLogic& recording_;
  LivePtzTargets& ptzTargets_;
  LiveListSelection& selection_;
  const bool& closed_;
  std::shared_ptr<SubWindowAndShareHooks> windowHooks_;
  std::unique_ptr<LiftKeyHooks> liftKeyHooks_;
  core::Subscription deviceLoadingWatch_;
};

}  // namespace pages
