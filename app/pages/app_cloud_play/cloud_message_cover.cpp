/*
 * Finds an address for a message's cover picture and downloads that picture to a file. The search
 * goes from what the message already carries to what must be asked over the network, and stops at
 * the first address found. Empty texts count as nothing found throughout. The download is a
 * separate step that takes the address, and it replaces an existing cover only after the new
 * picture is complete and of a fitting size.
 */
#include "pages/app_cloud_play/cloud_message_cover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

#include "cloud_api/app_web_api/app_web_api.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/message_model.h"
#include "pages/app_cloud_play/cloud_message_detail.h"
#include "platform/user_info.h"
#include "widgets/timeline/message_picture_sources.h"
#include "widgets/timeline/message_preview_picture.h"

namespace pages::cloud_play {
namespace cloud_message_cover {

bool isAddress(const std::string& text) { return text.starts_with("http://") || text.starts_with("https://"); }

// Asks the web API to turn a cover key into an address. Without a signed-in user, or with a status
// other than 200, a body that is no object, or a url that is missing, no string or empty, the
// answer is nullopt, which lets the caller try its next source.
QCoro::Task<std::optional<std::string>> alarmPictureAddress(std::string cover) {
  const auto user = model::video_index::signedInUser();
  if (!user) co_return std::nullopt;
  auto asking = cloud_api::AppWebApi::getInstance()->requestD1ImageUrl(user->id, user->authKey, cover);
  const cloud_api::HttpAnswer answer = co_await std::move(asking);
  if (answer.statusCode != 200 || !answer.data.is_object()) co_return std::nullopt;
  const auto url = answer.data.find("url");
  if (url == answer.data.end() || !url->is_string()) co_return std::nullopt;
  co_return nonEmptyText(url->get<std::string>());
}

}  // namespace cloud_message_cover

using namespace cloud_message_cover;

QCoro::Task<std::optional<std::string>> resolveMessageCoverUrl(std::shared_ptr<model::MessageModel> message,
                                                               int channel) {
  if (!message) co_return std::nullopt;
  if (auto listed = nonEmptyText(widgets::_firstMessagePreviewUniteImageUrl(*message, channel))) co_return listed;
  const auto cover = nonEmptyText(readMessageImageCover(*message));
  const auto fileId = nonEmptyText(readMessageImageFileId(*message));
  std::optional<std::string> address;
  if (cover) {
    // A full web address is used as it stands, and one starting with a slash is completed;
    // anything else is a key that needs a request. Without a user that last case ends the search
    // here, before the file id is tried.
    if (isAddress(*cover)) co_return cover;
    if (cover->starts_with("/")) co_return widgets::completeMessagePictureAddress(*cover);
    if (!model::video_index::signedInUser()) co_return std::nullopt;
    address = co_await alarmPictureAddress(*cover);
  }
  // Reached with no cover, or when its key gave no address. A message with both a key and a file
  // id therefore costs a second request only if the first failed, and the unite cover is asked for
  // last.
  if (!address && fileId) {
    auto asking = widgets::messageCloudPictureAddress(message, *fileId);
    const std::optional<std::string> found = co_await std::move(asking);
    address = nonEmptyText(found);
  }
  if (!address && message->isUniteFile) {
    auto asking = requestMessageUniteCoverUrl(message, channel);
    address = co_await std::move(asking);
  }
  co_return address;
}

QCoro::Task<std::optional<std::string>> requestMessageUniteCoverUrl(std::shared_ptr<model::MessageModel> message,
                                                                    int channel) {
  auto asking = widgets::messagePreviewUniteCoverAddress(std::move(message), channel);
  const std::optional<std::string> found = co_await std::move(asking);
  co_return nonEmptyText(found);
}

QCoro::Task<bool> downloadMessageCoverFile(std::string address, QString cover) {
  if (cover.isEmpty() || !QDir().mkpath(QFileInfo(cover).absolutePath())) co_return false;
  // The picture is fetched beside its target, a.jpg as a.jpg.download, so a broken download never
  // touches the old cover and the later rename stays within one folder.
  const QString part = cover + QStringLiteral(".download");
  auto fetching = widgets::downloadMessagePreviewPicture(std::move(address), std::filesystem::path(part.toStdString()));
  const bool fetched = co_await std::move(fetching);
  // The file is looked at only after the download has ended, so the size is the final one. An
  // empty file or one above the limit is removed; one of exactly the limit is kept.
  const QFileInfo got(part);
  if (!fetched || !got.isFile() || got.size() <= 0 || got.size() > kMessageCoverMaxBytes) {
    QFile::remove(part);
    co_return false;
  }
  std::error_code error;
  std::filesystem::rename(part.toStdString(), cover.toStdString(), error);  // replaces the old cover at once
  if (error) {
    QFile::remove(part);
    co_return false;
  }
  co_return true;
}

}  // namespace pages::cloud_play
