// The process-wide record of which page plays in front, which device plays in which
// video cell of the live, device-recording and cloud pages, the control state each
// cell's overlay shows, and the grid layout chosen on each page. It also pauses the
// playing cells of a replay page left in the background for more than 10 seconds and
// carries replay cell states across a change of source. Registered with the locator
// as permanent by the first controller that needs it; never removed.
//
// The service is a thin front over its parts, whose fields and operations the pages
// reach by their own names: the cell maps (video_cell_maps.h), the control states
// (video_control_states.h), the source switch (replay_source_switch.h) and the
// off-page pause (off_page_pause.h).
//
// The active play mode is the model's process-wide slot (model::activePlayMode), so
// the desktop device entries below this layer follow the same value.
#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <vector>

#include "core/controller.h"
#include "core/rx.h"
#include "core/subscription.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "player_binding/player_modes.h"
#include "widgets/services/off_page_pause.h"
#include "widgets/services/play_types.h"
#include "widgets/services/replay_source_switch.h"
#include "widgets/services/video_cell_maps.h"
#include "widgets/services/video_control_states.h"

namespace widgets {

using player_binding::LayoutMode;

class DeviceVideoSyncService : public core::Controller,
                               public VideoCellMaps,
                               public VideoControlStates,
                               public ReplaySourceSwitch,
                               public OffPagePause {
  Q_OBJECT
 public:
  static constexpr const char* kTypeName = "DeviceVideoSyncService";

  // Play mode → the play type code the maps and operations use.
  static inline const std::map<DesktopPlayMode, int> playModeToTypeMap{
      {DesktopPlayMode::livePlayMode, kLivePlayType},
      {DesktopPlayMode::recordPlayMode, kRecordPlayType},
      {DesktopPlayMode::cloudPlayMode, kCloudPlayType},
      {DesktopPlayMode::deviceSetsMode, kDeviceSetsPlayType},
  };

  // Starts in the live mode.
  DeviceVideoSyncService();
  ~DeviceVideoSyncService() override;

  // Makes sure a device-list controller exists (registering one lazily when none is)
  // and starts following the play mode.
  void onInit() override;
  // Ends the listeners and both off-page timers.
  void onClose() override;

  // Whether the main window's native player has been initialised (set by the live page).
  bool playerInit = false;
  // The folder of the running executable, handed to the native player.
  QString appdir;
  // The main window's device pixel ratio; each playing page writes it as it lays out.
  double dpi = 1.0;
  core::Rx<DesktopPlayMode>& activePlayMode;
  // The grid layout chosen on each page.
  core::RxMap<DesktopPlayMode, LayoutMode> currentLayoutMode;
  // The service's own listeners.
  std::vector<core::Subscription> _subscriptions;

  int activePlayType() const { return playModeToTypeMap.at(activePlayMode.value()); }

  // Brings a page to the front. A change of mode (and the first switch after creation,
  // also to the same mode) re-filters the device list and puts the new page's
  // control-state defaults on its cells; every call re-evaluates the off-page timers.
  void switchPlayMode(DesktopPlayMode mode);
  // Records the layout of the page in front.
  void switchLayoutMode(LayoutMode layout);
  // Applies one overlay or player action to a cell of the page in front:
  // "play_pause", "listen", "record" (bool) on every page; "talk", "talk_device_only",
  // "talk_loading" (bool) and "talk_device_warning" (text) on the live page only;
  // "speed" (number) on the replay pages only. Other names, and values of another
  // kind, change nothing.
  void handleVideoControlAction(int64_t key, const QString& action, const QVariant& value);

 private:
  void _setupListeners();
  // What a page switch does to the cells: the device list re-filtered, then the page's
  // defaults.
  void _updateVisibleControlStates(DesktopPlayMode mode);

  bool switched_ = false;
};

}  // namespace widgets
