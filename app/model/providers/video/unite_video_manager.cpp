/*
 * Reads a device's recordings from the unified cloud and turns them into groups or messages with
 * playable local playlists. For a day, requestDay() first tries a cache, then lets readDay() fetch
 * the timeline, pair the other channels with channel 0 and join neighbouring recordings; a
 * callback shapes the result into one of two models. Links come in a second step: fillUrls() takes
 * the channel times and segments stored in that model, collects covers and writes one playlist
 * file per segment. The model receives its lists only after that step has succeeded.
 */
#include "model/providers/video/unite_video_manager.h"

#include <QSaveFile>
#include <algorithm>
#include <array>
#include <filesystem>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/cancel_token.h"
#include "core/json_util.h"
#include "device/basis_device.h"
#include "logging/kq_log.h"
#include "model/providers/video/m3u8_cut.h"
#include "model/providers/video/recording_payload.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/cloud_video_group_model.h"
#include "model/view_model/device_info.h"
#include "platform/user_info.h"
#include "stores/device_manager.h"
#include "stores/key_parts.h"

namespace model {

namespace unite_video_manager {

using cloud_day::kChannels;

// One recording of a channel; channel-0 items also carry their partners' times.
struct Item {
  // The segment as read from the answer, in milliseconds; pairing and sorting use these exact
  // times.
  cloud_day::UniteSegment segment;
  // The same times cut to whole seconds, which grouping, the visible start and the models work
  // with.
  int64_t startSec = 0, endSec = 0;
  // A recording's own times go into the channel-0 fields whatever channel it belongs to. Just the
  // copy made for a main item puts a partner's times into the fields of the partner's channel.
  ChannelTimes times;
  // An entry from 1 to 3 without a value means that no partner was found on that channel.
  std::array<std::optional<std::string>, kChannels> channels;  // [0] "0", [1..3] partners
};

// The start, end and key of channel c in a set of channel times.
struct ChannelSlot {
  // Pointers to members let loops address a channel by number although ChannelTimes has separately
  // named fields for each.
  std::optional<int64_t> ChannelTimes::*start;
  std::optional<int64_t> ChannelTimes::*end;
  std::optional<std::string> ChannelTimes::*key;
};
// The position in this table is the channel number, so the rows must stay in channel order;
// swapping two would file one channel's times under another.
constexpr std::array<ChannelSlot, kChannels> kSlots{{
    {&ChannelTimes::startMilliseconds, &ChannelTimes::endMilliseconds, &ChannelTimes::recordNameKey},
    {&ChannelTimes::startSubMilliseconds, &ChannelTimes::endSubMilliseconds, &ChannelTimes::recordSubNameKey},
    {&ChannelTimes::startSub2Milliseconds, &ChannelTimes::endSub2Milliseconds, &ChannelTimes::recordSub2NameKey},
    {&ChannelTimes::startSub3Milliseconds, &ChannelTimes::endSub3Milliseconds, &ChannelTimes::recordSub3NameKey},
}};

// The end fields of every channel, which a group takes from its last member; on a
// channel where the last member had no partner, from the latest member that had one.
template <typename Members>
void takeEnds(ChannelTimes& group, const Members& members) {
  // With three members of which just the first has a channel-1 partner, the channel-0 end comes
  // from the third and the channel-1 end from the first. A channel without any partner keeps what
  // the group already held.
  for (const auto& slot : kSlots)
    for (auto member = members.rbegin(); member != members.rend(); ++member)
      if (member->times.*slot.end) {
        group.*slot.end = member->times.*slot.end;
        break;
      }
}

std::string twoDigits(int value) { return value < 10 ? "0" + std::to_string(value) : std::to_string(value); }

std::string localTextOfMs(int64_t ms) {
  // fromMSecsSinceEpoch() yields local time, so the text follows the time zone of this machine.
  return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString();
}

// Gives the number of channels to ask the timeline for. The sensor text wins when it is present,
// not empty and not "0"; otherwise the stored number decides.
int channelTotalOf(const std::string& deviceId) {
  auto& devices = stores::DeviceManager::getInstance();
  const auto sensors = devices.getCacheDeviceChannelSensorStream(deviceId);
  if (sensors && !sensors->empty() && *sensors != "0") {
    // The text "1" stands for two channels, while other numbers are taken as the total itself: "3"
    // gives 3. Text that is no number falls back to 1.
    if (*sensors == "1") return 2;
    return static_cast<int>(cloud_day::integerText(*sensors).value_or(1));
  }
  // A missing value counts as 0 and gives one channel; 1 and 2 both give two, and larger values
  // are used as they are.
  const int64_t multi = devices.getSupportMutilSensorStream(deviceId).value_or(0);
  if (multi == 0) return 1;
  if (multi == 1 || multi == 2) return 2;
  return static_cast<int>(multi);
}

}  // namespace unite_video_manager

using namespace unite_video_manager;

// A group is created only at the moment its first member is added, so none is empty and the model
// builders may call front() and back() without a check.
struct UniteVideoManager::DayRead {
  std::vector<std::vector<Item>> groups;  // ascending time, members in order
};

// The state of one link request. The caller fills in device, times, channels and segments;
// fillUrls() appends to covers and videos. Being shared, it stays alive while the coroutine waits
// for the network.
struct UniteVideoManager::UrlJob {
  std::string deviceId;
  ChannelTimes times;
  std::array<bool, kChannels> hasChannel{};
  std::vector<std::shared_ptr<VideoSegment>> segments;
  std::array<TextList, kChannels> covers, videos;
};

namespace unite_video_manager {

// Declared inside the namespace first, because the definition further down uses the qualified name
// and needs an earlier declaration.
UniteVideoManager::Endpoints endpointsFor(const std::string& uid, const std::string& deviceId);

}  // namespace unite_video_manager

UniteVideoManager& UniteVideoManager::getInstance() {
  // Created on first use and kept until the program ends, so both day caches are shared by all
  // callers.
  static UniteVideoManager manager;
  return manager;
}

void UniteVideoManager::clearCache() {
  groupCache_.clear();
  messageCache_.clear();
}

// Starts from the default host and settings, then lets the device's own cloud storage entry
// replace single values. Whatever is missing or unsuitable there leaves its default in place.
UniteVideoManager::Endpoints unite_video_manager::endpointsFor(const std::string& uid, const std::string& deviceId) {
  const std::string host = cloud_api::AppWebApi::getInstance()->getUniteHost();
  // The values are given by position: four addresses, provider, bucket, user id. A field inserted
  // into Endpoints shifts them, and as these are all strings the compiler may not notice.
  UniteVideoManager::Endpoints endpoints{host + "/UCS/video/summary", host + "/UCS/video/timelines", host + "/UCS/cover",
                                         host + "/UCS/video/m3u8File", videoIndexSettings().provider,
                                         videoIndexSettings().bucket, uid};
  const cloud_day::Json storage = video_index::cloudStorageOf(uid, deviceId);
  if (storage.is_object()) {
    const cloud_day::Json* apis = cloud_day::member(storage, "apis");
    const std::pair<const char*, std::string*> overrides[] = {{"summary", &endpoints.summary},
                                                              {"timelines", &endpoints.timelines},
                                                              {"cover", &endpoints.cover},
                                                              {"m3u8File", &endpoints.m3u8File}};
    for (const auto& [name, target] : overrides) {
      const cloud_day::Json* given = apis ? cloud_day::member(*apis, name) : nullptr;
      if (!given) continue;
      // An address has to pass acceptedAddress() before it replaces a default. A refused one is
      // logged and the default stays, so one bad entry does not disturb the other three.
      if (const auto accepted = video_index::acceptedAddress(given))
        *target = *accepted;
      else
        KQLog::file(" id:" + deviceId + " Unite override of " + name + " refused (not https)", "API");
    }
    if (const cloud_day::Json* provider = cloud_day::member(storage, "provider"); provider && provider->is_string())
      endpoints.provider = provider->get<std::string>();
    if (const cloud_day::Json* bucket = cloud_day::member(storage, "bucket"); bucket && bucket->is_string())
      endpoints.bucket = bucket->get<std::string>();
  }
  // Requests carry the id of the device's owner when it is known, which can differ from the
  // signed-in user; the user's own id is the fallback.
  const auto owner = stores::DeviceManager::getInstance().getDeviceDoubleCheck(deviceId);
  if (owner && !owner->empty()) endpoints.userid = *owner;
  return endpoints;
}

// Fills both date lists through applySummaryRule() and reports whether that worked. Missing
// arguments, no signed-in user, a failed request and an unreadable summary all end in false.
QCoro::Task<bool> UniteVideoManager::requestUniteSummery(std::shared_ptr<DeviceInfo> device,
                                                         std::shared_ptr<DateList> days,
                                                         std::shared_ptr<DateList> countedDays) {
  const auto user = video_index::signedInUser();
  if (!user || !device || !days || !countedDays) co_return false;
  const std::string did = device->id();
  const Endpoints endpoints = endpointsFor(std::to_string(user->id), did);
  const auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->requestUniteCloudSummary(endpoints.summary, did);
  KQLog::file(" id:" + did + " Unite获取云储存摘要 result" + video_index::answerForLog(answer), "API");
  // Two codes must agree: the HTTP status and the code inside the body, since a body can report an
  // error under a status of 200.
  if (answer.statusCode != 200 || video_index::codeOf(answer.data) != 200) co_return false;
  const cloud_day::Json* data = cloud_day::member(answer.data, "data");
  const auto summary = cloud_day::readSummaryList(data ? *data : cloud_day::Json());
  // The order of the two tests matters: the value may be dereferenced only once ok() has confirmed
  // that there is one.
  if (!summary.ok() || !video_index::applySummaryRule(*summary.value, *days, *countedDays)) {
    KQLog::file(" id:" + did + " Unite summary unreadable: " + summary.errorMessage, "API");
    co_return false;
  }
  co_return true;
}

// Returns the grouped day, possibly with no groups, or nullopt when the day could not be read. No
// answer at all is reported by an exception instead, so that callers can tell it from a refusal.
QCoro::Task<std::optional<UniteVideoManager::DayRead>> UniteVideoManager::readDay(
    QDateTime day, std::shared_ptr<DeviceInfo> device, std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
    QDateTime visibleStart) {
  const auto user = video_index::signedInUser();
  if (!user || !device) co_return std::nullopt;
  const auto window = video_index::dayWindow(day);
  // When the visible start lies after the day, nothing of it may be shown, so no request is sent.
  if (video_index::visibleAfterDay(visibleStart, window)) co_return std::nullopt;
  const std::string did = device->id();
  const Endpoints endpoints = endpointsFor(std::to_string(user->id), did);
  const auto api = cloud_api::AppWebApi::getInstance();
  const cloud_api::HttpAnswer answer = co_await api->requestUniteCloudOneDay(
      endpoints.timelines, did, endpoints.userid, channelTotalOf(did), window.start.toMSecsSinceEpoch(),
      window.end.toMSecsSinceEpoch(), endpoints.provider, endpoints.bucket, cancelToken, video_index::isToday(day));
  KQLog::file(" id:" + did + " Unite获取云储存时间轴 result" + video_index::answerForLog(answer), "API");
  if (answer.statusCode == cloud_api::kNoAnswerStatus)
    throw CloudUnanswered("the cloud did not answer the Unite day " + day.date().toString(Qt::ISODate).toStdString() +
                          " of " + did);
  const cloud_day::Json* data = cloud_day::member(answer.data, "data");
  if (answer.statusCode != 200 || video_index::codeOf(answer.data) != 200 || !data || !data->is_array())
    co_return std::nullopt;
  const auto read = cloud_day::readUniteDay(*data);
  if (!read.ok()) {
    KQLog::file(" id:" + did + " Unite day unreadable: " + read.errorMessage, "API");
    co_return std::nullopt;
  }
  if (read.value->ignoredChannels)
    KQLog::file(" id:" + did + " Unite day: " + std::to_string(read.value->ignoredChannels) +
                    " channel(s) beyond 3 ignored", "API");

  // Single recordings need checking just on the day the visible start falls on; days wholly before
  // it have been turned away above and later days lie wholly after it.
  const bool visibleDay = day.date() == visibleStart.date();
  const int64_t visibleSec = visibleStart.toSecsSinceEpoch();
  std::array<std::vector<Item>, kChannels> channels;
  // Channel 0 has to be completed first, because the other channels look for their partners among
  // its items.
  for (size_t c = 0; c < kChannels; ++c) {
    for (const auto& segment : read.value->channels[c]) {
      Item item{segment, segment.startMs / 1000, segment.endMs / 1000, {}, {}};
      // Compared in whole seconds: with a visible start at 14:00:00.900, a recording from
      // 14:00:00.200 is kept, while one from 13:59:59.990 is dropped.
      if (visibleDay && item.startSec < visibleSec) continue;
      item.times.startMilliseconds = segment.startMs;
      item.times.endMilliseconds = segment.endMs;
      item.times.recordNameKey = segment.key;
      item.channels[0] = std::to_string(c);
      // Inserting at the front reverses the answer, so a list that arrives newest first ends up
      // oldest first. The partner search below depends on that order.
      channels[c].insert(channels[c].begin(), std::move(item));
    }
    // The item loop has to run for channel 0 too, but it cannot be its own partner, so matching
    // starts with channel 1.
    if (c == 0 || channels[c].empty()) continue;
    for (Item& main : channels[0]) {
      // Takes the first recording whose start differs by less than the window in either direction,
      // not the nearest one. A difference equal to the window does not match, and one partner may
      // serve several main items.
      const auto partner = std::find_if(channels[c].begin(), channels[c].end(), [&main](const Item& other) {
        return std::llabs(other.segment.startMs - main.segment.startMs) < kPartnerWindowMs;
      });
      if (partner == channels[c].end()) continue;
      // The partner's own channel number was stored at index 0; here it moves to the index of its
      // channel.
      main.channels[c] = partner->channels[0];
      main.times.*kSlots[c].start = partner->segment.startMs;
      main.times.*kSlots[c].end = partner->segment.endMs;
      main.times.*kSlots[c].key = partner->segment.key;
    }
  }
  // Groups are built from channel 0 alone. A recording on another channel without a main item
  // appears in no group, and a day with an empty channel 0 gives an empty but valid result.
  std::vector<Item>& main = channels[0];
  // Grouping compares neighbours, so ascending order must hold even if the answer was not strictly
  // newest first. Recordings with equal starts keep their relative order.
  std::stable_sort(main.begin(), main.end(),
                   [](const Item& a, const Item& b) { return a.segment.startMs < b.segment.startMs; });
  DayRead dayRead;
  for (size_t i = 0; i < main.size(); ++i) {
    // The gap is measured from the end of the previous recording, not from the start of the group,
    // so a group can grow without limit. Whole seconds are compared: an end at 10.900 and a start
    // at 11.100 count as 1 s apart. The absolute value lets slight overlaps join as well, and a
    // different key starts a new group at any distance.
    const bool joins = i > 0 && std::llabs(main[i].startSec - main[i - 1].endSec) < kGroupGapSeconds &&
                       main[i].segment.key == main[i - 1].segment.key;
    if (!joins) dayRead.groups.emplace_back();
    // A copy is needed, since the next round still reads the end and key of this item as main[i -
    // 1].
    dayRead.groups.back().push_back(main[i]);
  }
  co_return dayRead;
}

namespace unite_video_manager {

// Keeps the members of a group as separate segments, with start and end in seconds and the channel
// times in milliseconds. fillUrls() later cuts one playlist for each from those channel times.
std::vector<std::shared_ptr<VideoSegment>> segmentsOf(const std::vector<Item>& members) {
  std::vector<std::shared_ptr<VideoSegment>> segments;
  for (const Item& member : members) {
    auto segment = std::make_shared<VideoSegment>();
    segment->start = member.startSec;
    segment->end = member.endSec;
    segment->channelTimes() = member.times;
    segments.push_back(std::move(segment));
  }
  return segments;
}

}  // namespace unite_video_manager

// The path shared by groups and messages; the two differ only in their cache and in the function
// that turns a group of items into a model.
template <typename Model>
QCoro::Task<bool> UniteVideoManager::requestDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                                                std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                                                std::shared_ptr<std::vector<std::shared_ptr<Model>>> output,
                                                std::optional<QDateTime> historyVisibleStart,
                                                VideoDayCache<Model>& cache,
                                                std::function<std::shared_ptr<Model>(const DayRead&, size_t)> make) {
  const auto user = video_index::signedInUser();
  if (!user || !device || !output) co_return false;
  // Without an explicit visible start, the device's own time is the limit.
  const QDateTime visibleStart = historyVisibleStart.value_or(device->time());
  // The visible start is part of the key, because the same day of the same device has different
  // contents under another limit.
  const std::string key = video_index::dayKey(std::to_string(user->id), day, device->id(),
                                              std::to_string(visibleStart.toMSecsSinceEpoch()));
  if (cache.serve(key, day, *output)) co_return true;
  const auto read = co_await readDay(day, device, cancelToken, visibleStart);
  if (!read) co_return false;
  // Cleared after the read has succeeded, so a nullopt or an exception from readDay() does not
  // empty the caller's list here.
  output->clear();
  for (size_t i = 0; i < read->groups.size(); ++i) output->push_back(make(*read, i));
  // Stored once the list is complete. A day without recordings is stored too, as it is a valid
  // answer; a failed read is not.
  cache.store(key, output);
  co_return true;
}

