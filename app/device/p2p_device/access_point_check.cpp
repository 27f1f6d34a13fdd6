// Whether the camera answers on its own access point (plain HTTP: the camera serves
// nothing else there). Only an answer whose "realdeviceid" is this device's id may
// store its P2P address record, so another camera's access point cannot overwrite it;
// the request's address holds the password and is never logged.
#include <QCoroTask>

#include "cloud_api/http/http_client.h"
#include "core/coro.h"
#include "device/device_cgi_manager.h"
#include "device/p2p_device/ap_status_map.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/p2p_device/p2p_basis_device.h"
#include "device/p2p_device/p2p_log_tag.h"
#include "logging/kq_log.h"
#include "nlohmann/json.hpp"

namespace device {
namespace {

namespace http = cloud_api::http;

constexpr std::chrono::milliseconds kTimeout{5000};
constexpr int kMaxRetries = 5;
constexpr int kAccessPointMode = 63;

}  // namespace

QCoro::Task<bool> P2PBasisDevice::checkDeviceAp(std::string deviceId, std::string password, int count) {
  auto self = core::guard(this);
  for (;; ++count) {
    const ClientIdentitySettings& settings = ClientIdentitySettings::current();
    http::RequestOptions request;
    request.method = "GET";
    request.path = "http://" + settings.accessPointHost + ":" + std::to_string(settings.accessPointPort) +
                   "/get_status.cgi";
    request.query = {{"loginuse", "admin"}, {"loginpas", password}};
    request.connectTimeout = kTimeout;
    request.sendTimeout = kTimeout;
    request.receiveTimeout = kTimeout;
    http::HttpClient client;
    auto sending = client.send(std::move(request));
    const http::HttpResult result = co_await std::move(sending);
    CORE_GUARD_OR_RETURN(self, false);
    if (result.ok()) {
      const http::HttpResponse& response = result.response();
      KQLog::info("checkDeviceAp " + deviceId + ": status " + std::to_string(response.statusCode) + ", try " +
                  std::to_string(count));
      if (response.statusCode != 200) co_return false;
      const std::string body = response.data.is_string() ? response.data.get<std::string>() : response.data.dump();
      const auto map = getMap(body);
      const auto real = map.find("realdeviceid");
      const bool same = real != map.end() && real->second == deviceId;
      const auto did = map.find("deviceid");
      const auto server = map.find("server");
      if (same && did != map.end() && server != map.end()) {
        const nlohmann::ordered_json record{{"did", did->second}, {"address", server->second}, {"type", kAccessPointMode}};
        DeviceCgiManager::getInstance().saveP2PDeviceid(id, record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      }
      co_return same;
    }
    const auto& error = result.error();
    KQLog::warn("checkDeviceAp " + deviceId + ": no answer (status " +
                    std::to_string(error.response ? error.response->statusCode : 0) + "), try " + std::to_string(count),
                kP2pLogTag);
    if (count >= kMaxRetries) co_return false;
  }
}

}  // namespace device
