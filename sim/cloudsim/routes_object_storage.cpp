// The object storage the cloud-file plugin uploads to (POST "/objects/upload",
// multipart: "key", "upToken" and the part "file"), on the HTTPS servers and on the
// plain-HTTP listener. A token must be one the main API handed out for that key
// ("preset-upload-<did>-<n>" for "Preset_<did>_<n>.jpg"); the file is kept under the
// fixture's "uploadFolder" by its key, so tests can look at what arrived.
// An avatar comes with "userid" in place of "key" and the token "/user/avatar/token"
// gave that account: a JPEG of at most 100 KiB, kept as "avatar_<userid>.jpg", whose
// address becomes the profile's avatar.
#include <httplib.h>

#include <charconv>
#include <filesystem>
#include <fstream>

#include "routes.h"
#include "routes_user.h"

namespace cloudsim {

namespace {

// The token a key needs; none for keys this store does not take.
std::optional<std::string> tokenForKey(const std::string& key) {
  static const std::string kPrefix = "Preset_";
  static const std::string kSuffix = ".jpg";
  if (key.size() <= kPrefix.size() + kSuffix.size() || key.rfind(kPrefix, 0) != 0 || !key.ends_with(kSuffix))
    return std::nullopt;
  const std::string middle = key.substr(kPrefix.size(), key.size() - kPrefix.size() - kSuffix.size());
  const auto split = middle.rfind('_');
  if (split == std::string::npos || split == 0 || split + 1 == middle.size()) return std::nullopt;
  return "preset-upload-" + middle.substr(0, split) + "-" + middle.substr(split + 1);
}

// A key is kept as one plain file name.
bool plainName(const std::string& key) {
  return !key.empty() && key != "." && key != ".." && key.find('/') == std::string::npos &&
         key.find('\\') == std::string::npos;
}

constexpr size_t kMaxAvatarBytes = 102400;

bool storeObject(const CloudState& state, const std::string& key, const std::string& bytes) {
  const std::string folder = textOf(state.fixture(), "uploadFolder");
  if (folder.empty()) return true;
  std::ofstream out(std::filesystem::path(folder) / key, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool isJpeg(const std::string& bytes) { return bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0; }

void uploadAvatar(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  const std::string userid = request.get_file_value("userid").content;
  const std::string token = request.has_file("upToken") ? request.get_file_value("upToken").content : "";
  int64_t id = 0;
  const auto [end, error] = std::from_chars(userid.data(), userid.data() + userid.size(), id);
  const auto account = error == std::errc() && end == userid.data() + userid.size() ? state.account(id) : std::nullopt;
  if (!account || token != avatarUploadToken(*account))
    return answer(response, 401, Json{{"code", 401}, {"msg", "token invalid"}});
  if (!request.has_file("file")) return answer(response, 400, Json{{"code", 400}, {"msg", "file needed"}});
  const std::string& bytes = request.get_file_value("file").content;
  if (bytes.size() > kMaxAvatarBytes) return answer(response, 413, Json{{"code", 413}, {"msg", "file too large"}});
  if (!isJpeg(bytes)) return answer(response, 400, Json{{"code", 400}, {"msg", "not a JPEG"}});
  const std::string key = "avatar_" + userid + ".jpg";
  if (!storeObject(state, key, bytes) || !state.setAvatar(id, hostUrl(request) + "/objects/" + key))
    return answer(response, 500, Json{{"code", 500}, {"msg", "cannot store"}});
  answer(response, 200, Json{{"code", 200}, {"key", key}});
}

}  // namespace

void addObjectStorageRoutes(Routes& routes) {
  CloudState& state = routes.state();
  routes.post("/objects/upload", [&state](const httplib::Request& request, httplib::Response& response, const Json&) {
    if (!request.has_file("key") && request.has_file("userid")) return uploadAvatar(state, request, response);
    const std::string key = request.has_file("key") ? request.get_file_value("key").content : "";
    const std::string token = request.has_file("upToken") ? request.get_file_value("upToken").content : "";
    if (!plainName(key) || !request.has_file("file"))
      return answer(response, 400, Json{{"code", 400}, {"msg", "key and file needed"}});
    const auto expected = tokenForKey(key);
    if (!expected || token != *expected) return answer(response, 401, Json{{"code", 401}, {"msg", "token invalid"}});
    if (!storeObject(state, key, request.get_file_value("file").content))
      return answer(response, 500, Json{{"code", 500}, {"msg", "cannot store"}});
    answer(response, 200, Json{{"code", 200}, {"key", key}});
  });
  // What was uploaded, by its key (pictures as JPEG).
  routes.get(R"(/objects/([^/]+))", [&state](const httplib::Request& request, httplib::Response& response, const Json&) {
    const std::string key = request.matches[1];
    const std::string folder = textOf(state.fixture(), "uploadFolder");
    std::ifstream in(std::filesystem::path(folder) / key, std::ios::binary);
    if (folder.empty() || !plainName(key) || !in) return answer(response, 404, Json{{"code", 404}});
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    response.status = 200;
    response.set_content(bytes, key.ends_with(".jpg") ? "image/jpeg" : "application/octet-stream");
  });
}

}  // namespace cloudsim
