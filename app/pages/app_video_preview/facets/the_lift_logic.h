// The video panel's side of the live page controller: the cell handlers, the page and
// layout changes of the grid and the panel's close.
#pragma once

#include <QCoroTask>
#include <cstdint>

#include "player_binding/player_modes.h"

namespace pages {

class TheLiftLogic {
 public:
  static constexpr const char* kTypeName = "TheLiftLogic";
  virtual ~TheLiftLogic() = default;

  virtual QCoro::Task<bool> handlePlayPause(int64_t textureId, bool playing) = 0;
  virtual QCoro::Task<bool> handleAudioListen(int64_t textureId, bool on) = 0;
  virtual QCoro::Task<bool> handleAudioVolumeChange(int64_t textureId, int percent) = 0;
  virtual QCoro::Task<bool> handleAudioTalk(int64_t textureId, bool on) = 0;
  virtual QCoro::Task<bool> handleAudioInputVolumeChange(int64_t textureId, int percent) = 0;
  virtual QCoro::Task<bool> handleRecording(int64_t textureId, bool on) = 0;
  // Shows `page` of `layout` in the native player and registers that page's scene.
  virtual QCoro::Task<void> updatePlayerPage(int page, player_binding::LayoutMode layout) = 0;
  // Stores the chosen layout ("LivePlayLayoutMode").
  virtual void handleLayoutChange(player_binding::LayoutMode layout) = 0;
  // Ends keyboard PTZ control and drops the panel's key handlers.
  virtual void closeTheLiftLogic() = 0;
};

}  // namespace pages
