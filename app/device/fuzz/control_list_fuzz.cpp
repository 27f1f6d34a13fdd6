// Fuzz target for the counted lists of control replies: arbitrary bytes as a Wi-Fi
// scan and a feeder reply. Nothing throws, and no list is longer than the reply has
// statements or than a device can report, whatever count the reply claims.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/command_result.h"
#include "device/records/control_lists.h"
#include "fuzz_target.h"

int control_list_fuzz_input(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const device::ReplyMap reply = device::CommandResult{true, 0x602A, bytes, -1}.getMap();
  if (const auto networks = device::networksOf(reply)) {
    if (networks->empty() || networks->size() > std::max<size_t>(1, reply.size()) ||
        networks->size() > static_cast<size_t>(device::kMaxScannedNetworks))
      std::abort();
    for (const auto& network : *networks) (void)network.toString();
  }
  const size_t plans = device::dndPlansOf(reply).size();
  if (plans > reply.size() || plans > static_cast<size_t>(device::kMaxFeederDndPlans)) std::abort();
  return 0;
}

std::vector<std::string> control_list_fuzz_seeds() {
  return {
      "var result=0;\r\nvar ap_number=2;\r\nvar ap_ssid[0]=\"home\";\r\nvar ap_mac[0]=\"aa:bb\";\r\n"
      "var ap_security[0]=3;\r\nvar ap_dbm0[0]=-40;\r\nvar ap_ssid[1]=\"work\";\r\nvar ap_channel[1]=6;\r\n",
      "result=0;ap_number=2147483647;ap_ssid[0]=a;",
      "result=0;ap_number=-2147483648;",
      "lock_status=1;led_status=0;dnd_num=2147483647;dnd0_days=1,2,3;dnd0_status=1;dnd5_status=0;",
      "dnd_num=99999999999;dnd_num=3;",
      "",
  };
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(control_list_fuzz, deviceSmokePlan(control_list_fuzz_seeds()))
