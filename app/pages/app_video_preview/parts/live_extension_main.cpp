// The handlers the main window's live page hands the extension-window service, and the
// snapshot a window's cells are drawn from.
#include "pages/app_video_preview/parts/live_extension_main.h"

#include <algorithm>

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/facets/the_lift_logic.h"
#include "pages/app_video_preview/live_cell_records.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/live_extension_window_context.h"
#include "pages/app_video_preview/live_page_sources.h"
#include "pages/app_video_preview/parts/live_ptz_targets.h"
#include "pages/app_video_preview/ptz/ptz_control_target.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "pages/app_video_preview/standins/page_share_services.h"
#include "player_binding/video_control_state.h"
#include "shell/brand/app_theme_controller.h"
#include "shell/startup/live_extension_launch_args.h"
#include "shell/startup/startup_locale.h"
#include "translations/app_translation_service.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace live_extension_main {


// The resolutions a cell may choose, in menu order (resolution numbers).
nlohmann::json resolutionOptions(bool nvr) {
  // An NVR cell is offered neither 4 nor 5, and 6 comes first for it but last for a camera.
  return nvr ? nlohmann::json::array({6, 1, 2}) : nlohmann::json::array({5, 1, 2, 4, 6});
}


}  // namespace live_extension_main

using namespace live_extension_main;

// Gives null for an empty cell (ids below 1) and for a texture without a control state, so callers
// need a single null check.
std::shared_ptr<player_binding::VideoControlState> LiveExtensionMain::liveControlOf(int textureId) {
  if (textureId < 1) return nullptr;
  const auto* found = LivePageSources::sync().liveVideoControlStates.find(textureId);
  return found ? *found : nullptr;
}

// Starts, stops and drops are optional: each group is built when its needs are given and stays
// null otherwise. The methods below test those pointers before they use or offer a feature.
LiveExtensionMain::LiveExtensionMain(LiveExtensionMainNeeds needs)
    : needs_(needs), previewStart_(needs.starts ? std::make_unique<LiveExtensionPreviewStart>(*needs.starts) : nullptr) {
  if (needs.stops) {
    // The operations object comes first because the window stop is handed a reference to it; the
    // same order holds for the drops below.
    stopOps_ = std::make_unique<LiveExtensionControllerStops>(*needs.stops);
    windowStop_ = std::make_unique<LiveExtensionWindowStop>(LiveExtensionWindowStopNeeds{needs.state, needs.extensions, *stopOps_});
  }
  if (needs.drops) {
    // Works on a copy, so the caller's parts keep their own start function. The copy's start is
    // replaced by one that calls this object, which sends a drop through the same start method as
    // a routed preview.
    LiveExtensionDropParts parts = *needs.drops;
    parts.start = [this](LiveExtensionWindowContext& context, LiveExtensionPreviewRequest request) {
      return startLiveExtensionPreview(context, std::move(request));
    };
    dropOps_ = std::make_unique<LiveExtensionControllerDrops>(std::move(parts));
    windowDrop_ = std::make_unique<LiveExtensionDrop>(LiveExtensionDropNeeds{needs.state, *dropOps_});
  }
}

QCoro::Task<LiveExtensionPreviewResult> LiveExtensionMain::startLiveExtensionPreview(
    LiveExtensionWindowContext& context, LiveExtensionPreviewRequest request) {
  // Without the start part the caller still gets a regular failed result, with the window's
  // current count of free positions.
  if (!previewStart_) {
    // The count is a parameter and not a capture on purpose: a coroutine copies its parameters
    // into its frame, while captures stay in the temporary lambda, which is gone once this
    // statement ends.
    return [](int free) -> QCoro::Task<LiveExtensionPreviewResult> {
      co_return LiveExtensionPreviewResult{false, free, "live page unavailable"};
    }(context.availablePositionCount());
  }
  return previewStart_->startLiveExtensionPreview(context, std::move(request));
}

namespace live_extension_main {

// What the service is left with when the page does not serve it: no streams to stop,
// no routed preview (routing answers false), no snapshot or action of the page.
LiveExtensionMainHandlers pagelessHandlers() {
  // The values are given by position, so their order must match the fields of
  // LiveExtensionMainHandlers. Fields not listed keep their defaults.
  return LiveExtensionMainHandlers{
      {},  // no stop: a closing window's cells are only emptied
      {},  // no preview handler: routing answers false
      kMainCellCount,
  };
}

}  // namespace live_extension_main

// The handlers set by configureMainWindow capture this object, so they are replaced with the
// pageless ones before its members go away.
LiveExtensionMain::~LiveExtensionMain() {
  *alive_ = false;
  // The service lives on (it serves every window of the process): it must not call back.
  needs_.extensions.configureMain(live_extension_main::pagelessHandlers());
}

