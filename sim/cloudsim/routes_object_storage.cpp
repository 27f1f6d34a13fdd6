// The object storage the cloud-file plugin uploads to (POST "/objects/upload",
// multipart: "key", "upToken" and the part "file"), on the HTTPS servers and on the
// plain-HTTP listener. A token must be one the main API handed out for that key
// ("preset-upload-<did>-<n>" for "Preset_<did>_<n>.jpg"); the file is kept under the
// fixture's "uploadFolder" by its key, so tests can look at what arrived.
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "routes.h"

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

}  // namespace

void addObjectStorageRoutes(Routes& routes) {
  CloudState& state = routes.state();
  routes.post("/objects/upload", [&state](const httplib::Request& request, httplib::Response& response, const Json&) {
    const std::string key = request.has_file("key") ? request.get_file_value("key").content : "";
    const std::string token = request.has_file("upToken") ? request.get_file_value("upToken").content : "";
    if (!plainName(key) || !request.has_file("file"))
      return answer(response, 400, Json{{"code", 400}, {"msg", "key and file needed"}});
    const auto expected = tokenForKey(key);
    if (!expected || token != *expected) return answer(response, 401, Json{{"code", 401}, {"msg", "token invalid"}});
    const std::string folder = textOf(state.fixture(), "uploadFolder");
    if (!folder.empty()) {
      std::ofstream out(std::filesystem::path(folder) / key, std::ios::binary | std::ios::trunc);
      const std::string& bytes = request.get_file_value("file").content;
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) return answer(response, 500, Json{{"code", 500}, {"msg", "cannot store"}});
    }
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
