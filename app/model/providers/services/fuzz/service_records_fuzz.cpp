// Fuzz target of the service readers: any bytes as a stored text. Whatever reads
// must hold its promises: a cached object is a non-empty object, the sync state writes
// JSON that reads back to the same state, every option is an integer, a settings page
// is 0 or 1, and a voucher's codes are in range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "model/providers/services/ai_function_set_sync.h"
#include "model/providers/services/config_json.h"
#include "model/providers/services/operations_config.h"
#include "model/providers/services/voucher_info.h"

using model::services::AI100VoucherInfo;
using model::services::OperationsConfig;
using model::services::_FunctionSetSyncState;

// The seeds of the shared JSON smoke plan (messages/fuzz/smoke_plan.cpp asks by this name).
std::vector<std::string> fuzz_service_records_seeds() {
  return {
      R"({"targetId":"D1","cd_device":{"cellBanner":1,"alarmVideoSeconds":"15"},"ipc_device":{"cloudFreeDays":7},"local_playback":{"localPlaybackSpeed":4}})",
      R"({"settings":{"system_setting_page":1,"system_setting_ui":1},"device_setting":{"layout":"new"}})",
      R"({"rateLimitedUntil":"1700000000000","devices":{"A":"1.0","B":2},"functionSets":{"A":{"x":1},"B":[1]}})",
      R"([{"bizType":"AI100","markStatus":"3","finalExpireTime":1797465600123},{"bizType":"AI100","status":0}])",
      R"({"hashTag":"t","deviceList":[{"targetId":"D1","labelMark":3}]})",
  };
}

int fuzz_service_records_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto object = model::services::config_json::parseStoredObject(text);
  if (object && (!object->is_object() || object->empty())) std::abort();

  const _FunctionSetSyncState state = _FunctionSetSyncState::fromText(text);
  const _FunctionSetSyncState again = _FunctionSetSyncState::fromText(state.toJson().dump());
  if (again.toJson() != state.toJson()) {
    std::fprintf(stderr, "%s\n%s\n", state.toJson().dump().c_str(), again.toJson().dump().c_str());
    std::abort();
  }

  if (object) {
    const nlohmann::json plain = nlohmann::json::parse(object->dump());
    const nlohmann::json options = OperationsConfig::operationConfigMap(plain);
    for (const auto& [key, value] : options.items())
      if (!value.is_number_integer()) std::abort();
    const auto page = OperationsConfig::_systemSettingPageFromUserCustomConfig(plain);
    if (page && *page != 0 && *page != 1) std::abort();
    const int64_t ui = OperationsConfig::_systemSettingUiFromUserCustomConfig(plain);
    if (ui != 0 && ui != 1) std::abort();
  }

  if (model::services::config_json::parseStoredObject("{\"v\":" + text + "}")) {
    const auto list = nlohmann::ordered_json::parse("{\"v\":" + text + "}", nullptr, false);
    if (const auto voucher = AI100VoucherInfo::fromList(list["v"])) {
      if (voucher->packageStatus < 0 || voucher->packageStatus > 2) std::abort();
      if (voucher->salesGoods != 0 && voucher->salesGoods != 1) std::abort();
    }
  }
  return 0;
}

FuzzSmokePlan messageReadersSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(fuzz_service_records, messageReadersSmokePlan(fuzz_service_records_seeds()))
