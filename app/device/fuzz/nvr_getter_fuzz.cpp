// Fuzz target for the NVR getters' readers: arbitrary bytes read as an NVR reply
// object; each getter's reader then takes the value under its key (or, when the reply
// lacks it, the whole object). The checks: a reader keeps exactly what the reply
// holds, a failed read leaves the kept value alone, and the verdicts agree.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "device/nvr/nvr_getter_values.h"
#include "device/reply_text.h"
#include "fuzz_target.h"

namespace {

using device::OrderedJson;

// A text, so an object written over it shows up in the comparison.
const OrderedJson kKept = "kept before";

// Aborting ends the process, which a fuzzer reports as a crash; unlike assert, it still works
// under NDEBUG.
void require(bool condition) {
  if (!condition) std::abort();
}

// Success and content are tied together: {"chninfo":[1,2]} must read as false and leave kKept,
// while an object under "chninfo" must replace it.
void checkChannelList(const OrderedJson& list) {
  device::NvrGetterValues values;
  values.chnInfoListMap = kKept;
  const OrderedJson* channels = device::nvrMember(list, "chninfo");
  const bool read = values.readChannelList(list);
  require(read == (channels && channels->is_object()));
  require(*values.chnInfoListMap == (read ? *channels : kKept));
}

// Success depends on the whole value being non-empty, not on "disk": a read may succeed without
// that member, and the kept value must then survive.
void checkStorage(const OrderedJson& diskInfo) {
  device::NvrGetterValues values;
  values.storageInfoMap = kKept;
  const bool read = values.readStorage(diskInfo);
  require(read == !device::nvrValueIsEmpty(diskInfo));
  const OrderedJson* disks = device::nvrMember(diskInfo, "disk");
  require(*values.storageInfoMap == (read && disks ? *disks : kKept));
}

void checkUpgradeProgress(const OrderedJson& progress) {
  device::NvrGetterValues values;
  // Unlike the maps above, these fields must not keep an old value; -7 stands for a stale one that
  // the read has to clear.
  values.upgradeStatus = values.upgradePercent = values.upgradeRes = -7;
  values.readUpgradeProgress(progress);
  // The pairs copy the fields, so they must be built after the read.
  const std::pair<std::string_view, std::optional<int64_t>> fields[] = {
      {"status", values.upgradeStatus}, {"percent", values.upgradePercent}, {"res", values.upgradeRes}};
  for (const auto& [key, value] : fields) {
    const OrderedJson* member = device::nvrMember(progress, key);
    // One direction only: a text "1" or a fraction -1.0 must give no value, yet an integer may
    // also give none. A value that is given must equal the member.
    if (!member || !member->is_number_integer()) require(!value);
    if (value) require(*member == *value);
  }
}

// These are implications, not equalities. A numeric 1.0 may count as one, but true may not, as a
// JSON boolean is no number. A missing "res" must give "-1"; a present one leaves the verdict
// open.
void checkVerdicts(const OrderedJson& body) {
  if (device::nvrResIsZero(body)) require(device::nvrResIsZeroOrText(body));
  if (device::nvrMemberIsOne(body, "enable")) require(device::nvrMember(body, "enable")->is_number());
  const std::string verdict = device::nvrBindingVerdict(body);
  if (!device::nvrMember(body, "res")) require(verdict == "-1");
}

struct Getter {
  const char* key;
  void (*check)(const OrderedJson& value);
};

constexpr Getter kGetters[] = {
    {"list", checkChannelList},
    {"disk_info", checkStorage},
    {"upgrade_progress", checkUpgradeProgress},
    {"bind_res", checkVerdicts},
    {"time_set", checkVerdicts},
    {"led_getstatus", checkVerdicts},
    {"ipc_getpush", checkVerdicts},
};

// These bodies are only handed through, so the target compares them with the reply and needs no
// reader for them.
constexpr const char* kRelayKeys[] = {"wifi_getlist", "ap_getinfo", "general_getconf", "disk_format",
                                      "ipc_getrecconf"};

}  // namespace

int nvr_getter_fuzz_input(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const auto reply = device::parseNvrObject(device::decodeLatin1(bytes));
  // Input that is no NVR object is a normal outcome, not a failure.
  if (!reply) return 0;
  for (const Getter& getter : kGetters) {
    const auto found = reply->find(getter.key);
    // The fallback lets a reply such as {"res":0} still reach all seven checks.
    getter.check(found != reply->end() ? *found : *reply);
  }
  for (const char* key : kRelayKeys) {
    const auto body = device::nvrRelayBody(*reply, key);
    const OrderedJson* member = device::nvrMember(*reply, key);
    // Both lookups must agree on presence, even for a null body such as the seed's "ap_getinfo".
    require(body.has_value() == (member != nullptr));
    if (body) require(*body == *member);
  }
  return 0;
}

std::vector<std::string> nvr_getter_fuzz_seeds() {
  return {
      R"({"list":{"chninfo":{"0":{"addstate":1,"devName":"C1"},"1":{"addstate":0}}}})",
      R"({"list":{"chninfo":[1,2]}})",
      R"({"list":null})",
      R"({"disk_info":{"res":0,"disk":{"1":{"devName":"sda","total":1000,"free":10}}}})",
      R"({"disk_info":{}})",
      R"({"disk_info":""})",
      R"({"upgrade_progress":{"status":1,"percent":40,"res":0}})",
      R"({"upgrade_progress":{"status":"1","percent":18446744073709551615,"res":-1.0}})",
      R"({"bind_res":{"res":"0"}})",
      R"({"bind_res":{"res":{"a":[0]}}})",
      R"({"time_set":{"res":0}})",
      R"({"led_getstatus":{"enable":1.0},"ipc_getpush":{"push_enable":true}})",
      R"({"wifi_getlist":{"res":0,"list":[{"ssid":"n","signal":50}]},"ap_getinfo":null})",
      R"({"general_getconf":{"input_volume":3},"disk_format":{"res":-10000},"ipc_getrecconf":[]})",
  };
}

FuzzSmokePlan nvrReplySmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(nvr_getter_fuzz, nvrReplySmokePlan(nvr_getter_fuzz_seeds()))
