#include "device/p2p_device/p2p_address_record.h"

#include "core/json_util.h"
#include "device/device_cgi_manager.h"

namespace device {

P2PAddressRecord readP2PAddressRecord(const std::string& deviceId) {
  P2PAddressRecord record;
  const auto text = DeviceCgiManager::getInstance().getP2PDeviceid(deviceId);
  if (!text || text->empty()) return record;
  record.present = true;
  const auto json = core::json::parse(*text);
  if (!json || !json->is_object()) return record;
  record.isObject = true;
  if (const auto* did = core::json::member(*json, "did")) record.did = core::json::toString(*did);
  if (const auto* address = core::json::member(*json, "address")) record.address = core::json::toString(*address);
  if (const auto* type = core::json::member(*json, "type")) {
    if (const auto value = core::json::toInt(*type)) {
      record.hasType = true;
      record.type = static_cast<int>(*value);
    }
  }
  return record;
}

}  // namespace device
