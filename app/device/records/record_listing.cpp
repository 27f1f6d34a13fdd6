#include "device/records/record_listing.h"

#include <algorithm>
#include <string>

#include "device/records/card_log.h"
#include "device/records/record_values.h"

namespace device {
namespace {

struct ListingKeys {
  const char* count;
  const char* nameStem;
  bool isTypeSearch;
};

constexpr ListingKeys kPaged{"record_num0", "record_name0[", false};
constexpr ListingKeys kDated{"record_filenum", "record_name[", true};

RecordFile* findByName(std::vector<RecordFile>& files, const std::string& name) {
  const auto it = std::find_if(files.begin(), files.end(), [&](const RecordFile& f) { return f.record_name == name; });
  return it == files.end() ? nullptr : &*it;
}

// The file count of the reply; a count the reply cannot hold is cut to its size, so a
// device's count never makes the loop longer than the reply.
int fileCount(const ReplyMap& reply, const ListingKeys& keys) {
  const std::string text = reply.value(keys.count, "0");
  const auto count = parseInt(text);
  if (!count) {
    logCardLine(kTfFileErrorTag, std::string(keys.count) + " is not a whole number: " + shownDeviceText(text));
    return 0;
  }
  return std::clamp(*count, 0, static_cast<int>(reply.size()));
}

void fold(const ReplyMap& reply, const ListingKeys& keys, std::vector<RecordFile>& known,
          std::vector<RecordFile>& page, const CivilTime& parsedAt) {
  const bool head = reply.value("support_record_head") == "1";
  const int count = fileCount(reply, keys);
  for (int i = 0; i < count; ++i) {
    const std::string* name = reply.find(std::string(keys.nameStem) + std::to_string(i) + "]");
    if (!name || name->size() < kMinCardNameLength || !isSafeCardName(*name)) {
      logCardLine(kTfFileErrorTag, "recordName:" + (name ? shownDeviceText(*name) : std::string("null")));
      continue;
    }
    auto file = RecordFile::fromData(i, head, reply, keys.isTypeSearch, parsedAt);
    if (!file) {
      logCardLine(kTfFileErrorTag, "recordName:" + shownDeviceText(*name) + " " + file.errorMessage);
      continue;
    }
    if (RecordFile* held = findByName(known, file.value->record_name)) {
      held->record_size = file.value->record_size;
    } else if (RecordFile* listed = findByName(page, file.value->record_name)) {
      listed->record_size = file.value->record_size;
    } else {
      page.push_back(std::move(*file.value));
    }
  }
}

}  // namespace

void foldPagedListing(const ReplyMap& reply, std::vector<RecordFile>& known, std::vector<RecordFile>& page,
                      int& pageCount, const CivilTime& parsedAt) {
  if (reply.value("result") != "0") return;
  const std::string pages = reply.value("PageCount", "0");
  if (const auto value = parseInt(pages)) {
    pageCount = *value;
  } else {
    logCardLine(kTfFileErrorTag, "PageCount is not a whole number: " + shownDeviceText(pages));
  }
  fold(reply, kPaged, known, page, parsedAt);
}

void foldDateListing(const ReplyMap& reply, std::vector<RecordFile>& known, std::vector<RecordFile>& page,
                     const CivilTime& parsedAt) {
  if (!reply.contains("result") || reply.value("result") != "0") return;
  fold(reply, kDated, known, page, parsedAt);
}

std::optional<std::vector<std::string>> recordDaysOf(const ReplyMap& reply) {
  const int count = std::clamp(parseInt(reply.value("record_datenum")).value_or(0), 0, static_cast<int>(reply.size()));
  std::vector<std::string> days;
  days.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string* day = reply.find("record_date[" + std::to_string(i) + "]");
    if (!day) {
      logCardLine(kTfFileErrorTag, "record_date[" + std::to_string(i) + "] is missing");
      return std::nullopt;
    }
    days.push_back(*day);
  }
  return days;
}

}  // namespace device
