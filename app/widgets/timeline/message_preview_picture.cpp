#include "widgets/timeline/message_preview_picture.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <QUrlQuery>
#include <sys/stat.h>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/http_client.h"
#include "core/json_util.h"
#include "logging/kq_log.h"
#include "model/providers/messages/message_manager.h"
#include "model/providers/video/message_video_provider.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/message_model.h"
#include "model/view_model/device_info.h"
#include "platform/user_info.h"
#include "widgets/timeline/message_picture_sources.h"
#include "widgets/timeline/message_preview_card_layout.h"

namespace widgets {

namespace message_preview_picture {

using Json = nlohmann::json;

constexpr std::string_view kCloudImageFailed = "request message preview cloud image failed: ";
constexpr std::string_view kCapabilityFailed = "read unite preview cover capability failed: ";
constexpr std::string_view kUniteCoverFailed = "request unite preview cover failed: ";
constexpr std::string_view kDownloadFailed = "download message preview cover failed: ";

void debugLine(const std::string& text) { KQLog::debug(text); }

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

template <typename AnyJson>
std::optional<std::string> nonEmptyText(const AnyJson& body, const std::string& name) {
  if (!body.is_object()) return std::nullopt;
  const auto found = body.find(name);
  if (found == body.end() || !found->is_string() || found->template get<std::string>().empty()) return std::nullopt;
  return found->template get<std::string>();
}

std::string completed(const std::string& address) {
  if (startsWith(address, "/")) return cloud_api::AppWebApi::getInstance()->baseUrl() + address;
  return address;
}

// What may be fetched: https, or http where the settings allow it.
std::optional<std::string> acceptedPictureAddress(const std::string& address) {
  const model::cloud_day::Json value = address;
  return model::video_index::acceptedAddress(&value);
}

QCoro::Task<std::optional<std::string>> cloudPictureAddress(std::shared_ptr<model::MessageModel> message,
                                                            std::string fileId) {
  try {
    const auto entry = model::video_index::deviceEntry(message->deviceId);
    const auto user = model::video_index::signedInUser();
    if (!entry || !user) co_return std::nullopt;
    const auto api = cloud_api::AppWebApi::getInstance();
    if (!entry->cloudLicenseKey || entry->cloudLicenseKey->empty() || !entry->cloudUrl || entry->cloudUrl->empty()) {
      const cloud_api::HttpAnswer licence =
          co_await api->requestlicensekey(user->id, user->authKey, message->deviceId, nullptr);
      if (licence.statusCode == 200 && licence.data.is_object()) {
        if (auto url = nonEmptyText(licence.data, "url")) entry->cloudUrl = *url;
        if (auto key = nonEmptyText(licence.data, "licenseKey")) entry->cloudLicenseKey = *key;
      }
    }
    if (!entry->cloudLicenseKey || entry->cloudLicenseKey->empty() || !entry->cloudUrl || entry->cloudUrl->empty())
      co_return std::nullopt;
    auto groups = std::make_shared<model::MessageManager::Groups>();
    (void)co_await model::MessageManager::getInstance().requestCloudMessage(message->dateTime, entry, nullptr, groups);
    const QTime time = message->dateTime.time();
    const auto key =
        model::cloudMessageSegmentKey(*groups, fileId, time.hour() * 3600 + time.minute() * 60 + time.second());
    if (!key) co_return std::nullopt;
    std::vector<std::string> keys;
    keys.push_back(*key);
    const cloud_api::HttpAnswer video =
        co_await api->requestCloudVideo(*entry->cloudUrl, *entry->cloudLicenseKey, std::move(keys), entry->id(), nullptr);
    if (video.statusCode != 200 || !video.data.is_array() || video.data.empty()) co_return std::nullopt;
    const auto videoUrl = nonEmptyText(video.data.front(), "url");
    if (!videoUrl) co_return std::nullopt;
    const cloud_api::HttpAnswer cover =
        co_await api->requestCloudCover(*entry->cloudUrl, *entry->cloudLicenseKey, *videoUrl, entry->id());
    if (cover.statusCode != 200) co_return std::nullopt;
    co_return nonEmptyText(cover.data, "url");
  } catch (const std::exception& error) {
    debugLine(std::string(kCloudImageFailed) + error.what());
  }
  co_return std::nullopt;
}

QCoro::Task<bool> fetchInto(std::string address, std::filesystem::path file) {
  co_return co_await downloadMessagePreviewPicture(std::move(address), std::move(file));
}

}  // namespace message_preview_picture

using namespace message_preview_picture;

std::string completeMessagePictureAddress(const std::string& address) { return completed(address); }

QCoro::Task<std::optional<std::string>> messageCloudPictureAddress(std::shared_ptr<model::MessageModel> message,
                                                                   std::string fileId) {
  return cloudPictureAddress(std::move(message), std::move(fileId));
}

std::filesystem::path messagePreviewCacheFolder() {
  const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  const std::filesystem::path folder =
      std::filesystem::path(root.toStdString()) / "app_torvik_desktop" / "message_preview";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Only this user may place pictures here.
  ::chmod(folder.parent_path().c_str(), 0700);
  ::chmod(folder.c_str(), 0700);
  return folder;
}

std::filesystem::path messagePreviewCacheFile(const std::string& key) {
  std::string name = key;
  for (char& c : name)
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  return messagePreviewCacheFolder() / (name + ".jpg");
}

QCoro::Task<std::optional<std::string>> messagePreviewUniteCoverAddress(std::shared_ptr<model::MessageModel> message,
                                                                        int channel) {
  try {
    if (!message->aovTimeLineModel) co_return std::nullopt;
    const auto params = _messagePreviewUniteImageParams(*message->aovTimeLineModel, channel);
    if (!params) co_return std::nullopt;
    const auto user = model::video_index::signedInUser();
    if (!user) co_return std::nullopt;
    const auto api = cloud_api::AppWebApi::getInstance();
    std::string endpoint = api->getUniteHost() + "/UCS/cover";
    std::string provider = "qiNiu";
    std::string bucket = "ucs-101";
    const std::string uid = std::to_string(user->id);
    try {
      const auto storage = model::video_index::cloudStorageOf(uid, message->deviceId);
      if (storage.is_object()) {
        const auto apis = storage.find("apis");
        if (apis != storage.end() && apis->is_object()) {
          const auto cover = apis->find("cover");
          if (cover != apis->end())
            if (auto accepted = model::video_index::acceptedAddress(&*cover)) endpoint = *accepted;
        }
        if (auto value = nonEmptyText(storage, "provider")) provider = *value;
        if (auto value = nonEmptyText(storage, "bucket")) bucket = *value;
      }
    } catch (const std::exception& error) {
      debugLine(std::string(kCapabilityFailed) + error.what());
    }
    std::string userValue = uid;
    if (const auto entry = model::video_index::deviceEntry(message->deviceId); entry && !entry->doubleCheck.empty())
      userValue = entry->doubleCheck;
    bool ok = false;
    const int channelNumber = QString::fromStdString(params->channel).toInt(&ok);
    const cloud_api::HttpAnswer answer =
        co_await api->requestUniteCloudImageUrl(endpoint, message->deviceId, userValue, ok ? channelNumber : 0,
                                                params->start, params->end, params->name, provider, bucket);
    if (answer.statusCode != 200 || !answer.data.is_object()) co_return std::nullopt;
    const auto code = answer.data.find("code");
    if (code == answer.data.end() || !code->is_number_integer() || code->get<int64_t>() != 200) co_return std::nullopt;
    const auto data = answer.data.find("data");
    if (data == answer.data.end()) co_return std::nullopt;
    co_return nonEmptyText(*data, "url");
  } catch (const std::exception& error) {
    debugLine(std::string(kUniteCoverFailed) + error.what());
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<std::string>> messagePreviewPictureAddress(std::shared_ptr<model::MessageModel> message,
                                                                     int channel) {
  std::optional<std::string> address;
  if (const auto cover = _readMessagePreviewCover(*message)) {
    if (startsWith(*cover, "http://") || startsWith(*cover, "https://")) {
      address = *cover;
    } else if (startsWith(*cover, "/")) {
      address = completed(*cover);
    } else {
      const auto user = model::video_index::signedInUser();
      if (!user) co_return std::nullopt;
      const cloud_api::HttpAnswer answer =
          co_await cloud_api::AppWebApi::getInstance()->requestD1ImageUrl(user->id, user->authKey, *cover);
      if (answer.statusCode == 200) address = nonEmptyText(answer.data, "url");
      if (!address) address = _firstMessagePreviewUniteImageUrl(*message, channel);
    }
  } else {
    if (const auto fileId = _readMessagePreviewFileId(*message)) address = co_await cloudPictureAddress(message, *fileId);
    if (!address) address = _firstMessagePreviewUniteImageUrl(*message, channel);
  }
  if (!address && _hasMessagePreviewUniteCandidate(*message))
    address = co_await messagePreviewUniteCoverAddress(message, channel);
  co_return address;
}

QCoro::Task<bool> downloadMessagePreviewPicture(std::string address, std::filesystem::path file) {
  const QString trimmed = QString::fromStdString(address).trimmed();
  if (trimmed.isEmpty()) co_return false;
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  std::string url = trimmed.toStdString();
  if (!startsWith(url, "http://") && !startsWith(url, "https://") && !startsWith(url, "/")) co_return false;
  url = completed(url);
  const auto accepted = acceptedPictureAddress(url);
  if (!accepted) co_return false;
  try {
    cloud_api::http::ClientSettings settings;
    settings.connectTimeout = kMessagePreviewConnectTimeout;
    settings.maxAnswerBytes = kMessagePreviewMaxBytes;
    settings.validateStatus = cloud_api::http::ClientSettings::acceptEveryStatus;
    auto client = std::make_shared<cloud_api::http::HttpClient>(settings);
    // A named request: temporaries of default arguments inside a co_await are not safe
    // with the compiler in use.
    cloud_api::http::RequestOptions request;
    request.method = "GET";
    request.path = *accepted;
    auto sending = client->send(std::move(request));
    const cloud_api::http::HttpResult result = co_await std::move(sending);
    client.reset();  // closed at once
    const bool answered = result.ok() && result.response().statusCode == 200;
    const QByteArray body = answered && result.response().data.is_string()
                                ? QByteArray::fromStdString(result.response().data.get<std::string>())
                                : QByteArray();
    // Only a whole body that is a picture replaces what the cache holds.
    if (body.isEmpty() || !isMessagePreviewPictureData(body)) {
      if (!answered || result.response().statusCode != 200 || body.isEmpty())
        std::filesystem::remove(file, error);
      co_return false;
    }
    QSaveFile saved(QString::fromStdString(file.string()));
    if (!saved.open(QIODevice::WriteOnly) || saved.write(body) != body.size() || !saved.commit()) co_return false;
    co_return std::filesystem::exists(file, error) && std::filesystem::file_size(file, error) > 0;
  } catch (const std::exception& failure) {
    debugLine(std::string(kDownloadFailed) + failure.what());
  }
  co_return false;
}

QCoro::Task<std::optional<std::filesystem::path>> fetchMessagePreviewPicture(
    std::shared_ptr<model::MessageModel> message, std::string key, int channel) {
  const std::filesystem::path file = messagePreviewCacheFile(key);
  std::error_code error;
  if (std::filesystem::exists(file, error)) co_return file;
  const auto address = co_await messagePreviewPictureAddress(message, channel);
  if (!address || address->empty()) co_return std::nullopt;
  bool fetched = co_await fetchInto(*address, file);
  if (!fetched && !_hasMessagePreviewSnapshotSource(*message) && _hasMessagePreviewUniteCandidate(*message)) {
    const auto unite = co_await messagePreviewUniteCoverAddress(message, channel);
    if (unite && *unite != *address) fetched = co_await fetchInto(*unite, file);
  }
  if (fetched && std::filesystem::exists(file, error)) co_return file;
  co_return std::nullopt;
}

}  // namespace widgets
