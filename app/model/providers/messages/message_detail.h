// One alarm message record of the cloud's day detail answer, parsed: identifiers,
// times, media references, the decoded payload and the raw record. Records of the
// newer format carry "v" "4.0"; every other record is read in the older format.
// A field of an unexpected kind fails the parse (the caller skips that record).
#pragma once

#include <QDateTime>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "model/records/message_model.h"
#include "model/records/message_type.h"

namespace model {

using MessageJson = nlohmann::ordered_json;

// One element of a bird-detection frame.
class BirdModel {
 public:
  std::optional<std::string> type;
  static core::Result<BirdModel> form(const MessageJson& map);
};

class BirdFrames {
 public:
  std::vector<BirdModel> elements;
  static core::Result<BirdFrames> form(const MessageJson& map);
};

// The bird-detection block of a payload ("AI-detecd").
class BirdDetecd {
 public:
  std::vector<BirdFrames> frames;
  std::vector<std::string> types;  // distinct element types, in order of first appearance
  static core::Result<BirdDetecd> form(const MessageJson& map);
};

class MessageDetail final : public MessagePayload {
 public:
  using Text = std::optional<std::string>;

  // A detail from a record map; a failure names the field that did not read.
  static core::Result<std::shared_ptr<MessageDetail>> form(const MessageJson& record);

  Text did;
  Text action;
  Text uniqueId;
  Text type;
  Text call_id;
  Text dz;
  Text cover;
  std::optional<MessageJson> payload;  // a JSON object
  QDateTime dateTime;                  // local; the epoch when the record had no time
  int64_t timeMs = 0;                  // the same, in ms since the epoch (0: no time)
  MessageJson dataSource;              // the record as received
  Text cloudVideoUrl;
  std::optional<QDateTime> cloudVideoTime;
  std::optional<BirdDetecd> birdDetecd;
  std::optional<int64_t> duration;
  Text fileType;
  std::optional<MessageJson> alarmToken;  // a JSON object
  Text channel;
  Text userId;
  Text startTime;
  Text endTime;
  Text groupId;
  Text version;

  // MessagePayload.
  bool confirm() const override { return confirm_; }
  std::optional<int64_t> chn() const override { return chn_; }
  std::optional<std::string> d009Id() const override { return d009Id_; }
  std::optional<std::string> fileid() const override { return fileid_; }
  void setConfirm(bool confirmed) { confirm_ = confirmed; }

  // The message type from the type table (type and dz code).
  MessageType messageType() const;
  bool isVersion4() const { return version == "4.0"; }
  // "did:…,type:…,fileId:…,d009Id:…,dz:…,dateTime:…,cover:null|not null,confirm:…".
  std::string toString() const;
  // Equal device ids and times.
  bool operator==(const MessageDetail& other) const { return timeMs == other.timeMs && did == other.did; }

 private:
  bool confirm_ = false;
  std::optional<int64_t> chn_;
  Text d009Id_;
  Text fileid_;

  core::Result<> formVersion4(const MessageJson& record);
  core::Result<> formOlder(const MessageJson& record);
};

}  // namespace model

template <>
struct std::hash<model::MessageDetail> {
  size_t operator()(const model::MessageDetail& detail) const noexcept {
    return std::hash<std::string>{}(detail.did.value_or("")) ^ (std::hash<int64_t>{}(detail.timeMs) << 1);
  }
};
