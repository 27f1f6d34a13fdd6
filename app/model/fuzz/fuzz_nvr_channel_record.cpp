// Fuzz target for the NVR readers: a channel record that reads must write a record
// that reads again with the states a restored channel starts in; the channel-list and
// storage readers take any entry without an exception.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "fuzz_target.h"
#include "model/view_model/device_field_types.h"
#include "model/view_model/device_model.h"

int fuzz_nvr_channel_record_input(const uint8_t* data, size_t size) {
  constexpr size_t kMaxInput = 4096;
  if (size > kMaxInput) return 0;
  const auto json = core::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!json) return 0;
  try {
    if (auto model = model::DeviceModel::nvrChnListFromJson(*json)) {
      const auto again =
          model::DeviceModel::nvrChnListFromJson(nlohmann::json::parse(model->nvrChnListToJson().dump()));
      if (!again || again->onLineStatus.value() != model::DeviceOnLineState::offline || again->id != model->id ||
          again->name.value().empty()) {
        std::abort();
      }
    }
    (void)model::NvrListInfoModel::fromJson(*json);
    (void)model::NvrStorageInfoModel::fromJson(*json);
    if (json->is_object()) {
      for (const auto& [key, entry] : json->items()) {
        (void)model::NvrListInfoModel::fromJson(entry);
        (void)model::NvrStorageInfoModel::fromJson(entry);
      }
    }
  } catch (...) {
    std::abort();
  }
  return 0;
}

std::vector<std::string> fuzz_nvr_channel_record_seeds() {
  return {
      R"({"id":"N_1","data":"","currentChn":1,"nvrId":"N_1","onLineStatus":"offline","connectState":"none","backgroundImage":"","name":"gate","isSupportSIMCard":null,"simCardCcid":null,"simCardVsim":null,"simCardImei":null,"modeStr4g":null,"isAutoWakeUp":true,"supportLowAutoMode":false})",
      R"({"nvrId":"N_3","onLineStatus":"x","connectState":"connected","simCardOperator":"op"})",
      R"({"0":{"ip":"1.2.3.4","vuid":"V","name":"n","sensornum":1,"protocol":2,"addstate":0},"sda":{"devName":"sda","diskSpace":1,"remainSpace":0,"diskStatus":1}})",
  };
}

FuzzSmokePlan modelRecordsSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(fuzz_nvr_channel_record, modelRecordsSmokePlan(fuzz_nvr_channel_record_seeds()))
