// The start page and home-top values of DeviceManager, and their pictures in the
// "startPage" folder of the app-data folder.
#include <QString>
#include <QUrl>
#include <system_error>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "stores/device_manager.h"

namespace stores {

namespace {

constexpr const char* kStartPageFolder = "startPage";
constexpr const char* kDefaultPicture = "default.jpg";
constexpr std::string_view kOn = "on";

// Only web addresses are fetched.
std::optional<std::string> webAddress(const std::string& text) {
  const QString trimmed = QString::fromStdString(text).trimmed();
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
    return std::nullopt;
  }
  return trimmed.toStdString();
}

QCoro::Task<void> warnWhenNotSaved(QCoro::Task<bool> saving) {
  const bool saved = co_await std::move(saving);
  if (!saved) KQLog::warn("the start page picture was not saved");
}

}  // namespace

QCoro::Task<bool> IStartPageDownloader::download(std::string url, std::filesystem::path file) {
  (void)url;
  (void)file;
  co_return false;
}

std::filesystem::path DeviceManager::startPageFolder() const {
  return appFolder_.empty() ? std::filesystem::path() : appFolder_ / kStartPageFolder;
}

std::optional<std::vector<std::string>> DeviceManager::getHomeTopImageList() {
  return preferences_->get(keys::homeTopImageList);
}

bool DeviceManager::setHomeTopList(const std::string& onOff, const std::vector<std::string>& images,
                                   const std::vector<std::string>& links) {
  Batch group(*preferences_);
  (void)preferences_->set(keys::homeTopEnabled, onOff);
  (void)preferences_->set(keys::homeTopImageList, images);
  (void)preferences_->set(keys::homeTopLinkList, links);
  return group.commit();
}

QCoro::Task<bool> DeviceManager::SaveHomeTop(std::string imageUrl, int index) {
  const auto uid = preferences_->currentUserId();
  const auto url = webAddress(imageUrl);
  const auto folder = startPageFolder();
  if (!uid || !url || folder.empty() || index < 0) co_return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) co_return false;
  const std::filesystem::path file = folder / (*uid + "temps" + std::to_string(index) + ".jpg");
  co_return co_await fetchStartPicture(*url, file);
}

QCoro::Task<bool> DeviceManager::fetchStartPicture(std::string url, std::filesystem::path file) {
  // Nothing of this store is touched after the fetch but what the task holds itself.
  const std::shared_ptr<IStartPageDownloader> downloader = hooks_.downloader;
  const std::shared_ptr<uint64_t> clearings = startPageClearings_;
  const uint64_t clearingsBefore = *clearings;
  const std::filesystem::path fetching =
      file.parent_path() / (file.filename().string() + "." + std::to_string(++startPageFetches_) + ".fetching");
  const bool fetched = co_await downloader->download(std::move(url), fetching);
  std::error_code error;
  if (!fetched || *clearings != clearingsBefore || !std::filesystem::is_regular_file(fetching, error)) {
    std::filesystem::remove(fetching, error);
    co_return false;
  }
  std::filesystem::rename(fetching, file, error);
  if (error) {
    std::filesystem::remove(fetching, error);
    co_return false;
  }
  co_return true;
}

bool DeviceManager::setExplore(const std::vector<std::string>& list) { return preferences_->set(keys::exploreList, list); }

bool DeviceManager::setEnabled(const std::vector<std::string>& list) {
  const bool stored = preferences_->set(keys::enabledList, list);
  const auto folder = startPageFolder();
  if (list.size() > 1 && list.front() == kOn && !folder.empty()) {
    const auto url = webAddress(list[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!url || error) {
      KQLog::warn("the start page picture was not saved");
    } else {
      core::launch(warnWhenNotSaved(fetchStartPicture(*url, folder / kDefaultPicture)), "start page picture");
    }
  }
  return stored;
}

bool DeviceManager::deleteStartPageUrl() {
  ++*startPageClearings_;
  bool ok = true;
  if (const auto folder = startPageFolder(); !folder.empty()) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    ok = !error;
  }
  Batch group(*preferences_);
  for (const auto key : {keys::enabledList, keys::exploreList, keys::officialWebsiteList, keys::onlineMallList,
                         keys::homeTopImageList, keys::homeTopLinkList}) {
    (void)preferences_->remove(key);
  }
  (void)preferences_->remove(keys::homeTopEnabled);
  return group.commit() && ok;
}

}  // namespace stores
