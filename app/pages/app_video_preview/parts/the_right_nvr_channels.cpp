// The device-list panel's NVR channels: a channel's start and stop from its row, play
// all of an NVR with its playable mask, the play-all mark and the NVR row's fold. A
// failed start or stop leaves the masks as they were.
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/parts/live_nvr_play.h"
#include "pages/app_video_preview/parts/the_right_panel.h"
#include "pages/app_video_preview/the_right/nvr_play_masks.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

using DesktopPtr = std::shared_ptr<model::DeviceDesktop>;

// How long play-all of a just-connected NVR waits for its channels' states: two of its
// heartbeats (every 5 s) and a margin.
constexpr std::chrono::milliseconds kChannelStatesWait{12000};
constexpr std::chrono::milliseconds kChannelStatesStep{250};

// ---- NVR channels ----

uint64_t TheRightPanel::_buildPlayableNvrMask(const model::DeviceDesktop& nvr) const {
  return playableNvrMask(nvr);
}

void TheRightPanel::syncNvrPlayAllState(model::DeviceDesktop& nvr, std::optional<uint64_t> playableMask) {
  syncNvrPlayAllFlag(nvr, playableMask);
}

DesktopPtr TheRightPanel::listEntryOf(const DesktopPtr& entry) const {
  if (deviceLogic_) {
    if (auto listed = deviceLogic_->getDModelById(entry->ownDevice().id)) return listed;
  }
  return entry;
}

QCoro::Task<bool> TheRightPanel::playNvrSubChannel(int channel, DesktopPtr nvr, bool flag) {
  if (!flag) {
    auto stopping = stopNvrSubChannel(channel, std::move(nvr));
    co_return co_await std::move(stopping);
  }
  if (!nvr || channel < 0) co_return false;
  auto& store = stores::DeviceManager::getInstance();
  const std::string nvrId = nvr->ownDevice().id;
  if (store.deviceModels(nvrId) == nullptr) co_return false;
  auto self = core::guard(this);
  const auto before = NvrMaskSnapshot::of(*nvr);
  nvr->livePlayMaskNvr.setBit(channel);
  if (static_cast<size_t>(channel) >= nvr->nvrList.size() || !nvr->nvrList[static_cast<size_t>(channel)]) {
    (void)nvrPlay_._hydrateNvrChannels(*nvr);
  }
  auto applying = setNvrStreamMode(nvr, getNvrStreamMode(nvrId), false);
  const bool applied = co_await std::move(applying);
  CORE_GUARD_OR_RETURN(self, false);
  if (applied) {
    auto playing = nvrPlay_.playNvrLiveStream(nvrId, static_cast<uint64_t>(nvr->livePlayMaskNvr.value()),
                                               static_cast<uint64_t>(nvr->livePlayResolutionMaskNvr.value()));
    const bool played = co_await std::move(playing);
    CORE_GUARD_OR_RETURN(self, false);
    if (played) {
      syncNvrPlayAllState(*listEntryOf(nvr), std::nullopt);
      co_return true;
    }
  }
  before.restore(*nvr);
  co_return false;
}

QCoro::Task<bool> TheRightPanel::stopNvrSubChannel(int channel, DesktopPtr nvr) {
  if (!nvr || channel < 0) co_return false;
  auto self = core::guard(this);
  const auto before = NvrMaskSnapshot::of(*nvr);
  nvr->livePlayMaskNvr.clearBit(channel);
  auto stopping = nvrPlay_.stopNvrLiveStream(nvr->ownDevice().id, channel);
  const bool stopped = co_await std::move(stopping);
  CORE_GUARD_OR_RETURN(self, false);
  if (!stopped) {
    before.restoreLive(*nvr);
    co_return false;
  }
  syncNvrPlayAllState(*listEntryOf(nvr), std::nullopt);
  co_return true;
}

