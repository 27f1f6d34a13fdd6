// The account's alarm messages: one day at a time for every device of the account
// (batches of at most 6 requests 100 ms apart), kept in one process-wide list; the
// days with messages; doorbell and call records merged into one message; AI results
// and video availability attached; the device filter of the callers. Registered as
// IMessageProvider. UI thread only.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/interface/i_message_provider.h"
#include "model/providers/messages/message_detail.h"

namespace cloud_api::http {
class CancelToken;
}
namespace platform {
struct UserInfo;
}
namespace stores {
class DeviceEntry;
}

namespace model {

class DeviceInfo;
class DeviceModel;

using MessagePtr = std::shared_ptr<MessageModel>;
using MessageList = std::vector<MessagePtr>;
using MessageFilters = std::vector<std::shared_ptr<MessageDeviceFilter>>;
using MessageTypeFilters = std::vector<std::shared_ptr<MessageTypeFilter>>;

// The doorbell index and the confirmations that came before their call: kept for the
// life of the process, shared by every provider object.
struct DoorbellIndex {
  std::unordered_map<std::string, std::shared_ptr<MessageDetail>> doorbellMap;
  std::vector<std::string> _pendingDoorbellConfirmIds;  // insertion order, each once

  // The ids of a detail: unique id, call id, group id, file id, D009 file id (non-empty).
  static std::vector<std::string> _detailIds(const MessageDetail& detail);
  void _indexDoorbellDetail(const std::shared_ptr<MessageDetail>& detail, const std::vector<std::string>& aliases = {});
  static std::shared_ptr<MessageDetail> _findDataSourceDetail(const MessageList& list, const MessageDetail& detail);
  std::shared_ptr<MessageDetail> _canonicalizeDoorbellDetail(const std::shared_ptr<MessageDetail>& detail,
                                                             const MessageList& list);
  void _mergeDoorbellConfirm(const std::optional<std::string>& uniqueId, const MessageList& list);
  std::shared_ptr<MessageDetail> _findDoorbellDetail(const std::string& id, const MessageList& list) const;
  static void _syncDoorbellModelType(const std::shared_ptr<MessageDetail>& detail, const MessageList& list);
};

class MessageProvider final : public IMessageProvider {
 public:
  MessageProvider();
  ~MessageProvider() override;

  // Every message loaded since the last cleanMessage, each key once.
  static const std::shared_ptr<MessageList>& dataSource();
  static DoorbellIndex& doorbells();
  // Keys of messages to hide (nothing adds to it in this system).
  static std::vector<std::string>& deletedRecords();

  // The messages of `start`'s day (its own calendar date) that pass the filters and lie
  // between the two dates, newest first. The arguments may come in either order.
  // Throws CloudUnanswered as requestDetailV2 does.
  QCoro::Task<MessageList> getMessagesV2(MessageFilters devices, MessageTypeFilters types, int64_t end,
                                         int64_t start) override;
  QCoro::Task<void> cleanMessage() override;
  TextList removeDidBecauseAuth() const override { return _removeDidBecauseAuth; }

  // The day summaries (fills MessageManager's lists); the days, newest first.
  QCoro::Task<std::vector<QDateTime>> _getMessageDatesV2(QDateTime day);
  QCoro::Task<bool> requestSummaryV2(bool useCache);
  // Loads the day for every device into `target`; the messages of this call. Throws
  // CloudUnanswered (after the adjacent day and the cache pruning) when the cloud gave no
  // answer for a device of the day; a day answered with another status adds nothing.
  QCoro::Task<MessageList> requestDetailV2(MessageFilters devices, QDateTime day, std::shared_ptr<MessageList> target,
                                           bool temp = false);

  QCoro::Task<bool> queryAIResult(platform::UserInfo user, std::string deviceId, std::string dayText,
                                  MessageList messages);
  QCoro::Task<bool> requestAIRecognitionResult(platform::UserInfo user, std::string deviceId, std::string dayText,
                                               MessageList messages);
  static void _handleRavelinAIMessage(const MessagePtr& message);
  // Starts the check of a dz "100" message's video; true at once.
  bool dealMessageHasVideo(MessagePtr message, std::shared_ptr<MessageDetail> detail);
  QCoro::Task<bool> hasvideomessage(std::shared_ptr<MessageDetail> detail);
  // The low-power storage cycle "D015" of the device, two digits; "03" otherwise.
  static std::string getCloudServiceCycleDay(const std::string& uid, const std::string& deviceId);

  static bool checkStartDate(const QDateTime& day, const QDateTime& time);
  static bool checkEndDate(const QDateTime& earliest, const QDateTime& time);
  bool checkMessageDeviceFilter(MessageFilters& filters, const MessageModel& message) const;
  bool checkDeviceFilter(MessageFilters& filters, const MessageModel& message) const;
  static bool checkTypeFilter(const MessageTypeFilters& filters, const MessageModel& message);
  static bool isLastDayOfTheMonth(const QDateTime& date);
  // A message's retention: kept while fewer than the retention's calendar days lie between
  // its time and now (a day of 23 or 25 hours is one day); retention 2 and 4, and any
  // retention not stored for the device, count one day less; 1 or less keeps everything.
  static bool isWithinRetention(const QDateTime& time, const QDateTime& now, int64_t retentionDays,
                                bool retentionStored);

  bool _isMessageDeviceDisabled(const std::string& deviceId) const;
  bool _hasMessageAlarmPermission(const std::string& deviceId) const;

 private:
  struct DayLoad;

  QCoro::Task<void> requestOneDevice(std::shared_ptr<DayLoad> load, std::shared_ptr<stores::DeviceEntry> entry);
  QCoro::Task<void> takeEntries(std::shared_ptr<DayLoad> load, std::shared_ptr<stores::DeviceEntry> entry,
                                std::shared_ptr<DeviceModel> model, MessageJson entries,
                                std::optional<QDateTime> visibleStart, std::optional<QDateTime> historyStart);
  MessagePtr messageOf(DayLoad& load, const std::shared_ptr<stores::DeviceEntry>& entry,
                       const std::shared_ptr<DeviceModel>& model, std::shared_ptr<MessageDetail> detail);
  QCoro::Task<void> cleanLowPowerCache(std::shared_ptr<DayLoad> load);
  std::vector<QDateTime> _getVisibleMessageDates() const;
  QCoro::Task<bool> perDeviceSummaryMode() const;
  std::optional<QDateTime> _getDeviceHistoryVisibleStart(const stores::DeviceEntry& entry) const;

  std::shared_ptr<cloud_api::http::CancelToken> _cancelToken;
  TextList _removeDidBecauseAuth;
};

// The favourites: none in this system.
class FavoritesProvider final : public IFavoritesProvider {
 public:
  QCoro::Task<MessageList> getMessagesV2(MessageFilters devices, MessageTypeFilters types, int64_t end,
                                         int64_t start) override;
  QCoro::Task<void> cleanMessage() override { co_return; }
  TextList removeDidBecauseAuth() const override { return {}; }
  const MessageList& dataSource() const { return dataSource_; }

 private:
  MessageList dataSource_;
};

}  // namespace model
