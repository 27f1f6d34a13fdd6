// The memory-card families of a camera (and of an NVR channel camera through the
// channel envelope):
//   get_record_file.cgi?PageSize=N&PageIndex=I&      one page (0x6007)
//   get_record_file.cgi?GetType=date&                the recording days (0x6007)
//   get_record_file.cgi?GetType=file&dirname=D&      the day's files, page after page, unasked
//   get_record_idx.cgi?dirname=D&offset=C&           chunk C of the day index (0x6101, binary)
//   livestream.cgi streamid=4 / 5 / 17               file download, time line, stop
//   record_fastplay.cgi?ctrl=1&playlist=JSON&        the download playlist (0x6105)
//   get_record.cgi, set_recordsch.cgi, set_formatsd.cgi, trans cmd 2204
#include <algorithm>
#include <climits>
#include <string>

#include "../cgi_text.h"
#include "card_store.h"
#include "card_streamer.h"
#include "family_registry.h"
#include "sim/common/json_checks.h"
#include "trans_cmd_registry.h"

namespace camsim::card {
namespace {

using nlohmann::ordered_json;

constexpr uint32_t kReplyListing = 0x6007;
constexpr uint32_t kReplyIndex = 0x6101;
constexpr uint32_t kReplyPlaylist = 0x6105;
constexpr uint32_t kReplyRecord = 0x6006;
constexpr uint32_t kReplySchedule = 0x6029;
constexpr uint32_t kReplyFormat = 0x6028;
constexpr size_t kIndexChunk = 60000;
constexpr size_t kIndexHeader = 12;
constexpr int kMaxPageSize = 1000;
// A device that fills every listing reply with this many files (`page_files`), whatever
// page size it is asked for.
constexpr int kMaxPageFiles = 100000;
constexpr int kDownloadChannel = 2;
constexpr size_t kMaxPlaylist = 64 * 1024;
constexpr int kPlaylistDepth = 8;
constexpr int kMaxStreamKey = 9999;

int intParam(const Request& request, const char* name, int fallback) {
  const std::string text = request.param(name);
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
  return std::stoi(text);
}

int64_t longParam(const Request& request, const char* name, int64_t fallback) {
  const std::string text = request.param(name);
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
  return std::stoll(text);
}

std::shared_ptr<CardStore> storeOf(FamilyContext& ctx) { return CardStore::of(ctx.device); }

void addFile(ValueList& values, const char* nameStem, const char* sizeStem, size_t i, const CardFile& file) {
  const std::string index = std::to_string(i) + "]";
  values.emplace_back(nameStem + index, file.name);
  values.emplace_back(sizeStem + index, std::to_string(file.size()));
  if (file.type == 21 || file.event >= 0) values.emplace_back("record_event[" + index, std::to_string(file.event));
}

std::vector<Reply> pagedListing(CardStore& store, const Request& request) {
  const int asked = std::clamp(intParam(request, "PageSize", 100), 1, kMaxPageSize);
  const int pageSize = store.settingInt("page_files", asked, 1, kMaxPageFiles);
  const int pageIndex = intParam(request, "PageIndex", 0);
  const auto files = store.files();
  const size_t first = std::min(files.size(), static_cast<size_t>(pageIndex) * static_cast<size_t>(pageSize));
  const size_t end = std::min(files.size(), first + static_cast<size_t>(pageSize));
  ValueList values{{"result", "0"},
                   {"support_record_head", std::to_string(store.settingInt("support_record_head", 1, 0, 1))},
                   {"PageCount", std::to_string((files.size() + pageSize - 1) / pageSize)},
                   {"record_num0", std::to_string(end - first)}};
  for (size_t i = first; i < end; ++i) addFile(values, "record_name0[", "record_size0[", i - first, files[i]);
  return {Reply::values(kReplyListing, values)};
}

std::vector<Reply> dateListing(CardStore& store) {
  const auto days = store.days();
  ValueList values{{"result", "0"}, {"record_datenum", std::to_string(days.size())}};
  for (size_t i = 0; i < days.size(); ++i) values.emplace_back("record_date[" + std::to_string(i) + "]", days[i]);
  return {Reply::values(kReplyListing, values)};
}

// A device whose series never ends: the series' replies sent "series_repeat" times
// over, none of them the last ("totol_page" one more than sent).
std::vector<Reply> repeatedSeries(const CardStore& store, std::vector<Reply> replies) {
  const int times = store.settingInt("series_repeat", 1, 1, 5000);
  if (times == 1) return replies;
  std::vector<Reply> sent;
  for (int i = 0; i < times; ++i) sent.insert(sent.end(), replies.begin(), replies.end());
  return sent;
}

// The day's files as several replies, one page each.
std::vector<Reply> dayListing(CardStore& store, const Request& request) {
  const auto files = store.filesOfDay(request.param("dirname"));
  const size_t perReply = static_cast<size_t>(
      store.settingInt("page_files", store.settingInt("dir_page_size", 50, 1, kMaxPageSize), 1, kMaxPageFiles));
  const size_t pages = std::max<size_t>(1, (files.size() + perReply - 1) / perReply);
  std::vector<Reply> replies;
  for (size_t page = 0; page < pages; ++page) {
    const size_t first = page * perReply;
    const size_t end = std::min(files.size(), first + perReply);
    ValueList values{{"result", "0"},
                     {"support_record_head", std::to_string(store.settingInt("support_record_head", 1, 0, 1))},
                     {"current_page", std::to_string(page + 1)},
                     {"totol_page", std::to_string(pages + (store.settingInt("series_repeat", 1, 1, 5000) > 1))},
                     {"record_filenum", std::to_string(end - first)}};
    for (size_t i = first; i < end; ++i) addFile(values, "record_name[", "record_size[", i - first, files[i]);
    replies.push_back(Reply::values(kReplyListing, values));
  }
  return repeatedSeries(store, std::move(replies));
}

std::vector<Reply> recordFile(FamilyContext& ctx, const Request& request) {
  auto store = storeOf(ctx);
  const std::string type = request.param("GetType");
  if (type == "date") return dateListing(*store);
  if (type == "file") return dayListing(*store, request);
  return pagedListing(*store, request);
}

void putLe(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A 12-byte header (the index's size, the chunk number and the chunk's size) and at
// most 60000 bytes of the day's index.
std::vector<Reply> recordIndex(FamilyContext& ctx, const Request& request) {
  const auto index = storeOf(ctx)->dayIndex(request.param("dirname"));
  const size_t chunk = static_cast<size_t>(std::max(0, intParam(request, "offset", 0)));
  const size_t first = std::min(index.size(), chunk * kIndexChunk);
  const size_t end = std::min(index.size(), first + kIndexChunk);
  Reply reply;
  reply.id = kReplyIndex;
  reply.binary = true;
  putLe(reply.text, static_cast<uint32_t>(index.size()));
  putLe(reply.text, static_cast<uint32_t>(chunk));
  putLe(reply.text, static_cast<uint32_t>(end - first));
  reply.text.append(index.begin() + static_cast<long>(first), index.begin() + static_cast<long>(end));
  static_assert(kIndexHeader == 12);
  return {reply};
}

// The card's upload limit in bytes a second (0: as fast as the link takes it).
int64_t uploadRate(const CardStore& store) { return int64_t{store.settingInt("download_kib_per_s", 0, 0, 1 << 20)} * 1024; }

// streamid=4: the file; streamid=5: the time line from a frame number on channel
// "recch", ended by the end marker; streamid=17: stop. Not answered. Both go at the
// card's upload limit.
std::vector<Reply> recordStream(FamilyContext& ctx, const Request& request) {
  auto streamer = CardStreamer::of(ctx.session, ctx.device.id());
  switch (intParam(request, "streamid", -1)) {
    case 4: {
      auto store = storeOf(ctx);
      if (const auto file = store->fileNamed(request.param("filename"))) {
        const int64_t rate = uploadRate(*store);
        if (file->cut) {
          streamer->startCut(kDownloadChannel, fileBytes(*file), rate);
        } else {
          const size_t queued = static_cast<size_t>(store->settingInt("download_queue_kib", 0, 0, 1 << 16)) * 1024;
          streamer->start(kDownloadChannel, fileBytes(*file), rate, queued);
        }
      }
      break;
    }
    case 5: {
      // The key names the stream for the client; a device refuses one that is no key
      // (missing, masked as a log shows it, negative or too long).
      const int channel = intParam(request, "recch", kDownloadChannel);
      const int key = intParam(request, "key", -1);
      auto store = storeOf(ctx);
      const auto file = store->fileStartingAt(longParam(request, "ntsamp", -1));
      if (!file || (channel != 2 && channel != 3) || key < 0 || key > kMaxStreamKey) break;
      streamer->usedRecordChannel(channel);
      auto bytes = fileBytes(*file, intParam(request, "framenum", 0));
      const auto marker = endMarker();
      bytes.insert(bytes.end(), marker.begin(), marker.end());
      streamer->start(channel, std::move(bytes), uploadRate(*store));
      break;
    }
    case 17: streamer->stop(); break;
    default: break;
  }
  return {};
}

// The playlist must be {"download":[{"f": a file on the card, "s": n, "e": n}, ...]}
// with 0 <= s <= e. Once accepted, the device sends frames s to e of each file in
// turn (past a file's end, to its end), as fast as its download goes, then the end
// marker, on the record channel the client reads the download on.
std::vector<Reply> fastPlay(FamilyContext& ctx, const Request& request) {
  const std::string text = request.param("playlist");
  bool ok = request.param("ctrl") == "1" && text.size() <= kMaxPlaylist && sim::jsonDepthWithin(text, kPlaylistDepth);
  auto store = storeOf(ctx);
  std::vector<uint8_t> bytes;
  if (ok) {
    const auto playlist = ordered_json::parse(text, nullptr, false);
    ok = playlist.is_object() && playlist.contains("download") && playlist.at("download").is_array() &&
         !playlist.at("download").empty();
    for (const auto& entry : ok ? playlist.at("download") : ordered_json::array()) {
      ok = entry.is_object() && entry.contains("f") && entry.at("f").is_string() && entry.contains("s") &&
           entry.at("s").is_number_integer() && entry.contains("e") && entry.at("e").is_number_integer();
      const auto file = ok ? store->fileNamed(entry.at("f").get<std::string>()) : std::nullopt;
      const int64_t first = ok ? entry.at("s").get<int64_t>() : -1;
      const int64_t last = ok ? entry.at("e").get<int64_t>() : -1;
      ok = file && first >= 0 && first <= last && last <= INT_MAX;
      if (!ok) break;
      auto part = fileBytes(*file, static_cast<int>(first), static_cast<int>(last));
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
  }
  if (ok) {
    const auto marker = endMarker();
    bytes.insert(bytes.end(), marker.begin(), marker.end());
    auto streamer = CardStreamer::of(ctx.session, ctx.device.id());
    streamer->start(streamer->nextDownloadChannel(), std::move(bytes), uploadRate(*store));
  }
  return {Reply::values(kReplyPlaylist, {{"result", ok ? "0" : "-1"}})};
}

std::vector<Reply> getRecord(FamilyContext& ctx, const Request&) {
  return {Reply::values(kReplyRecord, storeOf(ctx)->recordValues())};
}

// Schedule, sound and smart mode; every value must be a whole number.
std::vector<Reply> setRecordSchedule(FamilyContext& ctx, const Request& request) {
  for (const auto& [name, value] : request.params) {
    const size_t start = !value.empty() && value[0] == '-' ? 1 : 0;
    if (value.size() <= start || value.find_first_not_of("0123456789", start) != std::string::npos)
      return {Reply::values(kReplySchedule, {{"result", "-1"}})};
  }
  storeOf(ctx)->setRecordValues(request.params);
  return {Reply::values(kReplySchedule, {{"result", "0"}})};
}

// A card that is missing, or one the fixture marks "format_refuse", is not formatted.
std::vector<Reply> formatCard(FamilyContext& ctx, const Request&) {
  if (!storeOf(ctx)->format()) return {Reply::values(kReplyFormat, {{"result", "-1"}})};
  return {Reply::values(kReplyFormat, {{"result", "0"}})};
}

}  // namespace
}  // namespace camsim::card

CAMSIM_REGISTER_FAMILIES(registerCardFamilies) {
  camsim::registerFamily("get_record_file.cgi", camsim::card::recordFile);
  camsim::registerFamily("get_record_idx.cgi", camsim::card::recordIndex);
  camsim::registerFamily("card:livestream.cgi", camsim::card::recordStream);
  camsim::registerFamily("record_fastplay.cgi", camsim::card::fastPlay);
  camsim::registerFamily("get_record.cgi", camsim::card::getRecord);
  camsim::registerFamily("set_recordsch.cgi", camsim::card::setRecordSchedule);
  camsim::registerFamily("set_formatsd.cgi", camsim::card::formatCard);
  // The recording resolution: command 1 reads, 2 writes.
  camsim::addTransCmdStoreKeys("2204", "1", "2", {{"record_resolution", "1", true}});
}
