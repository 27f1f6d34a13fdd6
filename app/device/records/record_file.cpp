#include "device/records/record_file.h"

#include "device/records/record_types.h"
#include "device/records/record_values.h"

namespace device {
namespace {

constexpr int kLiveRecordingType = 21;

std::string indexedKey(std::string_view stem, int index) {
  return std::string(stem) + std::to_string(index) + "]";
}

core::Result<RecordFile> formatError(std::string message) { return core::Result<RecordFile>::failure("format", std::move(message)); }

}  // namespace

bool isSafeCardName(std::string_view name) {
  if (name.empty() || name.size() > kMaxCardNameLength) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.';
    if (!plain) return false;
  }
  return true;
}

core::Result<RecordFile> RecordFile::fromData(int index, bool head, const ReplyMap& reply, bool isTypeSearch,
                                              const CivilTime& parsedAt) {
  RecordFile file;
  file.record_time = parsedAt;
  file.record_head = head;
  const std::string nameKey = indexedKey(isTypeSearch ? "record_name[" : "record_name0[", index);
  const std::string* name = reply.find(nameKey);
  if (!name) return formatError(nameKey + " is missing");
  file.record_name = *name;

  const std::string sizeKey = indexedKey(isTypeSearch ? "record_size[" : "record_size0[", index);
  const std::string sizeText = reply.value(sizeKey, "0");
  const auto size = parseWholeNumber(sizeText);
  if (!size) return formatError(sizeKey + " is not a whole number");
  file.record_size = *size;

  const size_t underscore = file.record_name.find('_');
  const std::string_view first = std::string_view(file.record_name).substr(0, underscore);
  if (underscore != std::string::npos) {
    const std::string_view rest = std::string_view(file.record_name).substr(underscore + 1);
    file.record_alarm = recordTypeInText(rest.substr(0, rest.find('_')));
  }
  if (file.record_alarm == kLiveRecordingType) {
    const std::string eventKey = indexedKey("record_event[", index);
    const auto event = parseInt(reply.value(eventKey, "-1"));
    if (!event) return formatError(eventKey + " is not a whole number");
    file.recordEvent = *event;
  }

  if (first.size() < kMinCardNameLength) return formatError(nameKey + " has a start time shorter than 14 characters");
  const auto year = parseInt(first.substr(0, 4));
  const auto month = parseInt(first.substr(4, 2));
  const auto day = parseInt(first.substr(6, 2));
  const auto hour = parseInt(first.substr(8, 2));
  const auto minute = parseInt(first.substr(10, 2));
  const auto second = parseInt(first.substr(12, 2));
  if (year && month && day && hour && minute && second)
    file.record_time = CivilTime{*year, *month, *day, *hour, *minute, *second};
  return core::Result<RecordFile>::success(std::move(file));
}

std::string RecordFile::toString() const {
  return "RecordFile{record_name: " + record_name + ", record_alarm: " + std::to_string(record_alarm) +
         ", record_size: " + std::to_string(record_size) + ", record_cache_size: " + std::to_string(record_cache_size) +
         ", record_time: " + dateTimeString(record_time) + ", record_head: " + (record_head ? "true" : "false") +
         ", lineFile: " + (lineFile ? lineFile->record_name : std::string("null")) +
         ", startTime: " + std::to_string(startTime) + ", endTime: " + std::to_string(endTime) +
         ", recordEvent: " + std::to_string(recordEvent) + "}";
}

}  // namespace device
