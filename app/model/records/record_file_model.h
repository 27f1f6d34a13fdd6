// Memory-card recordings: one file, its timeline (start, end, duration, key frames) and
// one key-frame entry. The playback page asks a timeline for the frame at which to start
// a file from a given second.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace model {

class RecordTimeFrameModel {
 public:
  RecordTimeFrameModel(QDateTime timestamp, int64_t frameNo, int64_t frameGop)
      : timestamp(std::move(timestamp)), frameNo(frameNo), frameGop(frameGop) {}
  QDateTime timestamp;
  int64_t frameNo;
  int64_t frameGop;  // frames between two successive key-frame positions

  // "timestamp:… frameNo:… frameGop:…".
  std::string toString() const;
};

class RecordTimeLineModel {
 public:
  RecordTimeLineModel(std::string recordName, int64_t recordTime, int64_t recordAlarm, QDateTime recordStart,
                      QDateTime recordEnd, int64_t recordDuration, int64_t frameLen, int64_t frameInterval);

  std::string recordName;
  int64_t recordTime;
  int64_t recordAlarm;
  QDateTime recordStart;
  QDateTime recordEnd;
  int64_t recordDuration;  // seconds
  int64_t frameLen;
  int64_t frameInterval;  // seconds between two successive key-frame positions
  int64_t startTime;      // recordStart's calendar fields read in the computer's zone
  int64_t endTime;
  std::vector<RecordTimeFrameModel> frames;  // in time order

  // The frame number to start at for an offset in seconds from the file's start, and
  // the second at which that frame lies; empty without frames. With a frame interval
  // of 0 or less the chosen frame's own position is the answer.
  std::vector<int64_t> getFrameNo(int64_t offsetSeconds) const;
  // The calendar fields of the value (its own zone ignored) as a local time of the
  // computer, in whole epoch seconds.
  static int64_t getUtcTime(const QDateTime& time);

  std::string toString() const;
};

class RecordFileModel {
 public:
  RecordFileModel(std::string recordName, int64_t recordAlarm, QDateTime recordTime, int64_t recordSize,
                  nlohmann::json recordHead, int64_t recordEvent = -1,
                  std::shared_ptr<RecordTimeLineModel> timeLine = nullptr)
      : recordName(std::move(recordName)),
        recordAlarm(recordAlarm),
        recordTime(std::move(recordTime)),
        recordSize(recordSize),
        recordHead(std::move(recordHead)),
        timeLine(std::move(timeLine)),
        recordEvent(recordEvent) {}

  static constexpr int64_t kAovAlarm = 13;

  std::string recordName;  // identifies the file
  int64_t recordAlarm;
  QDateTime recordTime;
  int64_t recordSize;
  int64_t loadSize = 0;
  nlohmann::json recordHead;
  std::shared_ptr<RecordTimeLineModel> timeLine;
  int64_t recordEvent;
  std::optional<int64_t> emask;  // readers take none as -1

  std::string toString() const;
  // Equal names.
  bool operator==(const RecordFileModel& other) const { return recordName == other.recordName; }
};

}  // namespace model
