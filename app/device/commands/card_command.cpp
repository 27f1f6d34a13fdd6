// The card listings, the day timelines and their join.
#include "device/commands/card_command.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <deque>
#include <map>
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/clock.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/cgi_builder.h"
#include "device/commands/command_request.h"
#include "device/commands/reply_reading.h"
#include "device/commands/reply_series.h"
#include "device/commands/status_command.h"
#include "device/p2p_device/p2p_command.h"
#include "device/records/card_log.h"
#include "device/records/record_listing.h"
#include "device/records/record_values.h"
#include "device/records/status_result.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr int kListingReplyId = 0x6007;
constexpr int kIndexReplyId = 0x6101;
constexpr size_t kIndexHeaderSize = 12;
constexpr size_t kIndexChunkSize = 60000;
// A day's index is fetched chunk by chunk while replies are full; these end a device
// that never sends a short one.
constexpr int kMaxIndexChunks = 64;
constexpr size_t kMaxIndexBytes = kMaxIndexChunks * kIndexChunkSize;
// The all-pages listing asks at most this many pages, whatever the device counts.
constexpr int kMaxListingPages = 1000;
constexpr std::chrono::seconds kDateSearchReuse{300};
constexpr size_t kDayTextLength = 8;
// Files one turn of the event loop merges, joins or copies: a listing of tens of
// thousands leaves the events between its slices their turns.
constexpr size_t kFilesPerTurn = 2048;

std::string todayText() { return core::Clock::instance().now().toLocalTime().toString("yyyyMMdd").toStdString(); }

