/*
 * Writes a small JSON extract of a group; with none of its three fields set the result is {}, not
 * null.
 */
#include "model/records/cloud_video_group_model.h"

namespace model {

nlohmann::ordered_json CloudVideoGroupModel::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  if (start) json["start"] = *start;
  if (end) json["end"] = *end;
  if (isAovFile) json["isRealTimeCloud"] = *isAovFile;
  return json;
}

}  // namespace model
