// The video panel's side of the live page (the page's part: TheLiftPanel): the layout
// and page changes of the grid, the cell handlers, selection and swap of cells, the
// panel's performance mode, full screen, the panel's keys and its close, and what
// reaches beyond the grid: the sub render window and the page-share hooks.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>

#include "player_binding/player_modes.h"

class QKeyEvent;
class QWidget;

namespace pages {

class TheLiftLogic {
 public:
  static constexpr const char* kTypeName = "TheLiftLogic";
  virtual ~TheLiftLogic() = default;

  // ---- cells (texture ids; a cell without a control state does nothing) ----
  virtual QCoro::Task<bool> handlePlayPause(int64_t textureId, bool playing) = 0;
  virtual QCoro::Task<bool> handleAudioListen(int64_t textureId, bool on) = 0;
  virtual QCoro::Task<bool> handleAudioVolumeChange(int64_t textureId, int percent) = 0;
  virtual QCoro::Task<bool> handleAudioTalk(int64_t textureId, bool on) = 0;
  virtual QCoro::Task<bool> handleAudioInputVolumeChange(int64_t textureId, int percent) = 0;
  virtual QCoro::Task<bool> handleRecording(int64_t textureId, bool on) = 0;
  // 100 for a cell without a control state.
  virtual int getAudioVolume(int64_t textureId) const = 0;
  virtual int getAudioInputVolume(int64_t textureId) const = 0;
  // A tap on the cell at `index` of the page shown: selects the cell and its device.
  virtual void handleVideoTap(int index) = 0;
  // One cell dropped on another (indices of the page shown).
  virtual QCoro::Task<void> handleVideoSwap(int source, int target) = 0;

  // ---- layout, page and panel ----
  // Shows `page` of `layout` in the native player and registers that page's scene.
  virtual QCoro::Task<void> updatePlayerPage(int page, player_binding::LayoutMode layout) = 0;
  // Switches the grid to `layout` on the page last shown in it and stores the choice
  // ("LivePlayLayoutMode").
  virtual QCoro::Task<void> handleLayoutChange(player_binding::LayoutMode layout) = 0;
  // hide: the cells' overlays go (performance mode); stored.
  virtual QCoro::Task<void> toggleVideoUiVisibility(bool hide) = 0;
  virtual QCoro::Task<void> enterFullscreen(int mode, int layoutType, std::optional<int64_t> sceneTextureId,
                                            std::optional<int64_t> txtId) = 0;
  virtual QCoro::Task<void> exitFullscreen() = 0;
  // Escape (key down) ends full screen unless the PTZ key dialog is open; true when used.
  virtual bool _handleKeyPress(const QKeyEvent& event) = 0;
  // Keys seen before the focused widget: true when PTZ control used the key.
  virtual bool _handlePtzEarlyKeyPress(const QKeyEvent& event) = 0;

  // ---- beyond the grid: the sub render window and page share ----
  // Opens the page on screen in a sub render window (one at a time).
  virtual QCoro::Task<void> openNewWindowByCommand() = 0;
  // Shares the page on screen (the create dialog first).
  virtual QCoro::Task<void> createCurrentPageShare(QWidget* context) = 0;
  virtual QCoro::Task<void> openPageShareManagement(QWidget* context) = 0;
  virtual int activePageShareCount() const = 0;
  virtual bool isCurrentPageSharing() const = 0;
  // Ends keyboard PTZ control and drops the panel's key handlers.
  virtual void closeTheLiftLogic() = 0;
};

}  // namespace pages
