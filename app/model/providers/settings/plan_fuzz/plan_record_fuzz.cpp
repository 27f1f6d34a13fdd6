// Fuzz target of the plan record readers and the NVR version reader: any bytes as
// "name=value" lines of a device record. A read either fails or gives at most 21
// entries, each with its times set; the version text never holds a "_".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_target.h"
#include "model/providers/settings/firmware_versions.h"
#include "model/providers/settings/plan_record_reader.h"

// The seeds cover a push plan record, a work mode record with a non-numeric wake interval, a plain
// soft version, and a mix of version text and extreme numbers.
std::vector<std::string> plan_record_fuzz_seeds() {
  std::string record = "motion_push_enable=1\n";
  // Every third plan holds a packed value and the others -1, so one record exercises both kinds of
  // entry.
  for (int i = 1; i <= 21; ++i) record += "motion_push_plan" + std::to_string(i) + "=" + (i % 3 ? "-1" : "528941536") + "\n";
  std::string work = "mode_switch_plan_enable=2\n";
  for (int i = 1; i <= 21; ++i)
    work += "mode_plan" + std::to_string(i) + "=-528941536\nmode_type" + std::to_string(i) + "=2\nwake_interval" +
            std::to_string(i) + "=x\n";
  // The last seed holds the lowest 32-bit number and 2 to the power of 32, which no longer fits in
  // 32 bits. Its version text runs over the line break to the first "_", giving "9", a break and
  // "motion".
  return {record, work, "NVR_V1.0.2_20240101", "V9\nmotion_push_plan3=-2147483648\nmotion_push_plan4=4294967296\n"};
}

namespace {

device::ReplyMap recordOf(std::string_view text) {
  device::ReplyMap map;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const auto line = text.substr(0, end);
    // The split is at the first "=", so "a=b=c" gives name "a" and value "b=c". A line without one
    // is dropped.
    const auto equals = line.find('=');
    if (equals != std::string_view::npos) (void)map.insert(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    // Without this stop the last line would never end the loop: npos + 1 wraps to 0 and nothing
    // would be removed.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return map;
}

void check(const core::Result<model::settings::PlanRecordRead>& read) {
  // A failed read is an allowed outcome for arbitrary bytes; only a successful one has to keep the
  // rules below.
  if (!read.ok()) return;
  if (read.value->entries.size() > 21) std::abort();
  for (const auto& entry : read.value->entries)
    if (!entry || !entry->sum) std::abort();
}

}  // namespace

int plan_record_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto record = recordOf(text);
  using model::settings::PlanReadRules;
  // The same record is read under the default rules, with the three flags off and with them on, so
  // each input tries several reading paths.
  for (const PlanReadRules rules : {PlanReadRules{}, PlanReadRules{false, false, false}, PlanReadRules{true, true, true}})
    check(model::settings::readPlanRecord(&record, "motion_push_enable", "motion_push_plan", rules));
  check(model::settings::readWorkModeRecord(record));
  // The raw text is used here, not the record, so the version reader also meets line breaks and
  // stray bytes.
  if (const auto version = model::settings::nvrVersionOf(text); version && version->find('_') != std::string::npos)
    std::abort();
  (void)model::settings::isSlowTickVersion(text);
  return 0;
}

FuzzSmokePlan planRecordSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(plan_record_fuzz, planRecordSmokePlan(plan_record_fuzz_seeds()))