// Delivers the day as video groups. Start, channels and descriptive data come from the first
// member of a group, the end from the last.
QCoro::Task<bool> UniteVideoManager::requestUniteVideoOneDay(QDateTime day, std::shared_ptr<DeviceInfo> device,
                                                             std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
                                                             std::shared_ptr<Groups> output,
                                                             std::optional<QDateTime> historyVisibleStart) {
  const auto make = [device](const DayRead& read, size_t index) {
    const std::vector<Item>& members = read.groups[index];
    const Item& first = members.front();
    const Item& last = members.back();
    auto group = std::make_shared<CloudVideoGroupModel>(device->id(), first.segment.data);
    group->cameraName.set(device->name());
    group->duration.set(first.segment.duration);
    group->startTime.set(first.startSec);
    group->endTime.set(last.endSec);
    // Must come before takeEnds(): this assignment replaces all channel times with those of the
    // first member, and the ends are corrected afterwards.
    group->channelTimes() = first.times;
    takeEnds(*group, members);
    group->isAovFile = true;
    group->isUniteFile = true;
    group->start = std::to_string(first.startSec);
    group->end = std::to_string(last.endSec);
    group->channel = first.channels[0];
    group->channel1 = first.channels[1];
    group->channel2 = first.channels[2];
    group->channel3 = first.channels[3];
    // requestUniteVideoCloudUrls() reads these segments back, so a group without them would get no
    // playlists.
    group->original.assign(segmentsOf(members));
    return group;
  };
  co_return co_await requestDay<CloudVideoGroupModel>(day, device, cancelToken, output, historyVisibleStart,
                                                      groupCache_, make);
}

