// The start page and home-top values of DeviceManager, and their pictures in the
// "startPage" folder of the app-data folder.
#include <QString>
#include <QUrl>
#include <system_error>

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

}  // namespace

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

bool DeviceManager::SaveHomeTop(const std::string& imageUrl, int index) {
  const auto uid = preferences_->currentUserId();
  const auto url = webAddress(imageUrl);
  const auto folder = startPageFolder();
  if (!uid || !url || folder.empty() || index < 0) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  return hooks_.downloader->download(*url, folder / (*uid + "temps" + std::to_string(index) + ".jpg"));
}

bool DeviceManager::setExplore(const std::vector<std::string>& list) { return preferences_->set(keys::exploreList, list); }

bool DeviceManager::setEnabled(const std::vector<std::string>& list) {
  const auto folder = startPageFolder();
  if (list.size() > 1 && list.front() == kOn && !folder.empty()) {
    const auto url = webAddress(list[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!url || error || !hooks_.downloader->download(*url, folder / kDefaultPicture)) {
      KQLog::warn("the start page picture was not saved");
    }
  }
  return preferences_->set(keys::enabledList, list);
}

bool DeviceManager::deleteStartPageUrl() {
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
