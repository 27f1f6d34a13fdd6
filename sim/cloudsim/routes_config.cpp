// The configuration hosts of the account client, each under a path prefix: "/cfg"
// (the default host) and "/cfg2", "/cfg3", "/cfg4" (the hosts of regions 2 to 4).
// Requests carry "uid", "token" and "appyy-token" of an account and the
// operating-system headers; a "dbArea" must name the prefix's region. Answers come
// from the account's `config` block and the devices' `config` blocks; a request whose
// "If-None-Match" equals the account's "hashTag" is answered 304.
#include <httplib.h>

#include "routes.h"

namespace cloudsim {

namespace {

struct ConfigHost {
  const char* prefix;
  const char* region;  // "" for the default host: any region but 2, 3 and 4
};
const ConfigHost kHosts[] = {{"/cfg", ""}, {"/cfg2", "2"}, {"/cfg3", "3"}, {"/cfg4", "4"}};

enum class Kind { UserSystem, UserCustom, DeviceCustom, DeviceVas, UserAds, Experiments, VoucherV2, AiJoy };

struct ConfigPath {
  const char* path;
  Kind kind;
  bool tagged;  // answers 304 for a matching "If-None-Match"
};
const ConfigPath kPaths[] = {
    {"/custom-config/api/config/get/user/system", Kind::UserSystem, false},
    {"/custom-config/api/config/get/user/custom", Kind::UserCustom, true},
    {"/custom-config/api/config/get/device/custom", Kind::DeviceCustom, true},
    {"/custom-config/api/config/get/device/vas", Kind::DeviceVas, true},
    {"/custom-config/api/config/get/user/ads", Kind::UserAds, true},
    {"/custom-config/api/experiments/evaluate", Kind::Experiments, true},
    {"/voucherClient/currentVoucher/selectVoucherByDeviceIdsV2", Kind::VoucherV2, false},
    {"/voucherClient/currentVoucher/selectVoucherByDeviceIds", Kind::AiJoy, false},
};

bool dbAreaFits(const httplib::Request& request, const ConfigHost& host, Kind kind) {
  if (!request.has_header("dbArea")) return true;
  const std::string area = request.get_header_value("dbArea");
  if (!integerText(area)) return false;
  if (kind == Kind::VoucherV2) return true;  // always on the default host
  if (*host.region) return area == host.region;
  return area != "2" && area != "3" && area != "4";
}

Json section(const Json& fixture, const char* name) {
  const Json config = fixture.value("config", Json::object());
  return config.is_object() ? config.value(name, Json::object()) : Json::object();
}

// The devices of a target list with their configuration of `name`.
Json deviceList(const CloudState& state, const Json& targets, const char* name) {
  Json list = Json::array();
  if (!targets.is_array()) return list;
  for (const auto& target : targets) {
    const std::string id = textOf(target, "id");
    const auto device = state.device(id);
    if (!device) continue;
    Json item = {{"targetId", id}};
    const Json own = section(device->fixture, name);
    for (const auto& [key, value] : own.items()) item[key] = value;
    list.push_back(std::move(item));
  }
  return list;
}

Json byDevice(const CloudState& state, const Json& ids, const char* name) {
  Json result = Json::object();
  if (!ids.is_array()) return result;
  for (const auto& id : ids) {
    if (!id.is_string()) continue;
    if (const auto device = state.device(id.get<std::string>())) result[id.get<std::string>()] = section(device->fixture, name);
  }
  return result;
}

Json dataOf(const CloudState& state, const Account& account, Kind kind, const Json& body, const std::string& tag) {
  switch (kind) {
    case Kind::UserSystem:
      return section(account.fixture, "system");
    case Kind::UserCustom:
      return section(account.fixture, "custom");
    case Kind::DeviceCustom:
      return Json{{"hashTag", tag}, {"deviceList", deviceList(state, body.value("targetInfoList", Json()), "custom")}};
    case Kind::DeviceVas:
      return Json{{"hashTag", tag}, {"deviceList", deviceList(state, body.value("targetInfoList", Json()), "vas")}};
    case Kind::UserAds: {
      Json ads = section(account.fixture, "ads");
      ads["hashTag"] = tag;
      return ads;
    }
    case Kind::Experiments:
      return section(account.fixture, "experiments");
    case Kind::VoucherV2:
      return Json{{"changed", textOf(body, "hash") != tag}, {"data", byDevice(state, body.value("deviceIds", Json()), "voucher")}};
    case Kind::AiJoy:
      return byDevice(state, body, "aiJoy");
  }
  return Json::object();
}

}  // namespace

void addConfigRoutes(Routes& routes) {
  CloudState& state = routes.state();
  for (const ConfigHost& host : kHosts) {
    for (const ConfigPath& path : kPaths) {
      routes.post(std::string(host.prefix) + path.path, [&state, host, path](const httplib::Request& request,
                                                                              httplib::Response& response,
                                                                              const Json&) {
        const auto uid = integerText(request.get_header_value("uid"));
        const std::string token = request.get_header_value("token");
        const auto account = uid ? state.authenticate(*uid, token, std::nullopt) : std::nullopt;
        if (!account || request.get_header_value("appyy-token") != token)
          return answer(response, 401, Json{{"status", 401}, {"message", "token invalid"}});
        if (!request.has_header("os_version") || !request.has_header("os_type") || !dbAreaFits(request, host, path.kind))
          return answer(response, 400, Json{{"status", 400}, {"message", "bad headers"}});
        // The AI status body is a bare list, which the route wrapper does not hand on.
        Json body = Json::parse(request.body, nullptr, false);
        if (body.is_discarded()) body = Json::object();
        const Json config = account->fixture.value("config", Json::object());
        const std::string tag = config.is_object() ? textOf(config, "hashTag") : std::string();
        if (path.tagged && !tag.empty() && request.get_header_value("If-None-Match") == tag) {
          response.status = 304;
          return;
        }
        answer(response, 200, Json{{"status", 200}, {"data", dataOf(state, *account, path.kind, body, tag)}, {"message", "success"}});
      });
    }
  }
}

}  // namespace cloudsim
