// The client id, the own-stack id and the service parameter of a session.
#include <QCoroTask>

#include "cloud_api/http/http_client.h"
#include "core/coro.h"
#include "device/device_cgi_manager.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/p2p_device/device_service_request.h"
#include "device/p2p_device/p2p_address_record.h"
#include "device/p2p_device/p2p_basis_device.h"
#include "device/p2p_device/p2p_log_tag.h"
#include "device/p2p_device/service_param_source.h"
#include "logging/kq_log.h"
#include "stores/preferences.h"

namespace device {
namespace {

namespace http = cloud_api::http;

constexpr std::chrono::milliseconds kClientIdTimeout{30000};
constexpr int kRejectedClientId = 550;

std::string regionalUrl(const std::string& pattern, const std::string& region) {
  std::string url = pattern;
  if (const auto at = url.find("{region}"); at != std::string::npos) url.replace(at, 8, region);
  return url;
}

}  // namespace

http::RequestOptions deviceServiceRequest(std::string method, std::string url, std::chrono::milliseconds timeout) {
  http::RequestOptions request;
  request.method = std::move(method);
  request.path = std::move(url);
  request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  request.connectTimeout = timeout;
  request.sendTimeout = timeout;
  request.receiveTimeout = timeout;
  return request;
}

std::optional<std::string> P2PBasisDevice::getTolmekClientId() const {
  if (!isVirtualId) return std::nullopt;
  const P2PAddressRecord record = readP2PAddressRecord(id);
  return record.present ? record.did : std::nullopt;
}

QCoro::Task<std::optional<std::string>> P2PBasisDevice::setTolmekClientId() {
  const P2PAddressRecord record = readP2PAddressRecord(id);
  if (!record.present || !record.did) co_return std::nullopt;
  auto self = core::guard(this);
  _clientId = record.did;
  auto creation = createHandle(*record.did, std::nullopt);
  const auto handle = co_await std::move(creation);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  // The handle it replaces is destroyed: every connect round makes a new one.
  const std::optional<ClientHandle> replaced = std::exchange(_clientPtr, handle);
  if (replaced && replaced != handle) {
    auto destroying = AppP2PApi::getInstance().clientDestroy(replaced);
    co_await std::move(destroying);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
  }
  co_return record.did;
}

QCoro::Task<std::optional<std::string>> P2PBasisDevice::getClientId() {
  if (_clientId && !_clientId->empty()) co_return std::optional<std::string>(_clientId);  // a copy
  if (!isVirtualId) {
    _clientId = id;
    co_return std::optional<std::string>(id);  // a copy (g++ 12 moves from a member)
  }
  auto self = core::guard(this);
  auto global = _requestClientId(false);
  std::optional<std::string> issued = co_await std::move(global);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!issued) {
    auto regional = _requestClientId(true);
    issued = co_await std::move(regional);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
  }
  if (issued) saveDevUid(id, *issued);
  else issued = getDevUid(id);
  if (issued && !issued->empty()) _clientId = issued;
  co_return issued;
}

QCoro::Task<std::optional<std::string>> P2PBasisDevice::_requestClientId(bool withRegion) {
  const ClientIdentitySettings& settings = ClientIdentitySettings::current();
  std::string url = settings.clientIdGlobalUrl;
  if (withRegion) {
    const auto region = DeviceCgiManager::getInstance().getRegionByCode("");
    if (region && !region->empty()) url = regionalUrl(settings.clientIdRegionalUrl, *region);
  }
  auto request = deviceServiceRequest("GET", url, kClientIdTimeout);
  request.query = {{"vuid", id}};
  auto self = core::guard(this);
  http::HttpClient client;
  auto sending = client.send(std::move(request));
  const http::HttpResult result = co_await std::move(sending);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!result.ok()) {
    const auto& error = result.error();
    if (error.response && error.response->statusCode == kRejectedClientId) removeDevUid(id);
    KQLog::warn("client id of " + id + ": no answer from the client-id service", kP2pLogTag);
    co_return std::nullopt;
  }
  const http::HttpResponse& response = result.response();
  if (response.statusCode != 200 || !response.data.is_object()) co_return std::nullopt;
  const auto uid = response.data.find("uid");
  if (uid == response.data.end() || !uid->is_string() || uid->get<std::string>().empty()) co_return std::nullopt;
  _localClientId = false;
  co_return uid->get<std::string>();
}

QCoro::Task<std::optional<std::string>> P2PBasisDevice::getServiceParam() {
  if (_serviceParam) co_return std::optional<std::string>(_serviceParam);  // a copy
  auto self = core::guard(this);
  auto clientIdTask = getClientId();
  const std::optional<std::string> clientId = co_await std::move(clientIdTask);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  std::optional<std::string> param;
  if (const auto group = clientId ? ServiceParamSource::groupOf(*clientId) : std::nullopt) {
    auto asking = ServiceParamSource::instance().paramOf(*group);
    param = co_await std::move(asking);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
  }
  if (!param) param = readP2PAddressRecord(id).address;
  if (param) _serviceParam = param;
  co_return param;
}

QCoro::Task<void> P2PBasisDevice::setClientIdAndParam() {
  auto self = core::guard(this);
  const auto handle = std::exchange(_clientPtr, std::nullopt);
  _clientId.reset();
  _serviceParam.reset();
  isVirtualId = isVirtualDeviceId(id);
  if (handle) {
    auto destroying = AppP2PApi::getInstance().clientDestroy(handle);
    co_await std::move(destroying);
  }
}

QCoro::Task<bool> P2PBasisDevice::changeClientId() {
  if (!_localClientId || !isVirtualId) co_return false;
  auto self = core::guard(this);
  const std::optional<std::string> kept = std::exchange(_clientId, std::nullopt);
  auto clientIdTask = getClientId();
  const std::optional<std::string> fresh = co_await std::move(clientIdTask);
  CORE_GUARD_OR_RETURN(self, false);
  if (!fresh) {
    _clientId = kept;
    co_return false;
  }
  auto change = AppP2PApi::getInstance().clientChangeId(_clientPtr, *fresh);
  const auto answer = co_await std::move(change);
  CORE_GUARD_OR_RETURN(self, false);
  const bool changed = answer.ok() && answer.value->value_or(false);
  if (changed) {
    const auto old = std::exchange(_serviceParam, std::nullopt);
    auto paramTask = getServiceParam();
    const auto param = co_await std::move(paramTask);
    CORE_GUARD_OR_RETURN(self, changed);
    if (!param) _serviceParam = old;
  }
  co_return changed;
}

bool P2PBasisDevice::saveKqDeviceid(const std::string& deviceId, const std::optional<std::string>& kqId) {
  return stores::Preferences::instance().set(stores::keys::kqDeviceId, deviceId, kqId);
}

std::optional<std::string> P2PBasisDevice::getDevUid(const std::string& deviceId) {
  return stores::Preferences::instance().get(stores::keys::p2pDevUid, deviceId);
}

bool P2PBasisDevice::saveDevUid(const std::string& deviceId, const std::string& clientId) {
  return stores::Preferences::instance().set(stores::keys::p2pDevUid, deviceId, std::optional<std::string>(clientId));
}

bool P2PBasisDevice::removeDevUid(const std::string& deviceId) {
  return stores::Preferences::instance().remove(stores::keys::p2pDevUid, deviceId);
}

}  // namespace device
