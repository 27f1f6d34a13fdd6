/*
 * Joins labelled fields into one line of text; startTime and endTime appear as recordStart and
 * recordEnd, while cycle, the channels and the per-channel milliseconds are left out.
 */
#include "model/records/aov_time_line_model.h"

namespace model {

std::string AovTimeLineModel::toString() const {
  return "recordName:" + recordName + " recordTime:" + std::to_string(recordTime) +
         " recordAlarm:" + std::to_string(recordAlarm) + " recordStart:" + std::to_string(startTime) +
         " recordEnd:" + std::to_string(endTime) + " recordDuration:" + std::to_string(recordDuration) +
         " frameInterval:" + std::to_string(frameInterval) + " recordNameKey:" + recordNameKey.value_or("null");
}

}  // namespace model
