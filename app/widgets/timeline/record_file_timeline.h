// One recording on a day timeline of the playback pages, from second 0 to 86400 of
// the selected day: the device-recording page makes them from memory-card and NVR
// files, the cloud page from cloud recordings, message videos and local cloud files.
#pragma once

#include <memory>
#include <string>
#include <variant>

namespace model {
class RecordFileModel;
class CloudVideoGroupModel;
class MessageModel;
}  // namespace model

namespace widgets {

struct RecordFileTimeline {
  // The record the entry was made from.
  using Source = std::variant<std::monostate, std::shared_ptr<model::RecordFileModel>,
                              std::shared_ptr<model::CloudVideoGroupModel>, std::shared_ptr<model::MessageModel>>;

  int startTime = 0;  // second of the day the recording starts (0..86400; negative for one that
                      // began the day before, whose part from midnight on is what shows)
  int endTime = 0;    // second of the day it ends
  int duration = 0;   // seconds
  int fileType = 0;   // record type code; the pages' file-type colour is looked up by it
  int recordCategory = 0;  // colour category (timelineRecordColor): device page 0, cloud page 0..4
  std::string fileName;    // the recording's name, its key
  double downloadProgress = 0.0;  // cache download progress 0.0..1.0
  bool isDownload = false;        // already in the local cache
  bool previewOnly = false;       // only a preview (a message with a picture)
  Source usrData;

  // The first second of the day the recording covers: where a play from its start begins.
  int firstSecondOfDay() const { return startTime < 0 ? 0 : startTime; }
};

}  // namespace widgets