CivilTime localNow() {
  const QDateTime now = core::Clock::instance().now().toLocalTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return CivilTime{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

std::chrono::milliseconds monotonicNow() { return core::Clock::instance().monotonic(); }

void append(std::vector<RecordFile>& to, std::vector<RecordFile> files) {
  if (to.empty()) {
    to = std::move(files);
    return;
  }
  to.insert(to.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
}

// A write and its reply wait, telling a refused write from a reply that did not come.
struct SentRequest {
  bool written = false;
  CommandResult reply;
};

QCoro::Task<bool> writeAndNote(CameraDevice* device, std::string text, std::shared_ptr<bool> written) {
  auto pending = device->writeCgi(std::move(text));
  *written = co_await std::move(pending);
  co_return *written;
}

QCoro::Task<SentRequest> sendRequest(CameraDevice& device, std::string text, ReplyFilter filter) {
  auto written = std::make_shared<bool>(false);
  CameraDevice* target = &device;
  auto pending = device.p2pCommand().sendAndWait(
      [target, text = std::move(text), written] { return writeAndNote(target, text, written); }, std::move(filter),
      kDefaultReplyWait);
  CommandResult reply = co_await std::move(pending);
  co_return SentRequest{*written, std::move(reply)};
}

// Positions of a day's index that gave no file are logged one by one up to this many;
// the rest only as a count, so that a device cannot fill the log.
constexpr size_t kLoggedIndexFailures = 20;

enum class ListingForm { paged, dated };

std::function<ListingPage(ReplyMap)> listingTake(ListingForm form, CivilTime parsedAt) {
  return [form, parsedAt](ReplyMap map) {
    return form == ListingForm::paged ? readPagedListing(map, parsedAt) : readDateListing(map, parsedAt);
  };
}

// The files of a listing reply, read on the thread pool when the reply is large.
QCoro::Task<ListingPage> readListing(CommandResult reply, ListingForm form) {
  auto read = readReply<ListingPage>(std::move(reply), listingTake(form, localNow()));
  std::optional<ListingPage> page = co_await std::move(read);
  co_return page ? std::move(*page) : ListingPage{};
}

// Replies of one id that no wait took, kept in order by a standing handler while the
// object lives (the handler is removed with it, when the session still lives).
class QueuedReplies {
 public:
  QueuedReplies(CameraDevice& session, P2PCommand& command, int replyId)
      : command_(&command), session_(core::guard(&session)), replyId_(replyId) {
    command.addCallback(replyId, [kept = kept_](int, const CommandResult& reply) { kept->push_back(reply); });
  }
  ~QueuedReplies() {
    if (session_) command_->removeCallback(replyId_);
  }
  QueuedReplies(const QueuedReplies&) = delete;
  QueuedReplies& operator=(const QueuedReplies&) = delete;

  std::optional<CommandResult> take() const {
    if (kept_->empty()) return std::nullopt;
    CommandResult first = std::move(kept_->front());
    kept_->pop_front();
    return first;
  }

 private:
  P2PCommand* command_;
  QPointer<CameraDevice> session_;
  int replyId_;
  std::shared_ptr<std::deque<CommandResult>> kept_ = std::make_shared<std::deque<CommandResult>>();
};

}  // namespace

struct CardCommand::TypeSearch {
  std::string day;
  std::vector<RecordFile> page;
  RecordNameIndex pageNames;
  ReplySeries series;
};

bool CardCommand::supportsTimeLine() {
  const auto* status = session().layer<StatusCommand>();
  const auto& record = status ? status->statusResult() : nullptr;
  if (!record || !record->support_time_line) return false;
  return parseWholeNumber(*record->support_time_line).value_or(0) > 0;
}

QCoro::Task<std::vector<RecordFile>> CardCommand::getRecordFile(RecordFileQuery query) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  const auto began = monotonicNow();
  if (query.supportRecordTypeSeach && query.dateName) {
    const std::string day = *query.dateName;
    const bool fresh = _recordTime && began - *_recordTime < kDateSearchReuse;
    if (fresh && !recordFileList.empty() && keyMap[day] == 1) co_return co_await heldFiles();
    auto pending = _getTypeSeachRecordFile(day);
    auto found = co_await std::move(pending);
    CORE_GUARD_OR_RETURN(self, {});
    if (!found.empty()) {
      _recordTime = began;
      keyMap[day] = 1;
    }
    append(recordFileList, std::move(found));
  } else if (query.supportRecordTypeSeach && !query.cache) {
    keyMap.clear();
    auto asked = getRecordTypeSearchDate();
    const auto days = co_await std::move(asked);
    CORE_GUARD_OR_RETURN(self, {});
    for (const std::string& day : days) {
      auto pending = _getTypeSeachRecordFile(day);
      auto found = co_await std::move(pending);
      CORE_GUARD_OR_RETURN(self, {});
      append(recordFileList, std::move(found));
    }
  } else if (!query.supportRecordTypeSeach && query.pageIndex) {
    const int64_t held = static_cast<int64_t>(query.pageSize) * (static_cast<int64_t>(*query.pageIndex) + 1);
    if (*query.pageIndex == 0 || static_cast<int64_t>(recordFileList.size()) < held) {
      auto pending = _getRecordFile(*query.pageIndex, query.pageSize);
      auto found = co_await std::move(pending);
      CORE_GUARD_OR_RETURN(self, {});
      append(recordFileList, std::move(found));
    }
  } else if (!query.supportRecordTypeSeach && !query.cache) {
    if (pageCount == 0) pageCount = 1;
    recordFileList.clear();
    for (int page = 0; page < pageCount && page < kMaxListingPages; ++page) {
      auto pending = _getRecordFile(page, query.pageSize);
      auto found = co_await std::move(pending);
      CORE_GUARD_OR_RETURN(self, {});
      append(recordFileList, std::move(found));
    }
  }
  co_return co_await heldFiles();
}

QCoro::Task<std::vector<RecordFile>> CardCommand::heldFiles() {
  auto self = core::guard(&session());
  std::vector<RecordFile> copy;
  copy.reserve(recordFileList.size());
  // A copy (g++ 12 moves from a member), made in slices; the list may change between
  // them (another part of the app clears it): what is there at each slice is copied.
  while (copy.size() < recordFileList.size()) {
    if (!copy.empty()) {
      co_await core::nextTurn();
      CORE_GUARD_OR_RETURN(self, {});
    }
    const size_t end = std::min(recordFileList.size(), copy.size() + kFilesPerTurn);
    copy.insert(copy.end(), recordFileList.begin() + static_cast<std::ptrdiff_t>(copy.size()),
                recordFileList.begin() + static_cast<std::ptrdiff_t>(end));
  }
  co_return copy;
}

QCoro::Task<bool> CardCommand::mergeInTurns(std::vector<RecordFile> files, std::vector<RecordFile>* page,
                                            RecordNameIndex* pageNames, std::function<bool()> stop) {
  auto self = core::guard(&session());
  for (size_t at = 0; at < files.size(); at += kFilesPerTurn) {
    if (at > 0) {
      co_await core::nextTurn();
      CORE_GUARD_OR_RETURN(self, false);
    }
    const std::span<RecordFile> slice = std::span<RecordFile>(files).subspan(at, std::min(kFilesPerTurn, files.size() - at));
    if (!mergeByName(slice, {recordFileList, knownNames_, *page, *pageNames}, stop)) co_return false;
  }
  co_return true;
}

QCoro::Task<std::vector<RecordFile>> CardCommand::_getRecordFile(int pageIndex, int pageSize) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  std::vector<RecordFile> page;
  if (pageIndex == 0) {
    auto today = getRecordLineFile(todayText());
    (void)co_await std::move(today);
    CORE_GUARD_OR_RETURN(self, {});
  }
  auto text = CgiBuilder("get_record_file.cgi").add("PageSize", pageSize).add("PageIndex", pageIndex).build();
  if (!text) co_return page;
  auto pending = device.p2pCommand().writeCgiAndWait(std::move(*text), replyIdIs(kListingReplyId));
  CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, {});
  if (reply.isSuccess) {
    auto read = readListing(std::move(reply), ListingForm::paged);
    ListingPage listing = co_await std::move(read);
    CORE_GUARD_OR_RETURN(self, {});
    if (listing.accepted) {
      if (listing.pageCount) pageCount = *listing.pageCount;
      RecordNameIndex pageNames;
      auto merge = mergeInTurns(std::move(listing.files), &page, &pageNames, {});
      (void)co_await std::move(merge);
      CORE_GUARD_OR_RETURN(self, {});
    }
  }
  auto joined = joinTimelines(std::move(page));
  co_return co_await std::move(joined);
}

