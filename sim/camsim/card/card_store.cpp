/*
 * Builds a simulated card's recordings from JSON settings and answers queries about them: file
 * lists, the days present, a binary index per day and the recording settings. A store is created
 * once per device instance and shared from a registry. Its constructor turns listed entries, then
 * generated ones, into CardFile values. Queries work on a copy taken under the store's mutex,
 * while format, setState and setRecordValues change the state under that mutex. The date functions
 * convert between 14-digit texts and seconds, and file names, starts and day indexes all rest on
 * them agreeing.
 */
#include "card_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "device.h"

namespace camsim::card {
namespace {

using nlohmann::ordered_json;

constexpr const char* kTypeCodes[] = {"100", "010", "011", "012", "013", "014", "015", "016",
                                      "017", "018", "019", "020", "021", "022", "023", "024",
                                      "025", "026", "027", "028", "071", "050"};
// Has to equal the number of codes above: it bounds the lookup in typeCode and the types a fixture
// can give, 0 to 21.
constexpr int kTypeCount = 22;
constexpr int kMaxFilesPerDay = 86400;  // names tell files apart by the second
constexpr int kMaxDays = 366;
constexpr int kMaxFrames = 65535;
constexpr int64_t kDefaultFormatMs = 1500;

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Falls back when the member is absent or not an integer, but clamps an integer out of range. The
// clamp runs on 64 bits before the cast, so a large value becomes `high` and does not wrap: a
// "gop" of 1000 gives 255.
int intOf(const ordered_json& object, const char* key, int fallback, int low, int high) {
  if (!object.is_object() || !object.contains(key) || !object.at(key).is_number_integer()) return fallback;
  return static_cast<int>(std::clamp<int64_t>(object.at(key).get<int64_t>(), low, high));
}

std::string stringOf(const ordered_json& object, const char* key, std::string fallback) {
  if (!object.is_object() || !object.contains(key) || !object.at(key).is_string()) return fallback;
  return object.at(key).get<std::string>();
}

// Reads one entry, each member with its own default. The order matters, since later defaults use
// earlier fields: 30 frames without a duration last 30 / 15 = 2 seconds, and the event default
// depends on the type.
CardFile fileFrom(const ordered_json& entry) {
  CardFile file;
  file.type = intOf(entry, "type", 0, 0, kTypeCount - 1);
  file.frames = intOf(entry, "frames", 30, 1, kMaxFrames);
  file.gop = intOf(entry, "gop", 15, 1, 255);
  file.durationS = intOf(entry, "duration_s", std::max(1, file.frames / kRecordFps), 1, 86400);
  file.event = intOf(entry, "event", file.type == 21 ? 0 : -1, -1, 1 << 30);
  file.sound = entry.contains("sound") && entry.at("sound").is_boolean() && entry.at("sound").get<bool>();
  file.tracks = intOf(entry, "tracks", 1, 1, 4);
  file.cut = entry.contains("cut") && entry.at("cut").is_boolean() && entry.at("cut").get<bool>();
  if (entry.contains("size") && entry.at("size").is_number_integer()) file.sizeOverride = entry.at("size").get<int64_t>();
  if (entry.contains("name") && entry.at("name").is_string()) {
    file.name = entry.at("name").get<std::string>();
    // A given name is kept as it is, and its first 14 characters decide the start. If they are not
    // a date and time, the file has no start, which days(), fileStartingAt() and dayIndex() have
    // to allow for.
    file.start = parseDateTime(file.name.substr(0, 14));
  } else {
    file.start = parseDateTime(stringOf(entry, "start", "20261217000000"));
    // An unreadable start text becomes second 0, so the name below can still be built, as
    // 19700101000000 and the type code.
    if (!file.start) file.start = 0;
    file.name = dateTimeText(*file.start) + "_" + typeCode(file.type) + ".mp4";
  }
  return file;
}

// Appends days * files_per_day files that share the settings of `g`. With first_time 080000 and
// spacing_s 120, the file with i = 1 starts at 08:02:00. An unreadable first day or time adds
// nothing.
void generate(const ordered_json& g, std::vector<CardFile>& files) {
  const auto firstDay = parseDateTime(stringOf(g, "first_day", "20261217") + stringOf(g, "first_time", "000000"));
  if (!firstDay) return;
  const int days = intOf(g, "days", 1, 0, kMaxDays);
  const int perDay = intOf(g, "files_per_day", 10, 0, kMaxFilesPerDay);
  const int spacing = intOf(g, "spacing_s", 60, 1, 86400);
  std::vector<int> types;
  if (g.contains("types") && g.at("types").is_array())
    for (const auto& t : g.at("types"))
      if (t.is_number_integer()) types.push_back(static_cast<int>(std::clamp<int64_t>(t.get<int64_t>(), 0, kTypeCount - 1)));
  if (types.empty()) types.push_back(0);
  for (int d = 0; d < days; ++d) {
    for (int i = 0; i < perDay; ++i) {
      ordered_json entry = g;
      // Without a name fileFrom derives one itself. Start and name are then replaced below by
      // those of this position in the series.
      entry.erase("name");
      // The types repeat in turn: with [0, 1, 2], the file with i = 4 gets type 1. The list holds
      // at least one type by now, so the remainder is defined.
      entry["type"] = types[static_cast<size_t>(i) % types.size()];
      CardFile file = fileFrom(entry);
      file.start = *firstDay + int64_t{d} * 86400 + int64_t{i} * spacing;
      file.name = dateTimeText(*file.start) + "_" + typeCode(file.type) + ".mp4";
      files.push_back(std::move(file));
    }
  }
}

// Appends the low `bytes` bytes of the value, lowest first: 0x1234 in two bytes becomes 34 12.
// Higher bytes are dropped.
void put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct StoreRegistry {
  std::mutex mutex;
  std::map<uint64_t, std::shared_ptr<CardStore>> stores;  // by Device::instance()
};

StoreRegistry& storeRegistry() {
  // Allocated once and not deleted, so the registry remains usable while static objects are
  // destroyed at exit.
  static StoreRegistry* instance = new StoreRegistry;
  return *instance;
}

}  // namespace

int64_t utcSeconds(int64_t year, int month, int day, int hour, int minute, int second) {
  // Years are counted from March here, which puts the leap day at the end of the year: January and
  // February belong to the year before.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era is 400 years or 146097 days, and 719468 is the day number of 1970-01-01 counted from
  // 0000-03-01. For that date era is 4 and dayOfEra 135080, so 584388 + 135080 - 719468 gives 0.
  const int64_t days = era * 146097 + dayOfEra - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::string dateTimeText(int64_t seconds) {
  const int64_t days = seconds / 86400;
  const int64_t rest = seconds % 86400;
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days gathered so far, so that dividing by 365 gives the year within the
  // era.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // `mp` counts months from March as 0, so 9 is December and 10 is January, which also moves the
  // year on by one in the next line.
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char text[128];
  std::snprintf(text, sizeof text, "%04lld%02lld%02lld%02lld%02lld%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest % 3600 / 60), static_cast<long long>(rest % 60));
  return text;
}

std::optional<int64_t> parseDateTime(const std::string& text) {
  // The digit check comes first because std::stoi below would throw on other text.
  if (text.size() != 14 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  auto field = [&](size_t at, size_t width) { return std::stoi(text.substr(at, width)); };
  const int month = field(4, 2);
  const int day = field(6, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return utcSeconds(field(0, 4), month, day, field(8, 2), field(10, 2), field(12, 2));
}

std::string typeCode(int type) { return type >= 0 && type < kTypeCount ? kTypeCodes[type] : ""; }

std::shared_ptr<CardStore> CardStore::of(const Device& device) {
  StoreRegistry& r = storeRegistry();
  // Held while the store is built too, so two threads asking for the same device at once get the
  // same store.
  std::lock_guard lock(r.mutex);
  auto& store = r.stores[device.instance()];
  if (!store) {
    const auto& raw = device.config().raw;
    store = std::make_shared<CardStore>(raw.is_object() && raw.contains("card") ? raw.at("card") : ordered_json::object());
  }
  return store;
}

// Anything but an object is replaced by an empty one, so later lookups in settings_ can rely on an
// object.
CardStore::CardStore(const ordered_json& card) : settings_(card.is_object() ? card : ordered_json::object()) {
  if (settings_.contains("files") && settings_.at("files").is_array())
    for (const auto& entry : settings_.at("files"))
      if (entry.is_object()) files_.push_back(fileFrom(entry));
  if (settings_.contains("generate") && settings_.at("generate").is_object()) generate(settings_.at("generate"), files_);
  // Defaults first, then the fixture's "record" members over them. The ordered object keeps
  // insertion order, so recordValues lists replaced values in their old place and new names at the
  // end.
  record_ = ordered_json{{"record_audio", 1},      {"record_timer", 0},     {"record_time_enable", 1},
                         {"sdtotal", 30436},       {"sdfree", 20210},       {"record_sd_status", 1},
                         {"record_smart_mode", 0}, {"record_cover_enable", 1}, {"record_size", 0},
                         {"tf_enable", 1},         {"record_chnl", 2},      {"recordType", 1},
                         {"enc_size", 2},          {"enc_framerate", 15},   {"sub_enc_size", 1},
                         {"sub_enc_framerate", 15}};
  if (settings_.contains("record") && settings_.at("record").is_object())
    for (const auto& [name, value] : settings_.at("record").items()) record_[name] = value;
}

std::vector<CardFile> CardStore::files() const {
  std::lock_guard lock(mutex_);
  return files_;
}

// Compares the first eight characters of the name, not the start, so a file without a readable
// start can match as well.
std::vector<CardFile> CardStore::filesOfDay(const std::string& day) const {
  std::vector<CardFile> found;
  for (auto& file : files())
    if (file.day() == day) found.push_back(std::move(file));
  return found;
}

std::optional<CardFile> CardStore::fileNamed(const std::string& name) const {
  for (auto& file : files())
    if (file.name == name) return file;
  return std::nullopt;
}

std::optional<CardFile> CardStore::fileStartingAt(int64_t start) const {
  for (auto& file : files())
    if (file.start == start) return file;
  return std::nullopt;
}

std::vector<std::string> CardStore::days() const {
  // The set drops duplicates and sorts, which for YYYYMMDD texts is date order.
  std::set<std::string> days;
  for (const auto& file : files())
    if (file.start) days.insert(file.day());
  return {days.begin(), days.end()};
}

// Builds one region per file in start order: an 8-byte head, 8 bytes per key-frame position and an
// 8-byte tail. A file of 30 frames with gop 15 has positions 0 and 15, so it takes 8 + 16 + 8 = 32
// bytes. Files whose name differs from the one their start and type give are left out.
std::vector<uint8_t> CardStore::dayIndex(const std::string& day) const {
  std::vector<CardFile> dayFiles;
  for (auto& file : filesOfDay(day))
    if (file.start && file.name == dateTimeText(*file.start) + "_" + typeCode(file.type) + ".mp4")
      dayFiles.push_back(std::move(file));
  std::sort(dayFiles.begin(), dayFiles.end(), [](const CardFile& a, const CardFile& b) { return a.start < b.start; });

  // Entry regions of every file, so that padding can join the last one.
  struct Entries {
    // Points into dayFiles, which must not be changed or sorted again once regions are being
    // filled.
    const CardFile* file;
    std::vector<uint8_t> bytes;
    int count = 0;
  };
  std::vector<Entries> regions;
  size_t total = 0;
  for (const CardFile& file : dayFiles) {
    Entries region{&file, {}, 0};
    for (int frame = 0; frame < file.frames; frame += file.gop) {
      region.bytes.push_back(0x01);
      // Spreads the duration evenly over the frames, in whole seconds: frame 15 of 30 in a
      // 2-second file lies at start + 15 * 2 / 30, one second in.
      put(region.bytes, static_cast<uint64_t>(*file.start + int64_t{frame} * file.durationS / std::max(1, file.frames)), 4);
      put(region.bytes, static_cast<uint64_t>(frame), 2);
      region.bytes.push_back(static_cast<uint8_t>(file.gop));
      ++region.count;
    }
    // The 16 bytes are the head and tail written in the second loop. Changing either layout means
    // changing this sum, or the padded size will be off.
    total += 16 + region.bytes.size();
    regions.push_back(std::move(region));
  }
  std::vector<uint8_t> padding;
  const ordered_json sizes = settings_.value("index_bytes", ordered_json::object());
  if (sizes.is_object() && sizes.contains(day) && sizes.at(day).is_number_unsigned()) {
    const size_t wanted = sizes.at(day).get<size_t>();
    // Padding can only enlarge the index; a wanted size at or below the real one leaves it as it
    // is. For 60000 wanted and 32 present, 59968 bytes are added.
    if (wanted > total) padding.assign(wanted - total, 0x03);  // positions without a frame
  }
  std::vector<uint8_t> index;
  for (size_t i = 0; i < regions.size(); ++i) {
    const Entries& region = regions[i];
    const bool last = i + 1 == regions.size();
    // Each padding byte counts as one entry of the last region, so the padding has to stand before
    // that region's tail. The count field has two bytes, hence the cap at 65535.
    const int entries = region.count + (last ? static_cast<int>(padding.size()) : 0);
    index.push_back(static_cast<uint8_t>(region.file->type << 2));
    put(index, static_cast<uint64_t>(*region.file->start), 4);
    put(index, static_cast<uint64_t>(std::min(entries, 0xFFFF)), 2);
    // Whole seconds between key frames, at least 1: gop 30 gives 2, and gop 10 still gives 1.
    index.push_back(static_cast<uint8_t>(std::max(1, region.file->gop / kRecordFps)));
    index.insert(index.end(), region.bytes.begin(), region.bytes.end());
    if (last) index.insert(index.end(), padding.begin(), padding.end());
    index.push_back(0x02);
    put(index, static_cast<uint64_t>(*region.file->start + region.file->durationS), 4);
    put(index, static_cast<uint64_t>(region.file->frames), 2);
    index.push_back(0);
  }
  // Without a region to join, the padding alone is the index, or it is empty when no size is set.
  if (regions.empty()) index = padding;
  return index;
}

// Takes no lock because settings_ does not change after construction.
int CardStore::settingInt(const char* key, int fallback, int low, int high) const {
  return intOf(settings_, key, fallback, low, high);
}

ValueList CardStore::recordValues() const {
  std::lock_guard lock(mutex_);
  ordered_json record = record_;
  // No timer ends a format: the state is worked out from the clock at each call, on the copy. It
  // overrides the stored state until setState clears the deadline.
  if (formattingUntilMs_) record["record_sd_status"] = nowMs() < *formattingUntilMs_ ? 4 : 1;
  ValueList values{{"result", "0"}};
  for (const auto& [name, value] : record.items()) values.emplace_back(name, valueText(value));
  return values;
}

void CardStore::setRecordValues(const ValueList& params) {
  std::lock_guard lock(mutex_);
  for (const auto& [name, value] : params) {
    record_[name] = value;
    // The schedule switch also sets record_time_enable, where any value other than "1" counts as
    // off.
    if (name == "time_schedule_enable") record_["record_time_enable"] = value == "1" ? "1" : "0";
  }
}

bool CardStore::format() {
  std::lock_guard lock(mutex_);
  // Compared as text because the state may be stored as a number (the default) or as a string
  // (from setState).
  const std::string state = valueText(record_.value("record_sd_status", ordered_json(1)));
  if (state == "0" || settings_.value("format_refuse", false)) return false;
  files_.clear();
  record_["sdfree"] = record_.value("sdtotal", ordered_json(0));
  const int64_t delay = intOf(settings_, "format_ms", kDefaultFormatMs, 0, 600000);
  // The files are gone at once; only the reported state waits for the deadline. Another format
  // before then starts the delay anew.
  formattingUntilMs_ = nowMs() + delay;
  return true;
}

void CardStore::setState(const std::string& state) {
  std::lock_guard lock(mutex_);
  // With a deadline left in place, recordValues would report the format's state instead of the one
  // set here.
  formattingUntilMs_.reset();
  record_["record_sd_status"] = state;
}

}  // namespace camsim::card