// Delivers the same grouping as messages, with the times and channels placed in an attached
// timeline model. Its cache is separate from that of the groups.
QCoro::Task<bool> UniteVideoManager::requestUniteMessagesOneDay(
    QDateTime day, std::shared_ptr<DeviceInfo> device, std::shared_ptr<cloud_api::http::CancelToken> cancelToken,
    std::shared_ptr<Messages> output, std::optional<QDateTime> historyVisibleStart) {
  const auto make = [device](const DayRead& read, size_t index) {
    const std::vector<Item>& members = read.groups[index];
    const Item& first = members.front();
    const Item& last = members.back();
    auto message = std::make_shared<MessageModel>(
        std::string(), QDateTime::fromMSecsSinceEpoch(first.segment.startMs), MessageType(2), device->id(), true, true,
        std::make_shared<RecordingPayload>(first.segment.data), std::string("13"), std::string(), std::string());
    message->deviceName = device->name();
    auto timeline = std::make_shared<AovTimeLineModel>();
    // The name is the exact start with milliseconds as local text, while the fields below hold
    // whole seconds.
    timeline->recordName = localTextOfMs(first.segment.startMs);
    timeline->recordTime = first.startSec;
    timeline->recordAlarm = 13;
    timeline->startTime = first.startSec;
    timeline->endTime = last.endSec;
    timeline->recordDuration = first.segment.duration;
    timeline->frameInterval = 0;
    timeline->channelTimes() = first.times;
    takeEnds(*timeline, members);
    timeline->channel = first.channels[0];
    timeline->channel1 = first.channels[1];
    timeline->channel2 = first.channels[2];
    timeline->channel3 = first.channels[3];
    // The pointer is empty after the move, so the timeline has to be filled in before this point.
    message->aovTimeLineModel = std::move(timeline);
    message->isAovFile = true;
    message->isUniteFile = true;
    message->original.assign(segmentsOf(members));
    return message;
  };
  co_return co_await requestDay<MessageModel>(day, device, cancelToken, output, historyVisibleStart, messageCache_,
                                              make);
}

