// Fuzz target for the status, parameter and factory records: arbitrary bytes as a
// status, parameter and factory reply. A record is always filled (never a throw), its
// multi-lens list never longer than the statements of the reply, and its text form
// readable.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/records/param_result.h"
#include "device/records/status_result.h"
#include "fuzz_target.h"

int status_record_fuzz_input(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const device::StatusResult status = device::StatusResult::fromReply({true, 0x6001, bytes, -1});
  if (!status.isSuccess) std::abort();
  if (status.binoculars && status.binoculars->size() > status.sourceData.size()) std::abort();
  (void)status.toString();
  const device::ParamResult params = device::ParamResult::fromReply({true, 0x6002, bytes, -1});
  if (!params.isSuccess || !params.sourceData || !params.alarmMotionParam) std::abort();
  (void)params.toString();
  const device::FactoryResult factory = device::FactoryResult::fromReply({true, 0x6009, bytes, -1});
  if (!factory.sourceData) std::abort();
  return 0;
}

std::vector<std::string> status_record_fuzz_seeds() {
  return {
      "var result=0;\r\nvar alias=\"cam\";\r\nvar support_binocular=1;\r\nvar binocular_num=2;\r\n"
      "var binocular_zoom0=10;\r\nvar binocular_zoom1=30;\r\n",
      "support_binocular=1;binocular_num=2147483647;binocular_zoom0=1;",
      "support_binocular=9999999999999999999;binocular_num=-5;",
      "ble_support=abc;temp_value=;hum_value=-0;aov_lpc_threshold=+;",
      "disable_audio=x;LightingLamp=99999999999;12h_mode_support= 1 ;CloudVideoDuration=;",
      "result=0;support_cloud_storage=\"1\";\xff\xfe=\x80;",
      "",
      ";;;===;",
  };
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(status_record_fuzz, deviceSmokePlan(status_record_fuzz_seeds()))
