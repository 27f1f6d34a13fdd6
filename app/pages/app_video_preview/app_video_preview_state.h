// The live page's state: what the page's views watch and what its controller's
// operations read and write. The main cells (textures, waiting, timed-out and broken
// records, each device's positions) are `MainLiveCells`; the state names its fields
// after the page's own names. Built by the controller, which reads the layout and the
// panel flags from the settings box. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/kv_store.h"
#include "core/rx.h"
#include "model/pc_utils/bit_field.h"
#include "pages/app_video_preview/ptz/direction_movement.h"
#include "pages/app_video_preview/live_layout_mode.h"
#include "pages/app_video_preview/main_live_cells.h"
#include "pages/app_video_preview/standins/live_page_other_services.h"
#include "player_binding/video_control_state.h"
#include "player_binding/video_resolution_layout.h"
#include "device/commands/control/video_command.h"

namespace model {
class DeviceDesktop;
class PresetModel;
}
namespace video_grid {
class VideoLayoutManager;
}

namespace pages {

// The live page's resolution choice of a device: the cell bar's labels, `automatic`
// resolved by the layout.
using LiveResolutionChoice = player_binding::VideoResolutionLayout;

enum class NvrStreamMode { automatic, main, sub };

// Settings-box keys the page reads.
inline constexpr const char* kLayoutModeKey = "LivePlayLayoutMode";
inline constexpr const char* kPerformanceModeKey = "LivePlayPerformanceModeShowSubWidgets";
inline constexpr const char* kShowPtzOverlayKey = "LivePlayShowPtzOverlayJoystick";

class AppVideoPreviewState {
 public:
  static constexpr const char* kTypeName = "AppVideoPreviewState";
  // `settingsBox` may be null (nothing stored: the defaults).
  AppVideoPreviewState(const LivePlacementSources& sources, const core::KvStore* settingsBox);
  AppVideoPreviewState(const AppVideoPreviewState&) = delete;
  AppVideoPreviewState& operator=(const AppVideoPreviewState&) = delete;

  MainLiveCells cells;

  core::Rx<std::shared_ptr<model::DeviceDesktop>> deviceModel;
  int deviceSelectionRevision = 0;
  core::Rx<std::vector<int>> selectedItems;
  // Per main position: the texture shown, -1 empty, the negated id for a broken or
  // timed-out cell that keeps its place.
  core::Rx<std::vector<int>>& textureIds = cells.textureIds;
  // Current page per layout code.
  core::Rx<std::vector<int>> currentModeCurrentPage{std::vector<int>(player_binding::kLayoutModeCount, 0)};
  core::Rx<LayoutMode> currentLayoutMode{LayoutMode::grid3x3};
  // The scene texture of each page of each layout (-1 none yet; scene textures are
  // numbered above the live cells' 32-bit ids).
  core::Rx<std::map<LayoutMode, std::vector<int64_t>>> layoutModeTextureMap;
  core::Rx<std::map<int, int>> livePreviewTimedOut;
  core::Rx<std::map<int, LivePreviewTimedOutSlot>>& livePreviewTimedOutSlots = cells.timedOutSlots;
  core::Rx<std::map<int, LivePreviewTimedOutSlot>> livePreviewTimedOutTextureMap;
  core::Rx<std::map<int, LivePreviewWaitingSlot>>& livePreviewWaitingSlots = cells.waitingSlots;
  core::Rx<std::map<int, LiveReconnectingSlot>>& liveReconnectingSlots = cells.reconnectingSlots;
  video_grid::VideoLayoutManager* videoLayoutManager = nullptr;
  core::Rx<int> selectedTextureIndex{0};
  core::Rx<int> currentPage{0};
  core::Rx<std::map<std::string, LiveResolutionChoice>> deviceIdToVideoResolution;
  core::Rx<std::map<std::string, NvrStreamMode>> nvrDeviceIdToStreamMode;
  core::Rx<std::map<std::string, device::VideoResolution>> deviceIdToResolution;
  core::Rx<std::map<std::string, std::shared_ptr<player_binding::VideoControlState>>> userVideoControlStates;
  core::Rx<DirectionMovement> ptzControlDirection{DirectionMovement::center};
  core::Rx<bool> showPtzOverlayJoystick{false};
  core::Rx<int> hoveredPtzOverlayIndex{-1};
  core::Rx<bool> isPtzKeyBindingDialogOpen{false};
  core::Rx<bool> deviceLoadingComplete{false};
  std::optional<bool> awaysCloseOtherInputAudioWhenOpenInputAudio;
  std::optional<bool> awaysCloseOtherOutAudioWhenCloseOtherInputAudio = false;
  std::optional<bool> awaysCloseOtherAudioWhenOpenAudio;
  core::Rx<std::set<std::string>> openingTalkKeys;
  core::Rx<std::set<std::string>> deviceTalkCloseRequiredIds;
  std::map<std::string, int> nvrTalkChannels;
  std::map<std::string, int> simSupportVideoTime;
  std::map<std::string, int> simTimedTimes;
  std::map<std::string, bool> isPlayings;
  std::map<std::string, PackedInt32Dynamic>& previewPos = cells.previewPos;
  // Local recording tick per device.
  std::map<std::string, core::TimerHandle> recordTimers;
  core::Rx<bool> isPtzPanelExpanded{false};
  core::Rx<bool> isPtzPanelResizing{false};
  core::Rx<std::map<std::string, double>> ptzPanelHeights;
  core::Rx<int> ptzPanelType{0};
  core::Rx<bool> isVertical{false}, isHorizontal{false}, isPtzAdjust{false}, isCruising{false},
      isVideoCallDevice{false}, isSupportKanshou{false}, isKanshouEdit{false}, isNVR{false}, isSelectPreset{false},
      isSelectPresetByUser{false}, isUploadingPreset{false}, isLoadingPreset{false}, isPresetEdit{false},
      isShowPreset{false};
  core::Rx<int> kanshouIndex{0}, realNVRCamera{0}, isSelectPresetIndex{0};
  core::Rx<int> motorSpeed{5};
  core::Rx<int> uploadingPresetIndex{99};
  core::Rx<double> digitalSliderValue{1.0}, guangxueSliderValue{1.0};
  // False is performance mode.
  core::Rx<bool> performanceModeShowSubWidgets{true};
  core::Rx<std::optional<LivePreviewDragPayload>> draggingLivePayload;
  core::Rx<int64_t> currentSynthesizedTextureId{-1};
  core::Rx<int64_t> subwindowSynthesizedTextureId{-1};
  core::Rx<int> subwindowSynthesizedPage{0};
  core::Rx<LayoutMode> subwindowSynthesizedLayoutMode{LayoutMode::grid3x3};
  model::BitField livePlayRecordMaskNvr;
  core::Rx<bool> edited{false};
  // The last direction the joystick started (the PTZ stop goes to it).
  DirectionMovement preDirection = DirectionMovement::center;
  // ---- device list (the right panel) ----
  // Every device of the account in the order being edited (the device lists follow it).
  core::Rx<std::vector<std::shared_ptr<model::DeviceModel>>> modelList;
  // ---- preset sheet ----
  // The presets the sheet's grid shows, ascending slot.
  core::RxList<std::shared_ptr<model::PresetModel>> presetData;

  // The scene texture of a page of a layout; -1 when none is registered or the page
  // lies outside the layout.
  int64_t pageTexture(LayoutMode layout, int page) const;
  // Records a page's scene texture (a page outside the layout is ignored).
  void setPageTexture(LayoutMode layout, int page, int64_t texture);
};

}  // namespace pages
