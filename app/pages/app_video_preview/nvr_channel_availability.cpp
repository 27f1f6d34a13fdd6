/*
 * Turns device states into a verdict per channel and applies it to 64-bit channel masks, where bit
 * n stands for channel n. Store models reach the NVR entry through the number parsed from their
 * ids, and the mask filter does this before it judges anything. The search for channels that need
 * a cell relies on the main window's records, and the drop layout hands its channel list to the
 * allocator. Verdicts that ask for waiting count as playable throughout; a channel is dropped when
 * it is unavailable.
 */
#include "pages/app_video_preview/nvr_channel_availability.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/main_live_cells.h"
#include "stores/device_list.h"

namespace pages {

namespace nvr_channel_availability {

using model::DeviceConnectState;
using model::DeviceOnLineState;

// These states lead to waiting for a wake-up, where other states that are not online make the
// channel unavailable.
bool isDozing(DeviceOnLineState state) {
  return state == DeviceOnLineState::sleep || state == DeviceOnLineState::deepSleep ||
         state == DeviceOnLineState::microPower || state == DeviceOnLineState::lowAov;
}

// The channel number of an "<nvr id>_<channel>" id; none when the text after the first
// "_" (up to a further "_") is not a whole number. Given `deviceId`, the id must have
// exactly two parts and the first must be that id.
std::optional<int> channelOfId(const std::string& nvrId, const std::string* deviceId = nullptr) {
  const auto cut = nvrId.find('_');
  if (cut == std::string::npos) return std::nullopt;
  auto rest = std::string_view(nvrId).substr(cut + 1);
  const auto next = rest.find('_');
  if (deviceId) {
    // The whole first part must equal the device id, so "ab" does not match "abc_3". An id such as
    // "ab_3_x" is refused here but gives 3 when no device id is passed.
    if (next != std::string_view::npos || nvrId.compare(0, cut, *deviceId) != 0) return std::nullopt;
  } else if (next != std::string_view::npos) {
    rest = rest.substr(0, next);
  }
  int channel = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), channel);
  // The number must use up all the text: "3x" fails, and so does a value too large for int. A
  // minus sign is accepted, so callers that index with the result check for negatives.
  if (error != std::errc() || end != rest.data() + rest.size() || rest.empty()) return std::nullopt;
  return channel;
}

}  // namespace nvr_channel_availability

NvrChannelAvailability nvrChannelAvailability(const model::DeviceModel* channel, const model::DeviceModel* host) {
  using namespace nvr_channel_availability;
  if (!channel) return NvrChannelAvailability::unavailable;
  const auto online = channel->onLineStatus.value();
  // The channel's own on-line state is tested before the host, so an offline channel is
  // unavailable even while its NVR is asleep.
  if (online != DeviceOnLineState::online && !isDozing(online)) return NvrChannelAvailability::unavailable;
  if (host) {
    const auto hostOnline = host->onLineStatus.value();
    if (isDozing(hostOnline)) return NvrChannelAvailability::waitingForWake;
    if (hostOnline != DeviceOnLineState::online) return NvrChannelAvailability::unavailable;
    // Host states that refuse a login end the matter, while the remaining ones short of connected
    // mean waiting. A host in state none therefore waits, whereas a channel in state none is
    // unavailable further down.
    switch (host->connectState.value()) {
      case DeviceConnectState::password:
      case DeviceConnectState::maxUser:
      case DeviceConnectState::illegal:
        return NvrChannelAvailability::unavailable;
      case DeviceConnectState::connected:
        break;
      default:
        return NvrChannelAvailability::waitingForConnection;
    }
  }
  // Placed after the host checks, so a dozing channel behind an NVR that is still connecting
  // reports waiting for the connection, not for the wake-up.
  if (isDozing(online)) return NvrChannelAvailability::waitingForWake;
  switch (channel->connectState.value()) {
    case DeviceConnectState::connecting:
    case DeviceConnectState::logging:
    case DeviceConnectState::searchingCar:
      return NvrChannelAvailability::waitingForConnection;
    case DeviceConnectState::none:
      return NvrChannelAvailability::unavailable;
    // States not listed above, password included, count as ready for a channel.
    default:
      return NvrChannelAvailability::ready;
  }
}

bool canPreviewNvrChannel(const model::DeviceModel* channel) {
  return nvrChannelAvailability(channel) != NvrChannelAvailability::unavailable;
}

std::vector<std::shared_ptr<model::DeviceModel>> hydrateNvrChannels(model::DeviceDesktop& nvr,
                                                                   const stores::DeviceList& store) {
  std::vector<std::shared_ptr<model::DeviceModel>> kept;
  if (!nvr.isNvr) return kept;
  const auto* models = store.deviceModels(nvr.ownDevice().id);
  if (!models) return kept;
  for (const auto& held : *models) {
    auto channel = std::dynamic_pointer_cast<model::DeviceModel>(held);
    if (!channel || channel->connectState.value() == model::DeviceConnectState::none) continue;
    // Kept before the number is parsed, so a model whose id has no usable number is still returned
    // although it gets no entry.
    kept.push_back(channel);
    const auto number = nvr_channel_availability::channelOfId(channel->nvrId);
    // The list is not grown: with 8 entries, channel 8 is returned but not placed. Entries without
    // a matching store model keep what they had, and of two models with the same number the later
    // one stays.
    if (number && *number >= 0 && *number < static_cast<int>(nvr.nvrList.size())) {
      nvr.nvrList[static_cast<size_t>(*number)] = channel;
    }
  }
  return kept;
}

