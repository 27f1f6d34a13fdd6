// Fuzz target for the card listings: arbitrary bytes as a paged listing reply and as a
// day-directory reply, folded into files, and as a listing of the days with
// recordings. Nothing throws, every file kept has a plain card name of at least
// fourteen characters, no more files or days are kept than the reply has statements,
// and files merged again by name are not listed twice.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "device/command_result.h"
#include "device/records/record_listing.h"
#include "fuzz_target.h"

int record_listing_fuzz_input(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const device::ReplyMap reply = device::CommandResult{true, 0x6007, bytes, -1}.getMap();
  std::vector<device::RecordFile> known;
  std::vector<device::RecordFile> page;
  int pageCount = 1;
  const device::CivilTime parsedAt{2026, 12, 17, 10, 0, 0};
  device::foldPagedListing(reply, known, page, pageCount, parsedAt);
  std::vector<device::RecordFile> dated;
  device::foldDateListing(reply, page, dated, parsedAt);
  for (const auto* list : {&page, &dated}) {
    if (list->size() > reply.size()) std::abort();
    for (const auto& file : *list) {
      if (!device::isSafeCardName(file.record_name) || file.record_name.size() < device::kMinCardNameLength) std::abort();
      if (file.record_alarm < 0 || file.record_alarm > 21) std::abort();
      (void)file.toString();
    }
  }
  if (const auto days = device::recordDaysOf(reply); days && days->size() > reply.size()) std::abort();
  // The same files merged twice through the names' indexes: no file twice.
  const std::vector<device::RecordFile> files = device::readPagedListing(reply, parsedAt).files;
  device::RecordNameIndex knownNames;
  device::RecordNameIndex pageNames;
  std::vector<device::RecordFile> merged;
  for (int round = 0; round < 2; ++round) {
    std::vector<device::RecordFile> copy = files;
    (void)device::mergeByName(copy, {known, knownNames, merged, pageNames});
  }
  std::set<std::string> names;
  for (const auto& file : merged)
    if (!names.insert(file.record_name).second) std::abort();
  return 0;
}

std::vector<std::string> record_listing_fuzz_seeds() {
  return {
      "var result=0;\r\nvar PageCount=2;\r\nvar record_num0=2;\r\nvar support_record_head=1;\r\n"
      "var record_name0[0]=\"20261217100000_010.mp4\";\r\nvar record_size0[0]=1234;\r\n"
      "var record_name0[1]=\"20261217100500_050.mp4\";\r\nvar record_size0[1]=99;\r\nvar record_event[1]=7;\r\n",
      "result=0;current_page=1;totol_page=2;record_filenum=1;record_name[0]=20261217100000_011.mp4;record_size[0]=5;",
      "result=0;record_num0=2147483647;record_filenum=99999999999;PageCount=x;",
      "result=0;record_datenum=2;record_date[0]=20261217;record_date[1]=20261218;",
      "result=0;record_datenum=2147483647;record_date[0]=20261217;",
      "result=0;record_num0=1;record_name0[0]=../../../etc/passwd_010.mp4;record_size0[0]=-1;",
      "result=0;record_num0=1;record_name0[0]=20261217100000_050.mp4;record_event[0]=abc;",
      "",
  };
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(record_listing_fuzz, deviceSmokePlan(record_listing_fuzz_seeds()))
