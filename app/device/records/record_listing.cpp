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

// Files merged between two questions whether the listing's time is up.
constexpr size_t kMergeStep = 512;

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

std::vector<RecordFile> readFiles(const ReplyMap& reply, const ListingKeys& keys, const CivilTime& parsedAt) {
  const bool head = reply.value("support_record_head") == "1";
  const int count = fileCount(reply, keys);
  std::vector<RecordFile> files;
  files.reserve(static_cast<size_t>(count));
  size_t failures = 0;
  auto fail = [&failures](const std::string& line) {
    if (++failures <= kLoggedListingFailures) logCardLine(kTfFileErrorTag, line);
  };
  for (int i = 0; i < count; ++i) {
    const std::string* name = reply.find(std::string(keys.nameStem) + std::to_string(i) + "]");
    if (!name || name->size() < kMinCardNameLength || !isSafeCardName(*name)) {
      fail("recordName:" + (name ? shownDeviceText(*name) : std::string("null")));
      continue;
    }
    auto file = RecordFile::fromData(i, head, reply, keys.isTypeSearch, parsedAt);
    if (!file) {
      fail("recordName:" + shownDeviceText(*name) + " " + file.errorMessage);
      continue;
    }
    files.push_back(std::move(*file.value));
  }
  if (failures > kLoggedListingFailures)
    logCardLine(kTfFileErrorTag, std::to_string(failures) + " entries of the listing reply could not be read");
  return files;
}

}  // namespace

ListingPage readPagedListing(const ReplyMap& reply, const CivilTime& parsedAt) {
  ListingPage page;
  if (reply.value("result") != "0") return page;
  page.accepted = true;
  const std::string pages = reply.value("PageCount", "0");
  if (const auto value = parseInt(pages)) {
    page.pageCount = *value;
  } else {
    logCardLine(kTfFileErrorTag, "PageCount is not a whole number: " + shownDeviceText(pages));
  }
  page.files = readFiles(reply, kPaged, parsedAt);
  return page;
}

ListingPage readDateListing(const ReplyMap& reply, const CivilTime& parsedAt) {
  ListingPage page;
  page.lastPage = reply.value("current_page") == reply.value("totol_page");
  if (!reply.contains("result") || reply.value("result") != "0") return page;
  page.accepted = true;
  page.files = readFiles(reply, kDated, parsedAt);
  return page;
}

void RecordNameIndex::follow(const std::vector<RecordFile>& files) {
  const bool unchanged =
      files.size() >= indexed_ && (indexed_ == 0 || files[indexed_ - 1].record_name == lastIndexedName_);
  if (!unchanged) {
    positions_.clear();
    indexed_ = 0;
  }
  // Reserved for a list indexed afresh; a growing one lets the index grow as it does
  // (a room made to measure at every slice would be made again at the next).
  if (indexed_ == 0) positions_.reserve(files.size());
  for (; indexed_ < files.size(); ++indexed_) positions_.try_emplace(files[indexed_].record_name, indexed_);
  lastIndexedName_ = files.empty() ? std::string() : files.back().record_name;
}

RecordFile* RecordNameIndex::find(std::vector<RecordFile>& files, const std::string& name) {
  follow(files);
  const auto found = positions_.find(name);
  if (found == positions_.end() || found->second >= files.size()) return nullptr;
  RecordFile& file = files[found->second];
  return file.record_name == name ? &file : nullptr;
}

bool mergeByName(std::span<RecordFile> files, ListingMerge into, const std::function<bool()>& stop) {
  // Room at least doubles: a page merged slice by slice is moved a few times, not once
  // per slice.
  const size_t wanted = into.page.size() + files.size();
  if (wanted > into.page.capacity()) into.page.reserve(std::max(wanted, 2 * into.page.capacity()));
  for (size_t i = 0; i < files.size(); ++i) {
    if (stop && i % kMergeStep == 0 && i > 0 && stop()) return false;
    RecordFile& file = files[i];
    if (RecordFile* held = into.knownNames.find(into.known, file.record_name)) {
      held->record_size = file.record_size;
    } else if (RecordFile* listed = into.pageNames.find(into.page, file.record_name)) {
      listed->record_size = file.record_size;
    } else {
      into.page.push_back(std::move(file));
    }
  }
  return true;
}

void foldPagedListing(const ReplyMap& reply, std::vector<RecordFile>& known, std::vector<RecordFile>& page,
                      int& pageCount, const CivilTime& parsedAt) {
  ListingPage read = readPagedListing(reply, parsedAt);
  if (!read.accepted) return;
  if (read.pageCount) pageCount = *read.pageCount;
  RecordNameIndex knownNames;
  RecordNameIndex pageNames;
  (void)mergeByName(read.files, {known, knownNames, page, pageNames});
}

void foldDateListing(const ReplyMap& reply, std::vector<RecordFile>& known, std::vector<RecordFile>& page,
                     const CivilTime& parsedAt) {
  RecordNameIndex knownNames;
  RecordNameIndex pageNames;
  std::vector<RecordFile> files = readDateListing(reply, parsedAt).files;
  (void)mergeByName(files, {known, knownNames, page, pageNames});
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