QCoro::Task<void> TheRightPanel::toggledPlayAllSubNvrChannels(DesktopPtr nvr, std::optional<bool> onOff) {
  if (!nvr) co_return;
  auto self = core::guard(this);
  const bool on = onOff.value_or(!nvr->liveNvrPlayAll.value());
  const std::string nvrId = nvr->ownDevice().id;
  (void)nvrPlay_._hydrateNvrChannels(*nvr);
  if (!on) {
    setNvrMask(*nvr, 0);
    auto stopping = nvrPlay_.stopNvrLiveStream(nvrId, -1);
    (void)co_await std::move(stopping);
    CORE_GUARD_OR_RETURN(self);
    nvr->liveNvrPlayAll.set(false);
    co_return;
  }
  uint64_t playable = _buildPlayableNvrMask(*nvr);
  const auto connected = [&] { return nvr->ownDevice().connectState.value() == model::DeviceConnectState::connected; };
  if (playable == 0 && connected()) {
    // An NVR that has only just connected knows neither its channel list nor their states
    // yet (the states come with its next heartbeats), so none of them counts as playable:
    // read the list and wait a few heartbeats for a playable channel rather than play
    // nothing.
    KQLog::info("播放全部等待NVR通道状态 device=" + nvrId);
    if (auto* provider = core::tryFind<model::IDeviceProvider>()) {
      auto reading = provider->getNVRListInfo(nvr->ownDeviceModel());
      (void)co_await std::move(reading);
      CORE_GUARD_OR_RETURN(self);
    }
    // Once any channel has a state, an empty mask is the NVR's answer and is not waited on.
    const auto statesKnown = [&] {
      return std::any_of(nvr->nvrList.begin(), nvr->nvrList.end(), [](const auto& channel) {
        return channel && channel->onLineStatus.value() != model::DeviceOnLineState::none;
      });
    };
    for (auto waited = std::chrono::milliseconds(0); connected() && waited <= kChannelStatesWait;
         waited += kChannelStatesStep) {
      (void)nvrPlay_._hydrateNvrChannels(*nvr);
      playable = _buildPlayableNvrMask(*nvr);
      if (playable != 0 || statesKnown()) break;
      auto pausing = core::sleepFor(kChannelStatesStep);
      co_await std::move(pausing);
      CORE_GUARD_OR_RETURN(self);
    }
    KQLog::info("播放全部NVR通道状态 device=" + nvrId + " playable=" + std::to_string(playable));
  }
  if (playable == 0) {
    setNvrMask(*nvr, 0);
    nvr->liveNvrPlayAll.set(false);
    co_return;
  }
  const auto before = NvrMaskSnapshot::of(*nvr);
  setNvrMask(*nvr, playable);
  auto target = nvr;
  auto applying = setNvrStreamMode(nvr, getNvrStreamMode(nvrId), false);
  const bool applied = co_await std::move(applying);
  CORE_GUARD_OR_RETURN(self);
  if (!applied) {
    before.restore(*nvr);
  } else {
    auto playing = nvrPlay_.playNvrLiveStream(nvrId, static_cast<uint64_t>(nvr->livePlayMaskNvr.value()),
                                               static_cast<uint64_t>(nvr->livePlayResolutionMaskNvr.value()));
    const bool played = co_await std::move(playing);
    CORE_GUARD_OR_RETURN(self);
    if (!played) before.restore(*nvr);
    target = listEntryOf(nvr);
  }
  syncNvrPlayAllState(*target, playable);
}

void TheRightPanel::expandedToggledNvrDevice(DesktopPtr nvr) {
  if (!nvr) return;
  auto& fold = nvr->ownDevice().isNvrRelayFold;
  fold.set(!fold.value());
  nvr->isExpandedNvr.set(!fold.value());
  if (nvr->isExpandedNvr.value() && deviceLogic_) deviceLogic_->state().refreshNvrDevices.set(true);
}

}  // namespace pages
