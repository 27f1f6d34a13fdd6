// The payload of a message that stands for a cloud recording (unified cloud or AOV):
// the answer item it was made from; no call, channel or file ids.
#pragma once

#include <nlohmann/json.hpp>

#include "model/records/message_model.h"

namespace model {

class RecordingPayload final : public MessagePayload {
 public:
  explicit RecordingPayload(nlohmann::ordered_json item) : item(std::move(item)) {}
  bool confirm() const override { return false; }
  std::optional<int64_t> chn() const override { return std::nullopt; }
  std::optional<std::string> d009Id() const override { return std::nullopt; }
  std::optional<std::string> fileid() const override { return std::nullopt; }

  nlohmann::ordered_json item;
};

}  // namespace model
