#include "device/records/record_result.h"

#include "device/records/record_values.h"

namespace device {
namespace {

using RecordField = std::optional<std::string> RecordResult::*;

struct RecordFieldKey {
  RecordField field;
  const char* key;
};

constexpr RecordFieldKey kRecordFields[] = {
    {&RecordResult::result, "result"},
    {&RecordResult::record_audio, "record_audio"},
    {&RecordResult::record_timer, "record_timer"},
    {&RecordResult::record_time_enable, "record_time_enable"},
    {&RecordResult::sdtotal, "sdtotal"},
    {&RecordResult::sdfree, "sdfree"},
    {&RecordResult::record_sd_status, "record_sd_status"},
    {&RecordResult::record_smart_mode, "record_smart_mode"},
};

}  // namespace

void RecordResult::form(const CommandResult& reply) {
  if (!reply.isSuccess) return;
  const ReplyMap& map = sourceData.emplace(reply.getMap());
  for (const RecordFieldKey& row : kRecordFields) {
    if (const std::string* value = map.find(row.key)) this->*row.field = *value;
    else (this->*row.field).reset();
  }
}

std::string RecordResult::toString() const { return sourceData ? replyMapText(*sourceData) : "null"; }

}  // namespace device
