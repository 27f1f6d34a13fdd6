// The account summary, region list, function list, firmware, preset, sound, alarm
// message, cloud-area, log-upload and file routes of the main API and the gateway,
// and the older firmware host (plain HTTP). A user is known by "userid" and
// "authkey" in the body or, where the body has none, by the "uid" and "token"
// headers, within the region of the host addressed; devices answer from their
// `cloud` block.
#include <algorithm>
#include <filesystem>
#include <httplib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>

#include "picture_media.h"
#include "routes.h"
#include "routes_user.h"
#include "signatures.h"

namespace cloudsim {

namespace {

void keepUpload(const CloudState& state, const httplib::MultipartFormData& file) {
  static std::atomic<int> counter{0};
  const std::string folder = textOf(state.fixture(), "uploadFolder");
  if (folder.empty()) return;
  std::string name;
  for (const char c : file.filename)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') name += c;
  std::ofstream out(folder + "/" + std::to_string(++counter) + "-" + name, std::ios::binary);
  out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
}

// An upload is accepted with the expected token and a file part of the expected name.
// With the fixture's "uploadFolder", every accepted file is kept there as
// "<n>-<file name>" (n counts from 1; the name keeps letters, digits, ".", "-", "_").
void uploadRoute(Routes& routes, const std::string& path, const char* tokenHeader, const char* tokenPrefix,
                 const char* part) {
  routes.post(path, [&state = routes.state(), tokenHeader, tokenPrefix, part](const httplib::Request& request,
                                                                              httplib::Response& response,
                                                                              const Json&) {
    if (request.get_header_value(tokenHeader).rfind(tokenPrefix, 0) != 0)
      return answer(response, 401, Json{{"code", 401}, {"msg", "upload token invalid"}});
    if (!request.has_file(part)) return answer(response, 400, Json{{"code", 400}, {"msg", "no file"}});
    keepUpload(state, request.get_file_value(part));
    ok(response);
  });
}

}  // namespace

std::optional<Account> requestUser(const CloudState& state, const httplib::Request& request,
                                   httplib::Response& response, const Json& body) {
  if (!hasClientHeaders(request)) {
    answer(response, 400, Json{{"code", 400}, {"msg", "missing client headers"}});
    return std::nullopt;
  }
  auto userid = integerOf(body, "userid");
  std::string authkey = textOf(body, "authkey");
  if (!userid) userid = integerText(request.get_header_value("uid"));
  if (authkey.empty()) authkey = request.get_header_value("token");
  auto account =
      userid ? state.authenticate(*userid, authkey, state.regionOfHost(request.get_header_value("Host"))) : std::nullopt;
  if (!account) answer(response, 401, kTokenInvalid);
  return account;
}

// The user's own device named by `key` of the body, or none (then answered 404).
std::optional<Device> ownDevice(const CloudState& state, const Account& account, const Json& body, const char* key,
                                httplib::Response& response) {
  auto device = state.device(textOf(body, key));
  if (!device || device->owner != account.userid) {
    answer(response, 404, Json{{"code", 404}, {"msg", "no such device"}});
    return std::nullopt;
  }
  return device;
}

// The preset pictures uploaded for a device: (number, file name "Preset_<uid>_<n>.jpg").
std::vector<std::pair<int, std::string>> uploadedPresetPictures(const CloudState& state, const std::string& uid) {
  std::vector<std::pair<int, std::string>> found;
  const std::string folder = textOf(state.fixture(), "uploadFolder");
  if (folder.empty() || uid.empty() || !std::filesystem::is_directory(folder)) return found;
  const std::string prefix = "Preset_" + uid + "_";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0 || !name.ends_with(".jpg")) continue;
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (number.size() == 1 && number[0] >= '1' && number[0] <= '5') found.emplace_back(number[0] - '0', name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

Json cloudOf(const Device& device) {
  const auto found = device.fixture.find("cloud");
  return found != device.fixture.end() && found->is_object() ? *found : Json();
}

std::string hostUrl(const httplib::Request& request) { return "https://" + request.get_header_value("Host"); }

std::string logUploadToken(const Account& account) { return "log-up-" + md5Hex("log:" + account.authkey).substr(0, 20); }

std::string avatarUploadToken(const Account& account) {
  return "avatar-upload-" + md5Hex("avatar:" + account.authkey).substr(0, 16);
}

int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void userPost(Routes& routes, const std::string& path, UserHandler handle) {
  CloudState& state = routes.state();
  routes.post(path, [&state, handle](const httplib::Request& request, httplib::Response& response, const Json& body) {
    if (const auto account = requestUser(state, request, response, body)) handle(state, *account, request, response, body);
  });
}

void userGet(Routes& routes, const std::string& path, UserHandler handle) {
  CloudState& state = routes.state();
  routes.get(path, [&state, handle](const httplib::Request& request, httplib::Response& response, const Json&) {
    Json query = Json::object();
    for (const auto& [name, value] : request.params) query[name] = value;
    if (const auto account = requestUser(state, request, response, Json::object()))
      handle(state, *account, request, response, query);
  });
}

void ok(httplib::Response& response, Json extra) {
  Json body = {{"code", 200}};
  for (auto& [key, value] : extra.items()) body[key] = value;
  answer(response, 200, body);
}

void addMediaRoutes(Routes& routes) {
  CloudState& state = routes.state();

  // The summary of the account named by "userid" (the holder of a device, say); the
  // caller is known by the "uid" and "token" headers, else by the body.
  routes.post("/user/summary", [&state](const httplib::Request& request, httplib::Response& response,
                                        const Json& body) {
    const Json caller = request.has_header("uid")
                            ? Json{{"userid", request.get_header_value("uid")},
                                   {"authkey", request.get_header_value("token")}}
                            : body;
    if (!requestUser(state, request, response, caller)) return;
    const auto userid = integerOf(body, "userid");
    const auto account = userid ? state.account(*userid) : std::nullopt;
    if (!account) return answer(response, 404, Json{{"code", 404}, {"msg", "no such user"}});
    const Json profile = account->fixture.value("profile", Json::object());
    Json summary = {{"userid", account->userid}, {"name", account->name}};
    // A profile without a real name answers null, as the service does for such accounts.
    summary["realname"] = profile.contains("realname") ? profile["realname"] : Json();
    if (account->name.empty()) summary["name"] = Json();
    ok(response, summary);
  });

  routes.post("/config", [&state = routes.state()](const httplib::Request& request, httplib::Response& response,
                                                  const Json& body) {
    if (!hasClientHeaders(request) || textOf(body, "key").empty())
      return answer(response, 400, Json{{"code", 400}, {"msg", "bad request"}});
    // Region lists by their language key, as the login page asks for them.
    const Json& lists = state.fixture().contains("regionLists") ? state.fixture()["regionLists"] : Json::object();
    if (lists.is_object() && lists.contains(textOf(body, "key"))) return answer(response, 200, lists[textOf(body, "key")]);
    ok(response, Json{{"data", Json::array({Json{{"code", "1"}, {"name", "Asia"}}, Json{{"code", "2"}, {"name", "Americas"}},
                                            Json{{"code", "3"}, {"name", "United States"}},
                                            Json{{"code", "4"}, {"name", "Europe"}}})}});
  });

  // The account's "language" block of the fixture ({"mode": "support"|"unSupport",
  // "data": [codes]}; null: the service customises nothing and answers without one),
  // else a default list.
  userPost(routes, "/functionList", [](auto&, const Account& account, auto&, auto& response, const Json&) {
    if (!account.fixture.contains("language"))
      return ok(response, Json{{"language", {{"mode", "1"}, {"data", Json::array({"zh", "en", "de"})}}}});
    const Json& language = account.fixture["language"];
    ok(response, language.is_null() ? Json::object() : Json{{"language", language}});
  });
  userPost(routes, "/user/config/firmware/show", [](auto&, const Account&, auto&, auto& response, const Json&) {
    ok(response, Json{{"state", "1"}});
  });

  routes.post("/firmware", [&state](const httplib::Request& request, httplib::Response& response, const Json& body) {
    if (!hasClientHeaders(request) || textOf(body, "protocol") != "https" || textOf(body, "version").empty())
      return answer(response, 400, Json{{"code", 400}, {"msg", "bad request"}});
    // The fixture's "firmware" map answers per asked version ("{host}" becomes this
    // server); other versions get the default answer.
    const Json& firmware = state.fixture().contains("firmware") ? state.fixture()["firmware"] : Json();
    if (firmware.is_object() && firmware.contains(textOf(body, "version"))) {
      Json data = firmware[textOf(body, "version")];
      if (data.is_object() && data.contains("url") && data["url"].is_string()) {
        std::string url = data["url"].get<std::string>();
        if (const auto at = url.find("{host}"); at != std::string::npos) url.replace(at, 6, hostUrl(request));
        data["url"] = url;
      }
      return ok(response, data);
    }
    ok(response, Json{{"version", "3.1.0"},
                      {"level", "弱提醒"},
                      {"description", "stability fixes"},
                      {"url", hostUrl(request) + "/files/firmware-3.1.0.bin"},
                      {"MD5", md5Hex("firmware-3.1.0")}});
  });

  // Presets of pan-tilt cameras.
  userPost(routes, "/D001/token", [](auto& state, const Account& account, auto&, auto& response, const Json& body) {
    if (ownDevice(state, account, body, "uid", response))
      ok(response, Json{{"token", "preset-upload-" + textOf(body, "uid") + "-" + textOf(body, "index")}});
  });
  // The answer is a map "Preset_<uid>_<n>" -> picture address: the device's fixture
  // presets ({"index", "url"}, a relative url below this server) and the pictures
  // uploaded for it (served at "/objects/<key>").
  userPost(routes, "/D001/show", [](auto& state, const Account& account, const httplib::Request& request,
                                    auto& response, const Json& body) {
    const auto device = ownDevice(state, account, body, "uid", response);
    if (!device) return;
    const std::string uid = textOf(body, "uid");
    Json pictures = Json::object();
    const Json cloud = cloudOf(*device);
    const Json presets = cloud.is_object() ? cloud.value("presets", Json::array()) : Json::array();
    for (const Json& preset : presets) {
      if (!preset.is_object()) continue;
      std::string url = textOf(preset, "url");
      if (url.rfind("http", 0) != 0) url = hostUrl(request) + "/" + url;
      pictures["Preset_" + uid + "_" + textOf(preset, "index")] = url;
    }
    for (const auto& [number, key] : uploadedPresetPictures(state, uid))
      pictures["Preset_" + uid + "_" + std::to_string(number)] = hostUrl(request) + "/objects/" + key;
    answer(response, 200, pictures);
  });
  // Forgets the uploaded picture of the preset "index" (1 to 5).
  userPost(routes, "/D001/delete", [](auto& state, const Account& account, auto&, auto& response, const Json& body) {
    if (!ownDevice(state, account, body, "uid", response)) return;
    const std::string uid = textOf(body, "uid");
    for (const auto& [number, key] : uploadedPresetPictures(state, uid))
      if (std::to_string(number) == textOf(body, "index"))
        std::filesystem::remove(std::filesystem::path(textOf(state.fixture(), "uploadFolder")) / key);
    ok(response);
  });

  // Alarm sounds: the payload must be JSON text with the sound's name and save time.
  // An account whose fixture names "soundTokenStatus" gets that status instead, and one
  // naming "soundUploadAddress" is sent there to upload.
  userPost(routes, "/resources/private/token", [](auto& state, const Account& account, const httplib::Request& request,
                                                   auto& response, const Json& body) {
    if (account.fixture.contains("soundTokenStatus"))
      return answer(response, account.fixture["soundTokenStatus"].get<int>(), Json{{"code", 500}, {"msg", "no token"}});
    const Json payload = Json::parse(textOf(body, "payload"), nullptr, false);
    if (textOf(body, "type") != "voice" || !payload.is_object() || !payload.contains("name") ||
        !payload["name"].is_string() || !payload.contains("saveTime") || !payload["saveTime"].is_string())
      return answer(response, 400, Json{{"code", 400}, {"msg", "bad payload"}});
    const std::string token = "sound-upload-" + md5Hex(payload.dump()).substr(0, 12);
    state.expectSound(token, account.userid, payload);
    const std::string address = account.fixture.value("soundUploadAddress", hostUrl(request) + "/upload/sound");
    ok(response, Json{{"access_token", token}, {"url", address}});
  });
  // A voice upload with its token: the file is kept and the account lists it.
  routes.post("/upload/sound", [&state](const httplib::Request& request, httplib::Response& response, const Json&) {
    const std::string token = request.get_header_value("access_token");
    if (token.rfind("sound-upload-", 0) != 0)
      return answer(response, 401, Json{{"code", 401}, {"msg", "upload token invalid"}});
    if (!request.has_file("filename")) return answer(response, 400, Json{{"code", 400}, {"msg", "no file"}});
    const auto file = request.get_file_value("filename");
    keepUpload(state, file);
    state.keepSound(token, file.filename, hostUrl(request) + "/objects/sounds/" + file.filename);
    ok(response);
  });
  // The account's voices: the fixture's "sounds", then those it uploaded.
  userPost(routes, "/resources/private/show", [](auto& state, const Account& account, auto&, auto& response,
                                                  const Json&) {
    Json sounds = account.fixture.value("sounds", Json::array());
    for (const Json& uploaded : state.uploadedSounds(account.userid)) sounds.push_back(uploaded);
    ok(response, Json{{"data", sounds}});
  });
  // Built-in voices by language: the fixture's "publicSounds" {"<language>": [{"name",
  // "url", "path"}]}, "en" for a language it lacks.
  routes.post("/resources/public/show", [&state](const httplib::Request& request, httplib::Response& response,
                                                  const Json& body) {
    if (!hasClientHeaders(request)) return answer(response, 400, Json{{"code", 400}});
    const Json voices = state.fixture().value("publicSounds", Json::object());
    const std::string language = textOf(body, "language");
    Json list = Json::array();
    if (voices.is_object() && voices.contains(language) && voices[language].is_array()) list = voices[language];
    else if (voices.is_object() && voices.contains("en") && voices["en"].is_array()) list = voices["en"];
    ok(response, Json{{"list", list}});
  });

  // The device's cloud area: 550 without cloud storage.
  userPost(routes, "/D004/area/show", [](auto& state, const Account& account, const httplib::Request& request,
                                         auto& response, const Json& body) {
    const auto device = ownDevice(state, account, body, "uid", response);
    if (!device) return;
    const Json cloud = cloudOf(*device);
    if (!cloud.is_object() || textOf(cloud, "licenseKey").empty())
      return answer(response, 550, Json{{"code", 550}, {"msg", "no cloud storage"}});
    ok(response, Json{{"url", hostUrl(request) + "/cloudarea"}, {"licenseKey", textOf(cloud, "licenseKey")}});
  });

  // Log uploads: the switches hand out a token that the upload host checks.
  userPost(routes, "/logService/client/switch", [](auto&, const Account& account, auto&, auto& response, const Json&) {
    answer(response, 200,
           Json{{"status", 1}, {"deadline", nowSeconds() + 3600}, {"token", logUploadToken(account)}, {"zone", "z0"}});
  });
  userPost(routes, "/logService/operate/switch", [](auto&, const Account& account, const httplib::Request& request,
                                                    auto& response, const Json&) {
    answer(response, 200,
           Json{{"status", 1},
                {"deadline", nowSeconds() + 3600},
                {"token", logUploadToken(account)},
                {"host", hostUrl(request) + "/logupload"}});
  });
  uploadRoute(routes, "/logupload/android", "accesstoken", "log-up-", "files");
  uploadRoute(routes, "/logupload/", "accesstoken", "log-up-", "files");
  addDownloadFileRoutes(routes);
}

void addDownloadFileRoutes(Routes& routes) {
  CloudState& state = routes.state();
  // Files for downloads: the fixture's `files` (name -> text, or {"filler": N} for N
  // bytes of filler, with "cut_at": M the connection ends after M of them; or
  // {"picture": {...}} for a JPEG or PNG picture cloudsim makes).
  routes.get(R"(/files/([^/]+))", [&state](const httplib::Request& request, httplib::Response& response, const Json&) {
    const Json files = state.fixture().value("files", Json::object());
    const std::string name = request.matches[1];
    if (files.is_object() && files.contains(name) && files[name].is_object() && files[name].contains("filler")) {
      constexpr uint64_t kMaxFiller = 512ull * 1024 * 1024;
      const uint64_t size = std::min<uint64_t>(files[name].value("filler", uint64_t{0}), kMaxFiller);
      const uint64_t cutAt = std::min<uint64_t>(files[name].value("cut_at", size), size);
      response.status = 200;
      response.set_content_provider(size, "application/octet-stream",
                                    [cutAt](size_t offset, size_t length, httplib::DataSink& sink) {
                                      if (offset >= cutAt) return false;  // the connection ends
                                      const std::string block(std::min<size_t>(length, std::min<size_t>(65536, cutAt - offset)), 'x');
                                      return sink.write(block.data(), block.size());
                                    });
      return;
    }
    if (files.is_object() && files.contains(name) && files[name].is_object() && files[name].contains("picture")) {
      std::string bytes, type, error;
      if (!madePicture(files[name]["picture"], &bytes, &type, &error))
        return answer(response, 500, Json{{"code", 500}, {"msg", error}});
      response.status = 200;
      response.set_content(bytes, type);
      return;
    }
    if (!files.is_object() || !files.contains(name) || !files[name].is_string())
      return serveFolderFile(state, name, response);
    response.status = 200;
    response.set_content(files[name].get<std::string>(), "application/octet-stream");
  });
}

void addLegacyFirmwareRoutes(Routes& routes) {
  CloudState& state = routes.state();
  // The version is one path segment; a session token never comes here. The fixture's
  // "legacy_firmware" values replace the offered firmware's ("name", "download_file",
  // "download_server", "MD5"; the server's "{host}" becomes the request's Host), and the
  // values under the asked version in "legacy_firmware_versions" replace those.
  routes.get(R"(/firmware/(.+)/cn)", [&state](const httplib::Request& request, httplib::Response& response, const Json&) {
    if (request.has_header("uid") || request.has_header("token"))
      return answer(response, 400, Json{{"code", 400}, {"msg", "credentials over plain HTTP"}});
    Json offer{{"name", "3.1.0"},
               {"current", std::string(request.matches[1])},
               {"download_file", "firmware-3.1.0.bin"},
               {"download_server", "http://{host}/files/"},
               {"MD5", md5Hex("firmware-3.1.0")}};
    const Json scripted = state.fixture().value("legacy_firmware", Json::object());
    if (scripted.is_object())
      for (const auto& [key, value] : scripted.items()) offer[key] = value;
    // "legacy_firmware_versions" answers per asked version on top of that.
    const Json byVersion = state.fixture().value("legacy_firmware_versions", Json::object());
    const std::string asked = request.matches[1];
    if (byVersion.is_object() && byVersion.contains(asked) && byVersion[asked].is_object())
      for (const auto& [key, value] : byVersion[asked].items()) offer[key] = value;
    if (offer["download_server"].is_string()) {
      std::string server = offer["download_server"].get<std::string>();
      if (const auto at = server.find("{host}"); at != std::string::npos)
        server.replace(at, 6, request.get_header_value("Host"));
      offer["download_server"] = server;
    }
    answer(response, 200, offer);
  });
}

}  // namespace cloudsim