namespace unite_video_manager {

// Channels 0 .. n-1 where n follows the highest channel text present.
std::array<bool, kChannels> channelsOf(const std::optional<std::string>& c1, const std::optional<std::string>& c2,
                                       const std::optional<std::string>& c3) {
  // The highest channel decides and gaps are filled: with just c3 present all four are marked,
  // with just c2 the first three. Channel 0 is marked in any case.
  const size_t count = c3 ? 4 : c2 ? 3 : c1 ? 2 : 1;
  std::array<bool, kChannels> has{};
  for (size_t c = 0; c < count; ++c) has[c] = true;
  return has;
}

// The local playlist file of a segment; none when an id cannot be a file name.
std::optional<std::filesystem::path> playlistPath(const std::string& uid, const std::string& deviceId, size_t channel,
                                                  int64_t startMs) {
  // Both ids become part of a path, the user id as a folder and the device id in the file name, so
  // they are checked before anything is created.
  if (!stores::isValidKeyPart(uid) || !stores::isValidKeyPart(deviceId)) return std::nullopt;
  const auto folder = device::BasisDevice::documentsRoot() / uid / "Unite";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::nullopt;
  // Device, channel and start identify the file: device X, channel 1 and start 5000 give
  // "X_1_5000.m3u8". A repeated request therefore writes to the same path instead of adding files.
  return folder / (deviceId + "_" + std::to_string(channel) + "_" + std::to_string(startMs) + ".m3u8");
}

// The four cover and four video lists of a group or message.
template <typename Target, typename Job>
void assignUrls(Target& target, const Job& job) {
  // All eight lists are set, so a channel that yielded nothing ends up with an empty list and not
  // with links from an earlier request.
  target.imageUrls.set(job.covers[0]);
  target.subImageUrls.set(job.covers[1]);
  target.sub2ImageUrls.set(job.covers[2]);
  target.sub3ImageUrls.set(job.covers[3]);
  target.videoUrls.set(job.videos[0]);
  target.subVideoUrls.set(job.videos[1]);
  target.sub2VideoUrls.set(job.videos[2]);
  target.sub3VideoUrls.set(job.videos[3]);
}

// QSaveFile puts the text in place only on commit(). After a failed or short write the function
// returns without it, and a playlist already at that path stays unchanged.
bool writeText(const std::filesystem::path& path, const std::string& text) {
  QSaveFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) return false;
  return file.commit();
}

}  // namespace unite_video_manager

