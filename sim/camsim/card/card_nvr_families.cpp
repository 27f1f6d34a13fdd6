// An NVR's recording queries over its channel cameras' cards:
//   {"pb_month":{"chns":M,"emask":E,"qtime":[Y,Mo]}}     day bits of the month
//   {"pb_day":{"chns":M,"emask":E,"qtime":[Y,Mo,D]}}     the day's segments over several
//       replies {"pb_day":{"seg":[...]}}, then {"pb_day":{"result":0}} without "seg"
//       (none when the card's "pb_day_silent_end" is true)
//   {"pb_start":{"chns":M,"emask":E,"stime":[Y,Mo,D,h,m,s],"etime":[...],"ptime":[...],
//                "pbkey":K,"pdown":0|1,"pindex":-1|0..3,"ver":2}}
//       answered {"pb_start":{"res":0}} (-1 for a member missing or out of range, -10002
//       when another session replays the channel); with a slot the channel camera's
//       recordings play from ptime up to etime on P2P channel 2 in that slot, paced as
//       recorded or, with pdown 1, all at once, then the end marker. pindex -1 takes no
//       slot and plays nothing.
//   {"pb_ctrl":{"pause":P,"speed":S,"ptime":[],"pindex":I}}  answered {"pb_ctrl":{"result":0}};
//       pauses (P 1) or resumes the slot at speed S (codes below 1 play as 1); -1 when the
//       slot plays nothing
//   {"pb_stop":{"pindex":I}}                                 not answered; stops the slot
//       (-1 every slot) and the playback of a "chns" start
// The channel is the lowest bit set in the mask; a segment's event mask is 1 << type,
// and an event mask E other than 0 keeps the segments it shares a bit with.
#include <climits>
#include <cstdio>
#include <optional>

#include "card_store.h"
#include "card_streamer.h"
#include "family_registry.h"
#include "p2p/device_server.h"

