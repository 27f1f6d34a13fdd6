// The view model of one alarm message, the per-device entry of the message device
// filter, and the message download state. Messages are made by the message provider
// from cloud event records, by the unite and AOV video services from recording files,
// and by the cloud playback page from local cloud files.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "model/records/ai_recognize_result.h"
#include "model/records/message_type.h"

namespace model {

class AovTimeLineModel;
class VideoSegment;

// What a message reads from its payload (the cloud event record, or the source item of
// a unite, AOV or local cloud file).
class MessagePayload {
 public:
  virtual ~MessagePayload() = default;
  // The doorbell ring or call was answered.
  virtual bool confirm() const = 0;
  // The NVR channel that raised the event.
  virtual std::optional<int64_t> chn() const = 0;
  // The identifiers of the event's file, matched against an AI result's fileId.
  virtual std::optional<std::string> d009Id() const = 0;
  virtual std::optional<std::string> fileid() const = 0;
};

enum class MessageDownLoadSateType { none };
// "MessageDownLoadSateType." and the member name.
std::string toString(MessageDownLoadSateType state);

class MessageModel {
 public:
  using TextList = std::vector<std::string>;

  MessageModel(std::optional<std::string> call_id, QDateTime dateTime, MessageType type, std::string deviceId,
               bool hasImage, bool hasVideo, std::shared_ptr<const MessagePayload> data,
               std::optional<std::string> action, std::optional<std::string> mesType, std::optional<std::string> cover);

  std::string key;  // device id, "-", event time in epoch milliseconds rounded down
  std::optional<std::string> call_id;
  std::optional<std::string> mesType;
  std::optional<std::string> cover;
  QDateTime dateTime;
  MessageType type;
  std::string deviceId;
  std::optional<std::string> deviceName;
  bool hasImage;
  core::Rx<std::optional<std::string>> imageFile;
  core::Rx<bool> imageError{false};
  core::Rx<bool> imageLoading{false};
  bool hasVideo;
  core::Rx<bool> hasHuamnVideo{true};
  core::Rx<std::optional<TextList>> videoUrls;
  core::Rx<std::optional<TextList>> subVideoUrls;
  core::Rx<std::optional<TextList>> sub2VideoUrls;
  core::Rx<std::optional<TextList>> sub3VideoUrls;
  core::Rx<std::optional<TextList>> sub4VideoUrls;
  core::Rx<std::optional<TextList>> imageUrls;
  core::Rx<std::optional<TextList>> subImageUrls;
  core::Rx<std::optional<TextList>> sub2ImageUrls;
  core::Rx<std::optional<TextList>> sub3ImageUrls;
  core::Rx<std::optional<TextList>> sub4ImageUrls;
  core::Rx<bool> videoError{false};
  core::Rx<std::optional<double>> videoProgress;
  core::Rx<bool> favorite{false};
  core::Rx<bool> cloudState{true};
  std::shared_ptr<const MessagePayload> data;
  std::optional<std::string> action;
  core::Rx<bool> read{false};
  std::shared_ptr<AovTimeLineModel> aovTimeLineModel;
  bool isAovFile = false;
  bool isUniteFile = false;
  core::RxList<std::shared_ptr<VideoSegment>> original;
  core::Rx<bool> isAI{false};
  core::Rx<std::optional<AIRecognizeResult>> aIResult;
  MessageDownLoadSateType downLoadState = MessageDownLoadSateType::none;

  // The payload's confirm flag; false without a payload.
  bool hasConfirm() const;
  // The name shown for the message: an attached AI result's summary, the answered or
  // unanswered form of doorbell, one-key and SOS calls, else the type's name.
  std::string typeName() const;
  // "{call_id:…,key:…,deviceId:…,typeName:…,dateTime:…,action:…,favorite:…,read:…,mesType:…,cover:…}".
  std::string toString() const;

  // Equal key and device id.
  bool operator==(const MessageModel& other) const { return key == other.key && deviceId == other.deviceId; }
};

class MessageDeviceFilter {
 public:
  explicit MessageDeviceFilter(std::string deviceId) : deviceId(std::move(deviceId)) {}

  std::string deviceId;
  core::Rx<bool> selected{true};
  core::Rx<bool> isNVR{false};
  std::vector<std::shared_ptr<MessageDeviceFilter>> nvrChildren;
  int64_t nvrChn = -1;

  // "{deviceId:…, selected:…}".
  std::string toString() const;
  // Equal device ids; the other fields take no part.
  bool operator==(const MessageDeviceFilter& other) const { return deviceId == other.deviceId; }
};

}  // namespace model

template <>
struct std::hash<model::MessageModel> {
  size_t operator()(const model::MessageModel& message) const noexcept { return std::hash<std::string>{}(message.key); }
};
template <>
struct std::hash<model::MessageDeviceFilter> {
  size_t operator()(const model::MessageDeviceFilter& filter) const noexcept {
    return std::hash<std::string>{}(filter.deviceId);
  }
};