// Works through the marked channels one after another, covers first, then the playlist. A refused
// cover or playlist request merely leaves that channel's list empty, but a playlist file that
// cannot be written ends the whole job with nullopt.
QCoro::Task<std::optional<TextList>> UniteVideoManager::fillUrls(std::shared_ptr<UrlJob> job) {
  const auto user = video_index::signedInUser();
  if (!user) co_return std::nullopt;
  const std::string uid = std::to_string(user->id);
  const Endpoints endpoints = endpointsFor(uid, job->deviceId);
  const auto api = cloud_api::AppWebApi::getInstance();
  const m3u8::CutSource source{endpoints.m3u8File, videoIndexSettings().allowHttp};
  for (size_t c = 0; c < kChannels; ++c) {
    if (!job->hasChannel[c]) continue;
    const ChannelSlot& slot = kSlots[c];
    std::vector<int64_t> starts;
    // Segments without a partner on this channel have no start here and are left out, so the cover
    // request may name fewer starts than there are segments.
    for (const auto& segment : job->segments)
      if (const auto start = segment->channelTimes().*slot.start) starts.push_back(*start);
    const cloud_api::HttpAnswer covers = co_await api->requestUniteCloudImageListUrls(
        endpoints.cover, job->deviceId, endpoints.userid, static_cast<int>(c), starts, endpoints.provider,
        endpoints.bucket);
    KQLog::debug(" id:" + job->deviceId + " D025 channel:" + std::to_string(c) + " imageUrl result" +
                     video_index::answerForLog(covers), "API");
    if (covers.statusCode == 200 && video_index::codeOf(covers.data) == 200) {
      const cloud_day::Json* data = cloud_day::member(covers.data, "data");
      if (data && data->is_array())
        for (const cloud_day::Json& item : *data)
          if (const cloud_day::Json* url = cloud_day::member(item, "url"); url && url->is_string())
            job->covers[c].push_back(url->get<std::string>());
    }

    // The playlist request spans the whole group, from the first member's start to the end chosen
    // by takeEnds(). If either is missing on this channel, there is no range to ask for.
    const auto start = job->times.*slot.start;
    const auto end = job->times.*slot.end;
    if (!start || !end) continue;
    const cloud_api::HttpAnswer playlist = co_await api->requestUniteCloudVideoUrl(
        endpoints.m3u8File, job->deviceId, endpoints.userid, static_cast<int>(c), *start, *end,
        (job->times.*slot.key).value_or(""), endpoints.provider, endpoints.bucket);
    KQLog::debug(" id:" + job->deviceId + " D025 channel:" + std::to_string(c) + " videoUrl result" +
                     std::to_string(playlist.statusCode),
                 "API");
    if (playlist.statusCode != 200) continue;
    // A body that is not text is treated as an empty playlist.
    const std::string body = m3u8::removeLineContinuations(playlist.data.is_string() ? playlist.data.get<std::string>()
                                                                                      : std::string());
    // Works on a copy, so that the address reported for one channel's answer does not carry over
    // to the next channel.
    m3u8::CutSource answered = source;
    if (!playlist.realUri.empty()) answered.playlistUrl = playlist.realUri;
    // One answer serves all segments of the group: three segments on a channel mean one request
    // and three local files.
    for (const auto& segment : job->segments) {
      const auto segmentStart = segment->channelTimes().*slot.start;
      const auto segmentEnd = segment->channelTimes().*slot.end;
      if (!segmentStart || !segmentEnd) continue;
      const auto path = playlistPath(uid, job->deviceId, c, *segmentStart);
      const std::string cut = m3u8::buildSingleSegmentM3u8(body, *segmentStart, *segmentEnd, answered);
      if (!path || !writeText(*path, cut)) {
        KQLog::file(" id:" + job->deviceId + " Unite playlist file not written", "API");
        co_return std::nullopt;
      }
      // Paths follow the order of the segments, but skipped ones leave no gap. If just the first
      // and third have times on this channel, the list has two entries, so an index here is not a
      // segment index.
      job->videos[c].push_back(path->string());
    }
  }
  co_return TextList(job->videos[0]);  // a copy: the caller hands every list of the job on
}

