#include "device/p2p_device/service_param_source.h"

#include <QCoroTask>
#include <chrono>

#include "cloud_api/http/http_client.h"
#include "core/coro.h"
#include "device/device_cgi_manager.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/p2p_device/device_service_request.h"
#include "device/p2p_device/p2p_basis_device.h"

namespace device {
namespace {

namespace http = cloud_api::http;

constexpr std::chrono::milliseconds kInitStringTimeout{5000};

std::optional<std::string> storedParam(const std::string& group) {
  auto cached = DeviceCgiManager::getInstance().getServiceParamCache(group);
  if (cached && cached->empty()) cached.reset();
  return cached;
}

}  // namespace

ServiceParamSource& ServiceParamSource::instance() {
  static ServiceParamSource source;
  return source;
}

std::optional<std::string> ServiceParamSource::groupOf(const std::string& clientId) {
  if (clientId.size() < kGroupKeyLength) return std::nullopt;
  return clientId.substr(0, kGroupKeyLength);
}

QCoro::Task<std::optional<std::string>> ServiceParamSource::paramOf(std::string group) {
  if (auto stored = storedParam(group)) co_return stored;
  Answer answer;
  if (const auto out = pending_.find(group); out != pending_.end()) {
    answer = out->second;
  } else {
    answer = std::make_shared<platform::SharedReply<std::optional<std::string>>>();
    pending_.emplace(group, answer);
    core::launch(ask(group, answer), "serviceParam");
  }
  co_return co_await platform::SharedReply<std::optional<std::string>>::wait(answer);
}

void ServiceParamSource::prefetch(const std::vector<std::string>& deviceIds) {
  for (const std::string& id : deviceIds) {
    if (isVirtualDeviceId(id)) continue;
    const auto group = groupOf(id);
    // paramOf answers a stored group at once and joins one already asked for.
    if (group && !pending_.contains(*group)) core::launch(paramOf(*group), "serviceParamPrefetch");
  }
}

QCoro::Task<void> ServiceParamSource::ask(std::string group, Answer answer) {
  const ClientIdentitySettings& settings = ClientIdentitySettings::current();
  auto request = deviceServiceRequest("POST", settings.deviceAuthServiceUrl + "/getInitstring", kInitStringTimeout);
  request.data = {{"uid", {group}}};
  http::HttpClient client;
  auto sending = client.send(std::move(request));
  const http::HttpResult result = co_await std::move(sending);
  std::optional<std::string> param;
  if (result.ok() && result.response().statusCode == 200) {
    const auto& body = result.response().data;
    if (body.is_array() && !body.empty() && body.front().is_string() && !body.front().get<std::string>().empty()) {
      param = body.front().get<std::string>();
      // Best-effort cache: the answer is used whether or not it could be kept.
      (void)DeviceCgiManager::getInstance().saveServiceParam(group, *param);
    }
  }
  if (!param) {
    const auto entry = settings.initStrings.find(group);
    if (entry != settings.initStrings.end()) param = entry->second;
  }
  pending_.erase(group);
  answer->set(param);
}

}  // namespace device
