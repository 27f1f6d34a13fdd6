// The quality rules of live cells and the NVR live commands: the start and stop texts
// an NVR receives, the channels of a mask, the automatic NVR stream rule, the stream
// mode a cell's resolution id selects, the device resolution of a choice, and the
// labels and menu entries of a cell's quality menu. Plain functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/commands/control/video_command.h"
#include "pages/app_video_preview/app_video_preview_state.h"

namespace pages {

// {"live_start":{"chns":<channels>,"streammask":<streams>}}: both masks in decimal.
std::string nvrLiveStartCommand(uint64_t channels, uint64_t streams);
inline constexpr const char* kNvrLiveStopCommand = R"({"live_stop":{}})";

// The set channels of a mask, ascending.
std::vector<int> maskChannels(uint64_t mask);
inline uint64_t channelBit(int channel) { return channel >= 0 && channel < 64 ? uint64_t{1} << channel : 0; }

// The main stream for at most 4 channels in a layout of at most 14 cells.
bool autoNvrMainStreamFor(uint64_t mask, LayoutMode layout);
// 6 automatic; 1 (high) and 5 (superHD) the main stream; any other id the sub stream.
NvrStreamMode nvrStreamModeFromResolutionId(int resolutionId);
// The cell label of an NVR's stream mode: automatic, high (main), general (sub).
LiveResolutionChoice nvrStreamModeCellLabel(NvrStreamMode mode);
// Translation keys of the labels.
const char* nvrStreamModeLabelKey(NvrStreamMode mode);
const char* resolutionLabelKey(LiveResolutionChoice resolution, bool nvrCell);
// The quality menu of a cell, in menu order.
std::vector<LiveResolutionChoice> resolutionOptionsFor(bool nvrCell);
// The device command set's resolution of the same name as the choice; automatic
// (where the automatic rule did not replace it first) becomes general.
device::VideoResolution commandResolution(LiveResolutionChoice choice);
// The live page's choice of a resolution id (0..6); any other id: general.
LiveResolutionChoice resolutionChoiceFromId(int resolutionId);

}  // namespace pages
