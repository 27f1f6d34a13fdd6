// Decoding the data of a "labelSystem" reply: a JSON object whose members are blocks,
// each a Base64 text of one encoded message (label_system.proto). Decoding walks the
// blocks in the order they are applied and stops at the first that fails; what was
// decoded before it is kept.
#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace model::push {

struct LabelBlockData {
  std::string member;  // "HomeTop", "explore", ...
  std::unique_ptr<google::protobuf::Message> message;
};

struct DecodedLabelBlocks {
  std::vector<LabelBlockData> blocks;  // in the order of application
  bool complete = false;               // false when a member failed to decode
};

// The members in the order they are applied.
const std::vector<std::string_view>& labelMembers();

// `restricted`: only "sysSetting_function" is taken.
DecodedLabelBlocks decodeLabelBlocks(std::string_view data, bool restricted);

// The block's fields by name: bools, numbers and texts as they are, sub-messages as
// the runtime's text form.
// `only`: these fields (all when empty), in the given order.
nlohmann::json blockFields(const google::protobuf::Message& message, const std::vector<std::string_view>& only = {});
// The runtime's text form of a message.
std::string textForm(const google::protobuf::Message& message);

}  // namespace model::push
