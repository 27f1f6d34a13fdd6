// Folding the replies of the card listings ("get_record_file.cgi") into the files of
// one listing call, merged by name with the files the session already holds.
//
// Every entry is read on its own: an entry whose name is missing, shorter than 14
// characters or not a plain card name, or whose size or event number is not a whole
// number, is skipped and logged; the other entries still count.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/records/record_file.h"
#include "device/reply_map.h"

namespace device {

// A paged reply ("record_num0", "PageCount", "record_name0[i]" ...). Does nothing
// unless "result" is "0". `pageCount` takes "PageCount" (absent: 0; not a whole
// number: logged and kept).
// `parsedAt` is the local time now (RecordFile::fromData).
void foldPagedListing(const ReplyMap& reply, std::vector<RecordFile>& known, std::vector<RecordFile>& page,
                      int& pageCount, const CivilTime& parsedAt);

// One reply of a date-directory listing ("record_filenum", "record_name[i]" ...).
void foldDateListing(const ReplyMap& reply, std::vector<RecordFile>& known, std::vector<RecordFile>& page,
                     const CivilTime& parsedAt);

// The days with recordings of a date listing ("record_datenum", "record_date[i]"). A
// count above the reply's own size is cut to it; none when a day below the count is
// missing (logged).
std::optional<std::vector<std::string>> recordDaysOf(const ReplyMap& reply);

}  // namespace device