QCoro::Task<std::vector<RecordFile>> CardCommand::_getTypeSeachRecordFile(std::string day) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  std::vector<RecordFile> page;
  if (day == todayText()) {
    auto today = getRecordLineFile(day);
    (void)co_await std::move(today);
    CORE_GUARD_OR_RETURN(self, {});
  }
  auto text = CgiBuilder("get_record_file.cgi").add("GetType", "file").add("dirname", day).build();
  if (!text) co_return page;
  auto first = device.p2pCommand().writeCgiAndWait(std::move(*text), replyIdIs(kListingReplyId));
  CommandResult reply = co_await std::move(first);
  CORE_GUARD_OR_RETURN(self, {});
  TypeSearch search{day, std::move(page), {}, {}};
  // The device sends the directory's pages unasked, one reply after another. While one
  // is read (off the UI thread when large) those that come meanwhile go to a standing
  // handler of the listing's id, which keeps them in order; a wait is registered only
  // when none is kept, in the turn the last one was taken.
  const QueuedReplies queued(device, device.p2pCommand(), kListingReplyId);
  while (reply.isSuccess) {
    auto take = takeTypeSearchReply(&search, std::move(reply));
    const bool more = co_await std::move(take);
    CORE_GUARD_OR_RETURN(self, {});
    if (!more) break;
    if (auto kept = queued.take()) {
      reply = std::move(*kept);
      continue;
    }
    auto next = device.p2pCommand().waitCommandResult(replyIdIs(kListingReplyId), kDefaultReplyWait);
    reply = co_await std::move(next);
    CORE_GUARD_OR_RETURN(self, {});
  }
  auto joined = joinTimelines(std::move(search.page));
  co_return co_await std::move(joined);
}

QCoro::Task<bool> CardCommand::takeTypeSearchReply(TypeSearch* search, CommandResult reply) {
  auto self = core::guard(&session());
  auto read = readListing(std::move(reply), ListingForm::dated);
  ListingPage listing = co_await std::move(read);
  CORE_GUARD_OR_RETURN(self, false);
  auto merge = mergeInTurns(std::move(listing.files), &search->page, &search->pageNames,
                            [search] { return search->series.expired(); });
  const bool whole = co_await std::move(merge);
  CORE_GUARD_OR_RETURN(self, false);
  if (!whole) {
    logCardLine(kTfFileErrorTag, "the type-search pages of " + search->day + " ran out of time in a reply; kept what came");
    co_return false;
  }
  if (listing.lastPage) co_return false;
  if (!search->series.another()) {
    logCardLine(kTfFileErrorTag, "the type-search pages of " + search->day + " did not end; kept what came");
    co_return false;
  }
  co_return true;
}

void CardCommand::_setRecordInfo(std::vector<RecordFile>& page, const ReplyMap& reply) {
  ListingPage listing = readPagedListing(reply, localNow());
  if (!listing.accepted) return;
  if (listing.pageCount) pageCount = *listing.pageCount;
  RecordNameIndex pageNames;
  (void)mergeByName(listing.files, {recordFileList, knownNames_, page, pageNames});
}

void CardCommand::_setTypeSeachRecordInfo(std::vector<RecordFile>& page, const ReplyMap& reply) {
  ListingPage listing = readDateListing(reply, localNow());
  RecordNameIndex pageNames;
  (void)mergeByName(listing.files, {recordFileList, knownNames_, page, pageNames});
}