void LiveExtensionMain::configureMainWindow() {
  // Starts from the pageless set and adds what this page can serve, so a feature that was not
  // built keeps its pageless behaviour. Until this is called, the constructor alone gives the
  // service no handlers.
  auto handlers = live_extension_main::pagelessHandlers();
  handlers.buildSnapshot = [this](LiveExtensionWindowContext& context) { return buildLiveExtensionSnapshot(context); };
  handlers.executeAction = [this](LiveExtensionWindowContext& context, std::string action, Json data) {
    return executeLiveExtensionAction(context, std::move(action), std::move(data));
  };
  // If no stop part was built the handler stays empty, and a closing window's cells are emptied
  // without stopping streams.
  if (windowStop_) {
    handlers.stopWindowStreams = [this](LiveExtensionWindowContext& context) {
      return windowStop_->stopLiveExtensionWindowStreams(context);
    };
  }
  if (previewStart_) {
    handlers.startPreview = [this](LiveExtensionWindowContext& context, LiveExtensionPreviewRequest request) {
      return startLiveExtensionPreview(context, std::move(request));
    };
  }
  needs_.extensions.configureMain(std::move(handlers));
}

// ---- snapshot ----

LiveExtensionMain::Json LiveExtensionMain::appearance() const {
  shell::LiveExtensionAppearanceSnapshot look;
  look.locale = shell::AppTranslationService::currentLocale();
  // The system's language stands in when the app has no current locale.
  if (!look.locale) look.locale = shell::systemUiLocale();
  // The theme controller may not be registered; mode and colour then keep the snapshot's defaults.
  if (auto* theme = core::Locator::global().tryFind<shell::AppThemeController>()) {
    look.themeMode = static_cast<int>(theme->themeMode.value());
    look.primaryColor = theme->brandTheme.value().primaryColor;
  }
  return look.toMap();
}

// Builds one cell from the context, the stream's control state and the page's waiting and
// reconnecting slots. Although const, it can change the context, since a lost texture is attached
// again on the way. The local index must be within the context's texture list, as it is used
// unchecked.
LiveExtensionMain::Json LiveExtensionMain::cellOf(LiveExtensionWindowContext& context, int localIndex) const {
  // Owners, waiting slots and reconnecting slots are keyed by global position, textures by local
  // index. With a base of 100, local cell 2 is position 102.
  const int position = context.basePosition() + localIndex;
  int texture = context.textureIds()[static_cast<size_t>(localIndex)];
  const auto owner = context.streamOwnerAt(position);
  const auto& waitingSlots = needs_.state.livePreviewWaitingSlots.value();
  const auto waitingAt = waitingSlots.find(position);
  const LivePreviewWaitingSlot* waiting = waitingAt == waitingSlots.end() ? nullptr : &waitingAt->second;

  // A cell the context lost while its owner's device already shows the stream.
  if (texture < 1 && owner) {
    if (const auto* cells = LivePageSources::sync().deviceIdToVideoMapLivePlay.find(owner->deviceId)) {
      // The channel is an index into the device's list of textures, so it is checked against both
      // ends first; a value above 0 there means a stream is shown.
      if (owner->channel >= 0 && owner->channel < static_cast<int>(cells->size())) {
        const int64_t shown = (*cells)[static_cast<size_t>(owner->channel)];
        if (shown > 0) {
          // Repairs the context itself and not just this snapshot, so later reads find the
          // texture. The local copy is updated too, because the control lookup and the waiting
          // checks below depend on it.
          context.attachTexture(position, static_cast<int>(shown), owner->channel, owner->deviceId, owner->isNvr);
          texture = static_cast<int>(shown);
        }
      }
    }
  }
  // Has to come after the repair above, or a cell just attached again would be drawn without its
  // playing state.
  const auto control = liveControlOf(texture);

  std::string deviceId;
  int channel = -1;
  bool isNvr = false;
  // The running stream's own control state is believed first, then the recorded owner, then the
  // waiting slot. If none names a device, the id stays empty and the cell gets no title or device
  // keys.
  if (control && !control->did.value().isEmpty()) {
    deviceId = control->did.value().toStdString();
    channel = control->channel.value();
    isNvr = control->isNvr;
  } else if (owner) {
    deviceId = owner->deviceId;
    channel = owner->channel;
    isNvr = owner->isNvr;
  } else if (waiting) {
    deviceId = waiting->deviceId;
    channel = waiting->channel;
    isNvr = true;  // only NVR channels wait
  }

  Json cell{{"textureId", texture}};
  if (!deviceId.empty()) {
    std::string title;
    // The title follows its own order: the one the stream shows, then the waiting slot's, then the
    // name from the device list. It stays empty if the device is not listed.
    if (control && !control->showedTitle.value().isEmpty()) {
      title = control->showedTitle.value().toStdString();
    } else if (waiting) {
      title = waiting->title;
    } else if (auto desktop = needs_.devices.getDModelById(deviceId)) {
      title = desktop->getName(channel);
    }
    cell["title"] = title;
    cell["deviceId"] = deviceId;
    cell["channel"] = channel;
    cell["isNvr"] = isNvr;
  }
  // These keys exist just for cells with a control state, so the reader of the map must cope with
  // their absence.
  if (control) {
    cell["isPlaying"] = control->isPlaying.value();
    cell["isListening"] = control->isListening.value();
    cell["isListeningEnable"] = control->isListeningEnable.value();
    cell["isDeviceTalkOnly"] = control->isDeviceTalkOnly.value();
    cell["isOpeningTalk"] = control->isOpeningTalk.value();
    cell["isRecording"] = control->isRecording.value();
    // Volumes are held within 0 to 150 before they are sent: 180 becomes 150 and -5 becomes 0.
    cell["audioVolume"] = std::clamp(needs_.lift.getAudioVolume(texture), 0, 150);
    cell["audioInputVolume"] = std::clamp(needs_.lift.getAudioInputVolume(texture), 0, 150);
    const auto talking = control->isTalking.value();
    // The talking state has three values: true, false, and null when it is not set.
    cell["isTalking"] = talking ? Json(*talking) : Json(nullptr);
    cell["deviceTalkWarningMessage"] = control->deviceTalkWarningMessage.value().toStdString();
    cell["recordingTime"] = control->recordingTime.value();
    cell["resolutionId"] = static_cast<int>(control->resolution.value());
    cell["resolutionOptions"] = resolutionOptions(isNvr);
  }
  // A cell that waits for its device: an NVR channel's waiting cell, or a broken
  // stream whose device is being connected again (which also offers its retry).
  const auto& reconnectingSlots = needs_.state.liveReconnectingSlots.value();
  // A reconnecting slot counts only if the cell has no texture and no waiting slot. Otherwise the
  // end iterator is used, so a slot left for a playing cell does not draw it as waiting.
  const auto reconnectingAt = texture < 1 && !waiting ? reconnectingSlots.find(position) : reconnectingSlots.end();
  if (texture < 1 && waiting) {
    cell["waiting"] = true;
    // Any reason other than waking is sent as "connecting", here and for a reconnecting cell.
    cell["waitingReason"] = waiting->reason == LivePreviewWaitingReason::waking ? "waking" : "connecting";
  } else if (reconnectingAt != reconnectingSlots.end()) {
    cell["waiting"] = true;
    cell["waitingReason"] = reconnectingAt->second.reason == LivePreviewWaitingReason::waking ? "waking" : "connecting";
    cell["reconnecting"] = true;
  }
  // The direction keys are added when the cell resolves to a target with at least one movable
  // axis. With just a horizontal axis the cell gets true and false; with neither, both keys are
  // left out.
  if (const auto slot = needs_.ptzTargets._resolveLiveExtensionPtzOverlaySlot(context, localIndex)) {
    if (const auto axes = ptzOverlayCapabilitiesForSlot(*slot); axes && (axes->horizontal || axes->vertical)) {
      cell["ptzHorizontal"] = axes->horizontal;
      cell["ptzVertical"] = axes->vertical;
    }
  }
  return cell;
}

