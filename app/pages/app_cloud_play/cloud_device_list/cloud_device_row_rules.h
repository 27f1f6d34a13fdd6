// What one card of the cloud device list shows, from what the list knows of the device:
// selected, its cloud record status (1..4), its connection, whether a tick would query
// its message days first, whether its recordings are being loaded. Pure, so the rules
// are tested apart from the widgets.
#pragma once

#include <QString>
#include <array>

#include "pages/common/replay_device_list_rules.h"

namespace model {
enum class DeviceConnectState;
enum class DeviceOnLineState;
}  // namespace model

namespace pages::cloud_play {

struct CloudRowInputs {
  bool selected = false;
  int status = 1;  // cloud record status; 1 without an entry
  model::DeviceConnectState connect{};
  model::DeviceOnLineState online{};
  bool isNvr = false;
  bool requestsMessageTimeline = false;  // shouldRequestCloudMessageTimeline
  bool hasUnverifiedMessageSummary = false;
  bool queryPending = false;  // isRecordingQueryPending
  bool loadingState = false;  // its deviceLoadingStates entry
};

enum class CloudRowTone { green, faintGreen, grey };

struct CloudRowFacts {
  bool connected = false;
  bool online = false;
  bool connecting = false;
  bool hasRecordings = false;
  bool queryAfterTick = false;
  bool loading = false;
  bool enabled = false;
  QString statusText;
  CloudRowTone tone = CloudRowTone::grey;
  bool showsMenu = false;  // else the ring of an online device still connecting
  bool operator==(const CloudRowFacts&) const = default;
};

CloudRowFacts cloudRowFacts(const CloudRowInputs& in);

// The row menu: its items in order, each shown and enabled by the row.
using CloudRowMenuItem = replay_list::RowMenuItem;
std::array<CloudRowMenuItem, 3> cloudRowMenu(const CloudRowFacts& facts, bool selected, bool isNvr);

}  // namespace pages::cloud_play