std::shared_ptr<model::DeviceModel> findNvrChannelModel(const stores::DeviceList& store, const std::string& deviceId,
                                                        int channel) {
  const auto* models = store.deviceModels(deviceId);
  if (!models) return nullptr;
  for (const auto& held : *models) {
    auto model = std::dynamic_pointer_cast<model::DeviceModel>(held);
    // An empty optional does not compare equal to a number, so ids that cannot be parsed are
    // passed over.
    if (model && nvr_channel_availability::channelOfId(model->nvrId, &deviceId) == channel) return model;
  }
  return nullptr;
}

uint64_t filterPlayableNvrMask(model::DeviceDesktop& nvr, const stores::DeviceList& store, uint64_t mask) {
  // Must come first, because the loop judges the entries of the channel list and this call fills
  // them from the store. It changes the NVR entry passed in, not just the mask.
  hydrateNvrChannels(nvr, store);
  for (int channel = 0; channel < 64; ++channel) {
    // The 64-bit one matters: shifting a plain int by 32 or more is undefined.
    const uint64_t bit = uint64_t{1} << channel;
    if (!(mask & bit)) continue;
    // A channel past the end of the list becomes null and so unavailable. With mask 0b1011 and two
    // entries, bit 3 is cleared whatever the states of channels 0 and 1.
    const model::DeviceModel* model =
        channel < static_cast<int>(nvr.nvrList.size()) ? nvr.nvrList[static_cast<size_t>(channel)].get() : nullptr;
    if (nvrChannelAvailability(model, &nvr.ownDevice()) == NvrChannelAvailability::unavailable) mask &= ~bit;
  }
  return mask;
}

bool hasReusableDisconnectedNvrSlot(const MainLiveCells& cells, const std::string& deviceId, int channel) {
  // The list entry tells where the channel was placed last; the retained check then confirms that
  // the cell is still kept for this channel and has not passed to another.
  const int position = cells.positionsOf(deviceId).at(channel);
  return position >= 0 && position < static_cast<int>(cells.textureIds.value().size()) &&
         cells.isRetainedMainPreviewPosition(deviceId, channel, position);
}

uint64_t missingNvrChannelMask(const MainLiveCells& cells, const LivePlacementSources& sources,
                               const std::string& deviceId, uint64_t mask) {
  const auto textures = sources.liveTexturesOf(deviceId);
  const auto heldBy = [&](const auto& records, int channel) {
    for (const auto& [position, slot] : records) {
      if (slot.deviceId == deviceId && slot.channel == channel) return true;
    }
    return false;
  };
  for (int channel = 0; channel < 64; ++channel) {
    const uint64_t bit = uint64_t{1} << channel;
    if (!(mask & bit)) continue;
    const bool shows = channel < static_cast<int>(textures.size()) && textures[static_cast<size_t>(channel)] >= 1;
    // Take mask 0b111, textures {5, 0} and a waiting cell for channel 1. Channel 0 shows a texture
    // and channel 1 is waiting, so both bits go; channel 2 has no texture entry and, without a
    // record or retained cell, leaves 0b100.
    if (shows || heldBy(cells.timedOutSlots.value(), channel) || heldBy(cells.waitingSlots.value(), channel) ||
        hasReusableDisconnectedNvrSlot(cells, deviceId, channel)) {
      mask &= ~bit;
    }
  }
  return mask;
}

ChannelPositions buildNvrDropSlots(const model::DeviceDesktop& nvr, int firstChannel, int dropPosition,
                                   const std::set<int>& allowedSavedConflicts, const MainCellAllocator& allocator) {
  std::vector<int> channels;
  // A negative first channel starts the walk at 0. Unavailable channels are left out of the list,
  // so they use up no cell between their neighbours.
  for (int channel = std::max(firstChannel, 0); channel < static_cast<int>(nvr.nvrList.size()); ++channel) {
    if (canPreviewNvrChannel(nvr.nvrList[static_cast<size_t>(channel)].get())) channels.push_back(channel);
  }
  if (channels.empty()) return {};
  // The drop position is passed as the preferred start, so a refused drop cell fails the whole
  // allocation. Failure becomes an empty map, the same result as having no channel to place.
  auto positions = allocator.allocateMainPreviewChannelPositions(nvr.ownDevice().id, std::move(channels),
                                                                 allowedSavedConflicts, dropPosition, false);
  return positions.value_or(ChannelPositions{});
}

}  // namespace pages