// Fills in the links of a group and returns those of channel 0. The group is changed only after
// success; on nullopt its lists stay as they were.
QCoro::Task<std::optional<TextList>> UniteVideoManager::requestUniteVideoCloudUrls(
    std::shared_ptr<CloudVideoGroupModel> group) {
  if (!group) co_return std::nullopt;
  auto job = std::make_shared<UrlJob>();
  job->deviceId = group->deviceId;
  job->times = group->channelTimes();
  job->hasChannel = channelsOf(group->channel1, group->channel2, group->channel3);
  job->segments = group->original.value();
  const auto result = co_await fillUrls(job);
  if (!result) co_return std::nullopt;
  assignUrls(*group, *job);
  co_return result;
}

// Does the same for a message, whose channel times live in its timeline model; without a timeline
// there is nothing to ask for.
QCoro::Task<std::optional<TextList>> UniteVideoManager::requestUniteVideoMessageUrls(
    std::shared_ptr<MessageModel> message) {
  if (!message || !message->aovTimeLineModel) co_return std::nullopt;
  // This reference is used just to fill the job, before the first wait. Afterwards only the job
  // and the message are touched, so replacing the timeline meanwhile does no harm.
  const AovTimeLineModel& timeline = *message->aovTimeLineModel;
  auto job = std::make_shared<UrlJob>();
  job->deviceId = message->deviceId;
  job->times = timeline.channelTimes();
  job->hasChannel = channelsOf(timeline.channel1, timeline.channel2, timeline.channel3);
  job->segments = message->original.value();
  const auto result = co_await fillUrls(job);
  if (!result) co_return std::nullopt;
  assignUrls(*message, *job);
  co_return result;
}

}  // namespace model
