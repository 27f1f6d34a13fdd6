/*
 * Turns a recording's time line into seek positions and gives the recording types their texts. The
 * constructor derives the start and end seconds once through getUtcTime(). getFrameNo() picks a
 * listed frame near the wanted time and counts on from it in whole frame intervals.
 */
#include "model/records/record_file_model.h"

#include "model/records/date_time_text.h"

namespace model {

namespace {

constexpr qsizetype kFieldsLength = 19;  // yyyy-MM-dd HH:mm:ss

}  // namespace

std::string RecordTimeFrameModel::toString() const {
  return "timestamp:" + dateTimeText(timestamp) + " frameNo:" + std::to_string(frameNo) +
         " frameGop:" + std::to_string(frameGop);
}

// The last two initialisers read the members through this->, because the parameters of the same
// names have already been moved from. They need recordStart and recordEnd to be initialised
// earlier.
RecordTimeLineModel::RecordTimeLineModel(std::string recordName, int64_t recordTime, int64_t recordAlarm,
                                         QDateTime recordStart, QDateTime recordEnd, int64_t recordDuration,
                                         int64_t frameLen, int64_t frameInterval)
    : recordName(std::move(recordName)),
      recordTime(recordTime),
      recordAlarm(recordAlarm),
      recordStart(std::move(recordStart)),
      recordEnd(std::move(recordEnd)),
      recordDuration(recordDuration),
      frameLen(frameLen),
      frameInterval(frameInterval),
      startTime(getUtcTime(this->recordStart)),
      endTime(getUtcTime(this->recordEnd)) {}

// Reads the date and time fields again as local time, whatever zone the value carries: 08:00
// marked as UTC counts as 08:00 local. The text has no milliseconds, so they are dropped. An
// invalid time gives 0.
int64_t RecordTimeLineModel::getUtcTime(const QDateTime& time) {
  const QString text = time.toString("yyyy-MM-dd HH:mm:ss");
  if (!time.isValid() || text.size() < kFieldsLength) return 0;
  const QDateTime local = QDateTime::fromString(text.left(kFieldsLength), "yyyy-MM-dd HH:mm:ss");
  if (!local.isValid()) return 0;
  const int64_t ms = local.toMSecsSinceEpoch();
  return ms / 1000;
}

// Returns the frame number and its offset in seconds from the recording's start, or an empty list
// without frames. With one frame at the start, an interval of 2, a frameGop of 50 and an offset of
// 7, three steps fit, giving {150, 6}.
std::vector<int64_t> RecordTimeLineModel::getFrameNo(int64_t offsetSeconds) const {
  if (frames.empty()) return {};
  const int64_t start = recordStart.toMSecsSinceEpoch();
  const int64_t target = start + offsetSeconds * 1000;
  size_t chosen = 0;
  // Takes the last entry in list order that isn't after the target, which is the nearest one when
  // frames are in time order. If none qualifies, the first entry stays chosen.
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].timestamp.toMSecsSinceEpoch() <= target) chosen = i;
  const RecordTimeFrameModel& frame = frames[chosen];
  int64_t position = frame.timestamp.toMSecsSinceEpoch();
  // The first entry counts as frame 0, whatever its frameNo says.
  int64_t number = chosen == 0 ? 0 : frame.frameNo;
  // A device reporting an interval of 0 or less would never reach the target.
  if (frameInterval > 0) {
    const int64_t step = frameInterval * 1000;
    // Also keeps the position from moving backwards when the first frame lies after the target.
    if (position + step <= target) {
      const int64_t steps = (target - position) / step;
      position += steps * step;
      number += steps * frame.frameGop;
    }
  }
  return {number, (position - start) / 1000};
}

std::string RecordTimeLineModel::toString() const {
  std::string text = "recordName:" + recordName + " recordTime:" + std::to_string(recordTime) +
                     " recordAlarm:" + std::to_string(recordAlarm) + " recordStart:" + dateTimeText(recordStart) +
                     " recordEnd:" + dateTimeText(recordEnd) + " recordDuration:" + std::to_string(recordDuration) +
                     " frameLen:" + std::to_string(frameLen) + " frameInterval:" + std::to_string(frameInterval) +
                     " frames:[";
  for (size_t i = 0; i < frames.size(); ++i) text += (i ? ", " : "") + frames[i].toString();
  return text + "] ";
}

// recordTime is a date here, while RecordTimeLineModel prints its member of that name as a number.
std::string RecordFileModel::toString() const {
  return "recordName:" + recordName + " recordAlarm:" + std::to_string(recordAlarm) +
         " recordEvent:" + std::to_string(recordEvent) + " recordTime:" + dateTimeText(recordTime) +
         " recordSize:" + std::to_string(recordSize);
}

}  // namespace model