LiveExtensionMain::Json LiveExtensionMain::buildLiveExtensionSnapshot(LiveExtensionWindowContext& context) const {
  Json cells = Json::array();
  // Position in the array is the local index, so empty cells are included as well. This pass may
  // also attach lost textures to the context.
  for (int i = 0; i < kCells; ++i) cells.push_back(cellOf(context, i));
  const auto& selected = context.selectedLocalIndices();  // a set: ascending
  bool pageSharing = false;
  Json sharedPages = Json::object();
  // Without a page-share service the snapshot still carries both keys, as false and an empty
  // object.
  if (auto* share = needs_.pageShare) {
    pageSharing = share->isSourcePageSharing(PageShareSource{PageShareSourceType::extensionWindow, context.windowId(),
                                                             context.basePosition(), kCells, context.layoutType,
                                                             context.page});
    // JSON object keys must be text, so the layout number is converted. Layout 4 with pages 3 and
    // 1 becomes "4": [1, 3].
    for (const auto& [layout, pages] :
         share->sharingPagesByLayout(context.basePosition(), PageShareSourceType::extensionWindow, context.windowId())) {
      // Sorted in a copy, because the loop sees the pages as const.
      std::vector<int> sorted = pages;
      std::sort(sorted.begin(), sorted.end());
      sharedPages[std::to_string(layout)] = sorted;
    }
  }
  // Selection is copied from the set into a vector, which keeps its ascending order in the JSON
  // array. The joystick flag and direction come from the page's shared state, so they are the same
  // for each window.
  return Json{{"appearance", appearance()},
              {"cells", std::move(cells)},
              {"selectedLocalIndices", std::vector<int>(selected.begin(), selected.end())},
              {"showPtzOverlayJoystick", needs_.state.showPtzOverlayJoystick.value()},
              {"ptzDirection", static_cast<int>(needs_.state.ptzControlDirection.value())},
              {"pageSharing", pageSharing},
              {"sharedPagesByLayout", std::move(sharedPages)}};
}

}  // namespace pages
