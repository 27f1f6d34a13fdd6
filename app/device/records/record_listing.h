// Folding the replies of the card listings ("get_record_file.cgi") into the files of
// one listing call, merged by name with the files the session already holds.
//
// Every entry is read on its own: an entry whose name is missing, shorter than 14
// characters or not a plain card name, or whose size or event number is not a whole
// number, is skipped and logged (the first kLoggedListingFailures of a reply one by
// one, the rest as a count); the other entries still count.
//
// Linear in the reply: reading a reply (readPagedListing, readDateListing) touches each
// entry once and needs nothing but the reply, so a large one is read off the UI
// thread; merging by name looks each file up in RecordNameIndex.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "device/records/record_file.h"
#include "device/reply_map.h"

namespace device {

inline constexpr size_t kLoggedListingFailures = 20;

// The files a listing reply names, in reply order.
struct ListingPage {
  bool accepted = false;           // "result" was "0"
  std::optional<int> pageCount;    // paged form: "PageCount" (absent: 0) when it reads
  bool lastPage = false;           // date form: "current_page" equals "totol_page" (both absent too)
  std::vector<RecordFile> files;
};

// A paged reply ("record_num0", "PageCount", "record_name0[i]" ...); a "PageCount"
// that is not a whole number is logged and gives none. `parsedAt` is the local time
// now (RecordFile::fromData).
ListingPage readPagedListing(const ReplyMap& reply, const CivilTime& parsedAt);
// One reply of a date-directory listing ("record_filenum", "record_name[i]" ...).
ListingPage readDateListing(const ReplyMap& reply, const CivilTime& parsedAt);

// Where each file of a list sits, by name. It follows a list that grows at its end and
// reads the list again whole when it changed otherwise (cleared, refilled).
class RecordNameIndex {
 public:
  // The file of that name in `files`, or null.
  RecordFile* find(std::vector<RecordFile>& files, const std::string& name);

 private:
  void follow(const std::vector<RecordFile>& files);

  std::unordered_map<std::string, size_t> positions_;
  size_t indexed_ = 0;           // the leading files indexed
  std::string lastIndexedName_;  // the name of file indexed_ - 1
};

// The files a listing call holds so far, and the files it adds to them.
struct ListingMerge {
  std::vector<RecordFile>& known;
  RecordNameIndex& knownNames;
  std::vector<RecordFile>& page;
  RecordNameIndex& pageNames;
};

// Merges the files (moved from) into the page by name: a file `known` holds gets the
// new size, then a file already on the page, else the file joins the page. `stop` is
// asked every few hundred files; true ends the merge with what was merged so far (a
// listing's time is up); false when it stopped.
[[nodiscard]] bool mergeByName(std::span<RecordFile> files, ListingMerge into, const std::function<bool()>& stop = {});

// readPagedListing and mergeByName together; does nothing unless "result" is "0", and
// sets `pageCount` when "PageCount" reads.
void foldPagedListing(const ReplyMap& reply, std::vector<RecordFile>& known, std::vector<RecordFile>& page,
                      int& pageCount, const CivilTime& parsedAt);
// readDateListing and mergeByName together.
void foldDateListing(const ReplyMap& reply, std::vector<RecordFile>& known, std::vector<RecordFile>& page,
                     const CivilTime& parsedAt);

// The days with recordings of a date listing ("record_datenum", "record_date[i]"). A
// count above the reply's own size is cut to it; none when a day below the count is
// missing (logged).
std::optional<std::vector<std::string>> recordDaysOf(const ReplyMap& reply);

}  // namespace device
