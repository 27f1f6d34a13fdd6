// The memory-card layer of a session: the card's recording files page by page or by
// day directory, each day's timeline index joined to the files, card playback and
// timeline downloads, and an NVR's recording days, day segments and playback slots.
// UI thread only (a large listing reply is read on the thread pool); a device runs one
// card listing at a time (listing replies are matched by their id alone).
//
// Names from the device go into command texts and cache paths, so a listing keeps only
// plain card names (isSafeCardName) and the playback calls refuse any other.
#pragma once

#include <chrono>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/camera_device/device_layer.h"
#include "device/command_result.h"
#include "device/nvr/nvr_record_reply.h"
#include "device/records/record_file.h"
#include "device/records/record_listing.h"
#include "device/records/record_timeline.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

// The arguments of getRecordFile.
struct RecordFileQuery {
  bool cache = true;
  std::optional<std::string> dateName;  // a day text ("20261217")
  std::optional<int> pageIndex;
  int pageSize = 200;
  bool supportRecordTypeSeach = false;
};

class CardCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "CardCommand";
  explicit CardCommand(CameraDevice& session) : DeviceLayer(session) {}

  // The whole accumulated recordFileList after the first case that applies: a date
  // search for one day (served from the list for 300 s after the last date search that
  // found files, when that day was searched), a date search of every day of the card
  // (cache false), one page (a later page is served from the list when it already
  // holds pageSize × (pageIndex + 1) files), every page (cache false), else no request.
  QCoro::Task<std::vector<RecordFile>> getRecordFile(RecordFileQuery query = {});
  // The card's recording days, asked once and kept in recordDate.
  QCoro::Task<std::vector<std::string>> getRecordTypeSearchDate();
  // The day's timeline files, fetched and kept in _lineFileCache (an empty list
  // without asking when the status does not report support_time_line above 0).
  QCoro::Task<std::vector<RecordTimeLineFile>> getRecordLineFile(std::string day);
  // The day's index bytes from chunk `chunk` on, chunk after chunk while replies are
  // full; none when the first write was refused.
  QCoro::Task<std::optional<std::vector<uint8_t>>> getRecordData(std::string day, int chunk = 0);

  // Card playback: the writes are not answered; true when the text was written.
  QCoro::Task<bool> startRecordFile(std::string fileName);
  QCoro::Task<bool> startRecordLineFile(int64_t timestamp, int event, int channel, int frameNo, int key);
  QCoro::Task<bool> stopRecordFile();
  // The timeline download playlist; true when the device accepted it.
  QCoro::Task<bool> startRecordLineFileDown(std::vector<RecordTimeLineDown> list);

  // NVR: the days of a month with recordings of channel `channelIndex` (0..63) as bits
  // (bit i: day i + 1), or -1. `qtime` is "year,month" (digits and commas).
  QCoro::Task<int64_t> getRecordMonthDate(int channelIndex, int eventMask, std::string qtime);
  // NVR: the recording segments of one day ("year,month,day"), gathered until a reply
  // without segments or 5 s without a reply.
  QCoro::Task<std::vector<NvrRecordSegment>> getRecordFileDayDate(int channelIndex, int eventMask, std::string qtime);
  // NVR playback slot: pause (1) or play (0) at a speed; true when the NVR answered.
  QCoro::Task<bool> nvrPlayCtrl(int pause, int speed, int pindex);
  // NVR playback slot stop; true when the write was accepted.
  QCoro::Task<bool> stopDownNVR(int pindex);

  // Fold one listing reply into the page list, merged by name with recordFileList
  // (record_listing.h): the paged form, which also sets pageCount, and the
  // date-directory form.
  void _setRecordInfo(std::vector<RecordFile>& page, const ReplyMap& reply);
  void _setTypeSeachRecordInfo(std::vector<RecordFile>& page, const ReplyMap& reply);

  int pageCount = 1;
  std::vector<RecordFile> recordFileList;
  std::map<std::string, std::vector<RecordTimeLineFile>> _lineFileCache;
  std::map<std::string, int> keyMap;
  std::vector<std::string> recordDate;
  std::optional<std::chrono::milliseconds> _recordTime;  // on core::Clock's monotonic time

 private:
  QCoro::Task<std::vector<RecordFile>> _getRecordFile(int pageIndex, int pageSize);
  QCoro::Task<std::vector<RecordFile>> _getTypeSeachRecordFile(std::string day);
  QCoro::Task<std::vector<RecordFile>> joinTimelines(std::vector<RecordFile> page);
  bool supportsTimeLine();
  // Merges the files into the page by name with recordFileList, a slice each turn of the
  // event loop; false when `stop` ended it or the session went.
  QCoro::Task<bool> mergeInTurns(std::vector<RecordFile> files, std::vector<RecordFile>* page,
                                 RecordNameIndex* pageNames, std::function<bool()> stop);
  // A copy of recordFileList, made a slice each turn.
  QCoro::Task<std::vector<RecordFile>> heldFiles();
  struct TypeSearch;
  // Reads one reply of a day's type-search series into the search's page (off the UI
  // thread when large); true when another reply of the series is to be awaited.
  QCoro::Task<bool> takeTypeSearchReply(TypeSearch* search, CommandResult reply);

  RecordNameIndex knownNames_;  // recordFileList by name
};

// The NVR channel mask of a channel index (0..63): 2 to its power.
uint64_t nvrChannelMask(int channelIndex);

}  // namespace device
