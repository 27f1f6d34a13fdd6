// The process-wide store beside the alarm message provider: per user the read,
// favourite and load-flag marks in the preferences ("<uid>-ReadMessages",
// "<uid>-FavoriteMessages", "<uid>-messageFlag"), and in memory the days with
// messages (account-wide and per device), the has-video cache and the cloud
// recording groups by day. UI thread only.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cloud_api::http {
class CancelToken;
}

namespace model {

class DeviceInfo;

class MessageManager {
 public:
  using TextList = std::vector<std::string>;
  using Groups = std::vector<nlohmann::json>;

  static MessageManager& getInstance();

  // Days (local midnight) with messages; unsorted until getSummary.
  std::vector<QDateTime> summaryList;
  std::map<std::string, std::vector<QDateTime>> summaryDeviceList;
  // Cloud recording groups by cloud day key (see requestCloudMessage).
  std::map<std::string, Groups> cloudDataMap;
  // The reference moment of the cloud day cache; none until the first day request.
  std::optional<QDateTime> todayDate;

  // The read list: the held one when not empty, else read from the preferences.
  const TextList& loadReadMessages(const std::string& uid);
  const TextList& loadFavoriteMessagesKeys(const std::string& uid);
  const TextList& loadMessageHasVideo() const { return _messHasVideo; }
  // Adds "<key>-t" or "<key>-f" once; true.
  bool saveMessageHasVideo(const std::string& entry);
  // The first entry that begins with the key decides ("-t" true, "-f" false).
  bool checkMessageHasVideo(const std::string& key) const;

  bool saveMessageFlag(const std::string& uid, const std::string& flag);
  bool checkMessageFlag(const std::string& uid, const std::string& flag) const;
  bool cleanMessageFlag(const std::string& uid);
  // Stores 0 under the message key ("<did>-<ms>"); false for any other form.
  bool saveDownloadFlag(const std::string& messageKey);

  void addSummary(const QDateTime& date);
  // Sorted newest first, in place.
  std::vector<QDateTime>& getSummary();
  bool isExistsSummary(const QDateTime& date) const;

  // Keeps the stored read marks whose message lies within its device's retention
  // (plus one day); removes the key when none is kept. Bad entries are dropped.
  void cleanTimeOutReadMessage(const std::string& uid);
  // Forgets everything held and removes the user's load flags.
  void clean(const std::string& uid);

  // The cloud recording groups of the device on the day of `moment`, appended to
  // `output`. Past days asked again within the cache rule come from memory.
  QCoro::Task<bool> requestCloudMessage(QDateTime moment, std::shared_ptr<DeviceInfo> entry,
                                        std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                                        std::shared_ptr<Groups> output);

 private:
  MessageManager() = default;

  TextList _keys;
  TextList _keysFavorite;
  TextList _messHasVideo;
};

}  // namespace model
