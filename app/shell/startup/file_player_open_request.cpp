/*
 * Converts file-player requests to and from JSON and decides how the server treats a received
 * line. A line is decoded as UTF-8, parsed with a bounded depth and then read as a request; the
 * stage at which it fails selects the verdict. Opened-file events are read here too, with the same
 * trimming and the same skipping of items that are not text.
 */
#include "shell/startup/file_player_open_request.h"

#include <QStringDecoder>
#include <nlohmann/json.hpp>

#include "core/json_util.h"

namespace shell {
namespace {

constexpr int kMaxRequestDepth = 8;

}  // namespace

nlohmann::json toJson(const FilePlayerOpenRequest& request) {
  nlohmann::json playlist = nlohmann::json::array();
  for (const QString& path : request.playlist) playlist.push_back(path.toStdString());
  return {{"entryFile", request.entryFile.toStdString()}, {"playlist", playlist}, {"focusOnly", request.focusOnly}};
}

std::optional<FilePlayerOpenRequest> filePlayerOpenRequestFromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  // Focus wins over any files in the same map. A value that is not a boolean, such as the text
  // "true", is ignored and the entry file is read instead.
  if (const auto focus = value.find("focusOnly"); focus != value.end() && focus->is_boolean() && focus->get<bool>())
    return FilePlayerOpenRequest{{}, {}, true};
  FilePlayerOpenRequest request;
  if (const auto entry = value.find("entryFile"); entry != value.end() && entry->is_string())
    request.entryFile = QString::fromStdString(entry->get<std::string>()).trimmed();
  if (request.entryFile.isEmpty()) return std::nullopt;
  // A playlist of the wrong type is passed over here and the entry alone is kept; the stricter
  // rule is in readRequestLine.
  if (const auto playlist = value.find("playlist"); playlist != value.end() && playlist->is_array()) {
    for (const auto& item : *playlist) {
      if (!item.is_string()) continue;
      const QString path = QString::fromStdString(item.get<std::string>()).trimmed();
      if (!path.isEmpty()) request.playlist << path;
    }
  }
  return request;
}

RequestLineVerdict readRequestLine(const QByteArray& line) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(line);
  // The empty braces give the default verdict, whose kind is close.
  if (utf8.hasError()) return {};
  const auto value = core::json::parseBounded(text.toStdString(), kMaxRequestDepth);
  if (!value) return {RequestLineVerdict::Kind::noAnswer, {}};
  // Checked before the conversion, which would otherwise accept such a map with an empty playlist.
  if (value->is_object()) {
    const auto playlist = value->find("playlist");
    if (playlist != value->end() && !playlist->is_array()) return {RequestLineVerdict::Kind::noAnswer, {}};
  }
  // Valid JSON that is not a map, such as [1], also ends as "invalid".
  const auto request = filePlayerOpenRequestFromJson(*value);
  if (!request) return {RequestLineVerdict::Kind::invalid, {}};
  return {RequestLineVerdict::Kind::accepted, *request};
}

QStringList openedFilePaths(const nlohmann::json& event) {
  QStringList paths;
  auto add = [&](const nlohmann::json& item) {
    if (!item.is_string()) return;
    const QString path = QString::fromStdString(item.get<std::string>()).trimmed();
    if (!path.isEmpty()) paths << path;
  };
  if (event.is_string()) add(event);
  if (event.is_array())
    for (const auto& item : event) add(item);
  return paths;
}

}  // namespace shell
