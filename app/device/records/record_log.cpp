// The log lines of reply values that could not be read and of lists cut to what a
// device can report (apart so that the fuzz targets run without the app logger).
#include "device/records/record_values.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr std::size_t kLoggedValueLength = 40;

}  // namespace

void logBadValue(std::string_view record, std::string_view key, std::string_view value) {
  std::string shown(value.substr(0, kLoggedValueLength));
  if (value.size() > kLoggedValueLength) shown += "...";
  KQLog::warn(std::string(record) + ": \"" + std::string(key) + "\" is not a whole number: \"" + shown +
                  "\"; the field keeps its value",
              "DeviceRecord");
}

void logCutList(std::string_view list, int reported, int kept) {
  KQLog::file(std::string(list) + ": the device reports " + std::to_string(reported) + ", the first " +
                  std::to_string(kept) + " are kept",
              "DeviceRecord");
}

}  // namespace device
