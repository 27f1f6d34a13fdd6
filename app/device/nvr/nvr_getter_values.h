// What the NVR's getters read from their replies, apart from the exchange: the channel
// list, the disk list and an upgrade's progress (values the NVR command layer holds),
// and the verdicts of the other commands. Each reader takes the value under the
// command's key of a reply object; outside bytes throughout, nothing here throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/nvr/nvr_replies.h"

namespace device {

struct NvrGetterValues {
  // "list": its "chninfo" when that is an object (kept, true); else nothing changes.
  bool readChannelList(const OrderedJson& list);
  // "disk_info": false when it is empty; else true, its "disk" kept when there.
  bool readStorage(const OrderedJson& diskInfo);
  // "upgrade_progress": "status", "percent" and "res", each none unless a whole number.
  void readUpgradeProgress(const OrderedJson& progress);

  std::optional<OrderedJson> chnInfoListMap;
  std::optional<OrderedJson> storageInfoMap;
  std::optional<int64_t> upgradeStatus;
  std::optional<int64_t> upgradePercent;
  std::optional<int64_t> upgradeRes;
};

// Null, or an empty object, array or text.
bool nvrValueIsEmpty(const OrderedJson& value);
// "res" is the number 0 (the NVR took the command).
bool nvrResIsZero(const OrderedJson& body);
// "res" is 0 as a number or a text (the time set).
bool nvrResIsZeroOrText(const OrderedJson& body);
// The member is the number 1 (a relay switch that is on).
bool nvrMemberIsOne(const OrderedJson& body, std::string_view member);
// The binding verdict: "res" in its text form ("0" bound), "-1" when absent.
std::string nvrBindingVerdict(const OrderedJson& bindRes);
// A relay getter's answer: the object's member `key` when there and not null.
std::optional<OrderedJson> nvrRelayBody(const OrderedJson& reply, std::string_view key);

}  // namespace device