QCoro::Task<std::vector<RecordFile>> CardCommand::joinTimelines(std::vector<RecordFile> page) {
  auto self = core::guard(&session());
  // The first timeline entry of each name, per day, made once per join.
  std::map<std::string, std::unordered_map<std::string_view, const RecordTimeLineFile*>> byName;
  size_t unmatched = 0;
  for (size_t i = 0; i < page.size(); ++i) {
    if (i > 0 && i % kFilesPerTurn == 0) {
      co_await core::nextTurn();
      CORE_GUARD_OR_RETURN(self, {});
      byName.clear();  // another call may have fetched a day again meanwhile
    }
    RecordFile& file = page[i];
    const std::string day = file.record_name.substr(0, kDayTextLength);
    if (!_lineFileCache.contains(day)) {
      auto fetch = getRecordLineFile(day);
      (void)co_await std::move(fetch);
      CORE_GUARD_OR_RETURN(self, {});
      byName.clear();  // another call may have fetched a day again meanwhile
    }
    auto names = byName.find(day);
    if (names == byName.end()) {
      names = byName.emplace(day, std::unordered_map<std::string_view, const RecordTimeLineFile*>()).first;
      for (const RecordTimeLineFile& entry : _lineFileCache[day]) names->second.try_emplace(entry.record_name, &entry);
    }
    if (const auto match = names->second.find(file.record_name); match != names->second.end()) {
      file.lineFile = *match->second;
    } else if (++unmatched <= kLoggedIndexFailures) {
      logCardLine(kTfLineErrorTag, "NotLine RecordName:" + file.record_name);
    }
  }
  if (unmatched > kLoggedIndexFailures)
    logCardLine(kTfLineErrorTag, std::to_string(unmatched) + " files without a timeline entry");
  co_return page;
}

QCoro::Task<std::vector<std::string>> CardCommand::getRecordTypeSearchDate() {
  if (!recordDate.empty()) co_return std::vector<std::string>(recordDate);
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = requestMap(device, CgiBuilder("get_record_file.cgi").add("GetType", "date").build(),
                            replyIdIs(kListingReplyId));
  const auto reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, {});
  if (!reply) co_return std::vector<std::string>(recordDate);
  auto days = recordDaysOf(*reply);
  if (days && !days->empty()) recordDate = std::move(*days);
  co_return std::vector<std::string>(recordDate);
}

QCoro::Task<std::vector<RecordTimeLineFile>> CardCommand::getRecordLineFile(std::string day) {
  if (!supportsTimeLine()) {
    _lineFileCache[day] = {};
    co_return std::vector<RecordTimeLineFile>{};
  }
  auto self = core::guard(&session());
  auto pending = getRecordData(day, 0);
  const auto bytes = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, {});
  if (!bytes) co_return std::vector<RecordTimeLineFile>{};
  size_t failures = 0;
  auto files = scanDayIndex(*bytes, day, [&failures](const std::string& scanned, size_t position) {
    if (++failures <= kLoggedIndexFailures)
      logCardLine(kCardApiTag, "date:" + shownDeviceText(scanned) + " offset:" + std::to_string(position) + " ");
  });
  if (failures > kLoggedIndexFailures)
    logCardLine(kCardApiTag, "date:" + shownDeviceText(day) + " " + std::to_string(failures) + " positions without a file");
  KQLog::debug("date:" + day + " length:" + std::to_string(bytes->size()) + " files:" + std::to_string(files.size()),
               kCardApiTag);
  _lineFileCache[day] = files;
  co_return files;
}

QCoro::Task<std::optional<std::vector<uint8_t>>> CardCommand::getRecordData(std::string day, int chunk) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  std::vector<uint8_t> bytes;
  for (int fetched = 0;; ++fetched) {
    if (fetched == kMaxIndexChunks || bytes.size() >= kMaxIndexBytes) {
      logCardLine(kCardApiTag, "date:" + shownDeviceText(day) + " index cut at " + std::to_string(bytes.size()) +
                                   " bytes after " + std::to_string(fetched) + " chunks");
      break;
    }
    auto text = CgiBuilder("get_record_idx.cgi").add("dirname", day).add("offset", chunk).build();
    if (!text) co_return std::nullopt;
    auto pending = sendRequest(device, std::move(*text), replyIdIs(kIndexReplyId));
    const SentRequest sent = co_await std::move(pending);
    CORE_GUARD_OR_RETURN(self, std::nullopt);
    if (!sent.written) {
      logCardLine(kCardApiTag, "date:" + shownDeviceText(day) + " offset:" + std::to_string(chunk) + " ");
      co_return std::nullopt;
    }
    const CommandResult& reply = sent.reply;
    if (!reply.isSuccess) break;  // no reply in time: what came so far counts
    const size_t replySize = reply.data ? reply.data->size() : 0;
    if (replySize > kIndexHeaderSize) bytes.insert(bytes.end(), reply.data->begin() + kIndexHeaderSize, reply.data->end());
    if (replySize != kIndexHeaderSize + kIndexChunkSize) break;
    ++chunk;
  }
  co_return bytes;
}

}  // namespace device