namespace camsim::card {
namespace {

using nlohmann::ordered_json;

constexpr int kMaskBits = 64;
constexpr int kNvrTimelineChannel = 2;

struct Query {
  std::shared_ptr<Device> camera;
  uint64_t eventMask = 0;
  std::vector<int64_t> qtime;
};

Reply answer(const char* name, ordered_json body) {
  ordered_json reply;
  reply[name] = std::move(body);
  return Reply::jsonObject(reply);
}

std::optional<int> intMember(const ordered_json& body, const char* name, int low, int high) {
  if (!body.contains(name) || !body.at(name).is_number_integer()) return std::nullopt;
  const int64_t value = body.at(name).get<int64_t>();
  if (value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<Query> queryOf(FamilyContext& ctx, const Request& request, const char* name, size_t fields) {
  if (!ctx.device.isNvr()) return std::nullopt;
  const ordered_json& body = request.json.at(name);
  if (!body.is_object() || !body.contains("chns") || !body.at("chns").is_number_unsigned()) return std::nullopt;
  const uint64_t mask = body.at("chns").get<uint64_t>();
  if (mask == 0) return std::nullopt;
  int channel = 0;
  while (channel < kMaskBits && ((mask >> channel) & 1) == 0) ++channel;
  Query query;
  query.camera = ctx.device.channel(channel);
  if (!query.camera) return std::nullopt;
  if (body.contains("emask") && body.at("emask").is_number_unsigned()) query.eventMask = body.at("emask").get<uint64_t>();
  if (!body.contains("qtime") || !body.at("qtime").is_array() || body.at("qtime").size() != fields) return std::nullopt;
  for (const auto& value : body.at("qtime")) {
    if (!value.is_number_unsigned() || value.get<uint64_t>() > 9999) return std::nullopt;
    query.qtime.push_back(value.get<int64_t>());
  }
  return query;
}

bool wanted(const Query& query, const CardFile& file) {
  return query.eventMask == 0 || (query.eventMask & (uint64_t{1} << file.type)) != 0;
}

std::vector<Reply> month(FamilyContext& ctx, const Request& request) {
  const auto query = queryOf(ctx, request, "pb_month", 2);
  if (!query) return {answer("pb_month", {{"result", -1}})};
  int64_t bits = 0;
  for (const auto& file : CardStore::of(*query->camera)->files()) {
    if (!file.start || !wanted(*query, file)) continue;
    const std::string text = dateTimeText(*file.start);
    if (std::stoll(text.substr(0, 4)) == query->qtime[0] && std::stoll(text.substr(4, 2)) == query->qtime[1])
      bits |= int64_t{1} << (std::stoi(text.substr(6, 2)) - 1);
  }
  return {answer("pb_month", {{"result", 0}, {"rec", bits}})};
}

ordered_json segmentOf(const CardFile& file) {
  ordered_json segment = ordered_json::array({0, int64_t{1} << file.type});
  for (const int64_t at : {*file.start, *file.start + file.durationS}) {
    const std::string text = dateTimeText(at);
    for (size_t pos = 0; pos < 14; pos += pos == 0 ? 4 : 2)
      segment.push_back(std::stoll(text.substr(pos, pos == 0 ? 4 : 2)));
  }
  return segment;
}

std::vector<Reply> day(FamilyContext& ctx, const Request& request) {
  const auto query = queryOf(ctx, request, "pb_day", 3);
  if (!query) return {answer("pb_day", {{"result", -1}})};
  char dayText[96];
  std::snprintf(dayText, sizeof dayText, "%04lld%02lld%02lld", static_cast<long long>(query->qtime[0]),
                static_cast<long long>(query->qtime[1]), static_cast<long long>(query->qtime[2]));
  auto store = CardStore::of(*query->camera);
  const size_t perReply = static_cast<size_t>(store->settingInt("pb_day_per_reply", 2, 1, 1000));
  std::vector<Reply> replies;
  ordered_json segments = ordered_json::array();
  for (const auto& file : store->filesOfDay(dayText)) {
    if (!file.start || !wanted(*query, file)) continue;
    segments.push_back(segmentOf(file));
    if (segments.size() == perReply) {
      replies.push_back(answer("pb_day", {{"seg", segments}}));
      segments = ordered_json::array();
    }
  }
  if (!segments.empty()) replies.push_back(answer("pb_day", {{"seg", segments}}));
  // A channel whose day never ends: its segment replies "series_repeat" times over,
  // without the end.
  if (const int times = store->settingInt("series_repeat", 1, 1, 5000); times > 1) {
    std::vector<Reply> sent;
    for (int i = 0; i < times; ++i) sent.insert(sent.end(), replies.begin(), replies.end());
    return sent;
  }
  if (store->settingInt("pb_day_silent_end", 0, 0, 1) == 0) replies.push_back(answer("pb_day", {{"result", 0}}));
  return replies;
}

// With "chns" and "pause" 0: the time line of the channel cameras in the mask, their
// first recordings interleaved record by record (channel byte = the camera's chn) on
// P2P channel 2 at 15 pictures a second per camera, then the end marker.
std::vector<Reply> playControl(FamilyContext& ctx, const Request& request) {
  if (!ctx.device.isNvr()) return {};
  const ordered_json& body = request.json.at("pb_ctrl");
  const bool start = body.is_object() && body.contains("chns") && body.at("chns").is_number_unsigned() &&
                     body.contains("pause") && body.at("pause") == 0;
  if (start) {
    const uint64_t mask = body.at("chns").get<uint64_t>();
    std::vector<std::vector<std::vector<uint8_t>>> cameras;
    for (int chn = 0; chn < kMaskBits; ++chn) {
      if (((mask >> chn) & 1) == 0) continue;
      const auto camera = ctx.device.channel(chn);
      if (!camera) continue;
      const auto files = CardStore::of(*camera)->files();
      if (!files.empty()) cameras.push_back(fileRecords(files.front(), static_cast<uint8_t>(chn)));
    }
    std::vector<std::vector<uint8_t>> records;
    for (size_t i = 0;; ++i) {
      bool more = false;
      for (const auto& camera : cameras) {
        if (i < camera.size()) records.push_back(camera[i]);
        more = more || i + 1 < camera.size();
      }
      if (!more) break;
    }
    records.push_back(endMarker());
    const int perSecond = kRecordFps * std::max<int>(1, static_cast<int>(cameras.size()));
    CardStreamer::of(ctx.session, ctx.device.id())->startPaced(kNvrTimelineChannel, std::move(records), perSecond);
    return {answer("pb_ctrl", {{"result", 0}})};
  }
  // A slot's pause, resume and speed.
  const auto slot = body.is_object() ? intMember(body, "pindex", 0, CardStreamer::kReplaySlots - 1) : std::nullopt;
  const auto pause = body.is_object() ? intMember(body, "pause", 0, 1) : std::nullopt;
  const auto speed = body.is_object() ? intMember(body, "speed", 0, 16) : std::nullopt;
  if (!slot || !pause || !speed) return {answer("pb_ctrl", {{"result", -1}})};
  const bool controlled = CardStreamer::of(ctx.session, ctx.device.id())->controlSlot(*slot, *pause == 1, *speed);
  return {answer("pb_ctrl", {{"result", controlled ? 0 : -1}})};
}

// Device clock seconds of a time list: six numbers, year to second.
std::optional<int64_t> timeListOf(const ordered_json& body, const char* name) {
  if (!body.contains(name) || !body.at(name).is_array() || body.at(name).size() != 6) return std::nullopt;
  static constexpr int kLimits[6][2] = {{1970, 9999}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};
  int fields[6] = {};
  for (size_t i = 0; i < 6; ++i) {
    const auto& value = body.at(name)[i];
    if (!value.is_number_unsigned() || value.get<uint64_t>() < static_cast<uint64_t>(kLimits[i][0]) ||
        value.get<uint64_t>() > static_cast<uint64_t>(kLimits[i][1]))
      return std::nullopt;
    fields[i] = value.get<int>();
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", fields[0], fields[1], fields[2], fields[3], fields[4],
                fields[5]);
  return parseDateTime(text);
}

struct ReplayStart {
  int channel = 0;
  std::shared_ptr<Device> camera;
  int64_t from = 0;
  int64_t until = 0;
  bool download = false;
  int slot = -1;
};

std::optional<ReplayStart> replayStartOf(FamilyContext& ctx, const ordered_json& body) {
  if (!body.is_object() || !body.contains("chns") || !body.at("chns").is_number_unsigned()) return std::nullopt;
  const uint64_t mask = body.at("chns").get<uint64_t>();
  if (mask == 0 || (mask & (mask - 1)) != 0) return std::nullopt;  // one channel
  ReplayStart start;
  while (((mask >> start.channel) & 1) == 0) ++start.channel;
  start.camera = ctx.device.channel(start.channel);
  const auto begin = timeListOf(body, "stime");
  const auto end = timeListOf(body, "etime");
  const auto from = timeListOf(body, "ptime");
  const auto download = intMember(body, "pdown", 0, 1);
  const auto slot = intMember(body, "pindex", -1, CardStreamer::kReplaySlots - 1);
  if (!start.camera || !intMember(body, "emask", -1, INT32_MAX) || !begin || !end || !from || *end < *begin ||
      *from < *begin || *from > *end || !body.contains("pbkey") || !body.at("pbkey").is_number_integer() ||
      !download || !slot || intMember(body, "ver", 2, 2) != 2)
    return std::nullopt;
  start.from = *from;
  start.until = *end;
  start.download = *download == 1;
  start.slot = *slot;
  return start;
}

bool isPicture(const std::vector<uint8_t>& record) {
  const uint8_t type = record[4];
  return type == 0 || type == 1 || type == 16 || type == 17;
}

bool isKeyPicture(const std::vector<uint8_t>& record) {
  const uint8_t type = record[4];
  return type == 0 || type == 3 || type == 16;
}

// The camera's records from the key picture at or before `from` up to `until`.
std::vector<std::vector<uint8_t>> replayRecords(const Device& camera, int channel, int64_t from, int64_t until) {
  std::vector<std::vector<uint8_t>> records;
  for (const auto& file : CardStore::of(camera)->files()) {
    if (!file.start || *file.start + file.durationS <= from || *file.start >= until) continue;
    auto fileRecs = fileRecords(file, static_cast<uint8_t>(channel));
    size_t first = 0;
    if (*file.start < from) {
      const int64_t wanted = (from - *file.start) * file.frames / std::max(1, file.durationS);
      int64_t pictures = 0;
      for (size_t i = 0; i < fileRecs.size() && pictures <= wanted; ++i) {
        if (isKeyPicture(fileRecs[i])) first = i;
        if (isPicture(fileRecs[i])) ++pictures;
      }
    }
    records.insert(records.end(), std::make_move_iterator(fileRecs.begin() + static_cast<std::ptrdiff_t>(first)),
                   std::make_move_iterator(fileRecs.end()));
  }
  return records;
}

std::vector<Reply> replayStart(FamilyContext& ctx, const Request& request) {
  if (!ctx.device.isNvr()) return {};
  const auto start = replayStartOf(ctx, request.json.at("pb_start"));
  if (!start) return {answer("pb_start", {{"res", -1}})};
  if (CardStreamer::replayingSession(ctx.device.id(), start->channel, ctx.session->id()))
    return {answer("pb_start", {{"res", -10002}})};
  if (start->slot >= 0) {
    auto records = replayRecords(*start->camera, start->channel, start->from, start->until);
    records.push_back(endMarker());
    CardStreamer::of(ctx.session, ctx.device.id())
        ->startSlot(start->slot, start->channel, kNvrTimelineChannel, std::move(records), kRecordFps,
                    start->download);
  }
  return {answer("pb_start", {{"res", 0}})};
}

std::vector<Reply> playStop(FamilyContext& ctx, const Request& request) {
  if (!ctx.device.isNvr()) return {};
  const ordered_json& body = request.json.at("pb_stop");
  const auto slot = body.is_object() ? intMember(body, "pindex", -1, CardStreamer::kReplaySlots - 1) : std::nullopt;
  auto streamer = CardStreamer::of(ctx.session, ctx.device.id());
  streamer->stop();
  streamer->stopSlot(slot.value_or(-1));
  return {};
}

}  // namespace
}  // namespace camsim::card

CAMSIM_REGISTER_FAMILIES(registerCardNvrFamilies) {
  camsim::registerFamily("nvr:pb_month", camsim::card::month);
  camsim::registerFamily("nvr:pb_day", camsim::card::day);
  camsim::registerFamily("nvr:pb_start", camsim::card::replayStart);
  camsim::registerFamily("nvr:pb_ctrl", camsim::card::playControl);
  camsim::registerFamily("nvr:pb_stop", camsim::card::playStop);
}
