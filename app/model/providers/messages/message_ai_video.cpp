// MessageProvider: AI results of a day's messages, the video check of dz "100"
// messages and the storage cycle of low-power devices.
#include <QCoroTask>
#include <charconv>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/json_util.h"
#include "logging/kq_log.h"
#include "model/providers/cloud_reply.h"
#include "model/providers/messages/message_manager.h"
#include "model/providers/messages/message_provider.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"

namespace model {

namespace message_ai_video {

// Gives null for a null message as well as for a message whose data is of another type, so callers
// need one check only.
std::shared_ptr<const MessageDetail> aiDetailOf(const MessagePtr& message) {
  return message ? std::dynamic_pointer_cast<const MessageDetail>(message->data) : nullptr;
}

// Either id may match. An absent id is an empty optional and equals no text, not even an empty
// one.
bool fileMatches(const MessagePtr& message, const std::string& fileId) {
  const auto detail = aiDetailOf(message);
  return detail && (detail->d009Id() == fileId || detail->fileid() == fileId);
}

std::string aiCodeText(const std::optional<int64_t>& code) { return code ? std::to_string(*code) : "null"; }

// The HTTP status and the code inside the body must both be 200. The pointer leads into the
// answer, so it is valid only while the answer lives.
const cloud_api::http::Json* dataList(const cloud_api::HttpAnswer& answer) {
  if (answer.statusCode != 200 || !answer.data.is_object() || cloud_reply::codeOf(answer.data) != 200) return nullptr;
  const auto found = answer.data.find("data");
  return found != answer.data.end() && found->is_array() ? &*found : nullptr;
}

// Used for the log lines, which are written before the answer is checked; a missing or unusable
// list therefore counts as 0.
size_t countOf(const cloud_api::HttpAnswer& answer) {
  if (!answer.data.is_object()) return 0;
  const auto found = answer.data.find("data");
  return found != answer.data.end() && found->is_array() ? found->size() : 0;
}

// The whole text has to be a number: "137" gives 137, while "137a" and an empty text give none.
std::optional<int64_t> aiIntegerText(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A member that must be of one kind when present: a present value of another kind
// fails the whole answer.
struct WrongKind : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Absent and null both mean no value. A value of another kind throws, which
// requestAIRecognitionResult catches to report failure.
std::optional<std::string> textMember(const cloud_api::http::Json& item, const char* key) {
  const auto found = item.find(key);
  if (found == item.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw WrongKind(key);
  return found->get<std::string>();
}

std::optional<int64_t> integerMember(const cloud_api::http::Json& item, const char* key) {
  const auto found = item.find(key);
  if (found == item.end() || found->is_null()) return std::nullopt;
  if (!found->is_number_integer()) throw WrongKind(key);
  return found->get<int64_t>();
}

// The message is held by value, so it stays alive while the request is pending and can take the
// answer afterwards.
QCoro::Task<void> checkVideo(MessageProvider* provider, MessagePtr message, std::shared_ptr<MessageDetail> detail) {
  auto check = provider->hasvideomessage(std::move(detail));
  const bool has = co_await check;
  // The stored mark is the message key with "-t" for a video that is there and "-f" for one that
  // is not.
  message->hasHuamnVideo.set(has);
  (void)MessageManager::getInstance().saveMessageHasVideo(message->key + (has ? "-t" : "-f"));
}

}  // namespace message_ai_video

using namespace message_ai_video;

// The arguments are taken by value because the coroutine is suspended during the request and goes
// on using messages afterwards.
QCoro::Task<bool> MessageProvider::queryAIResult(platform::UserInfo user, std::string deviceId, std::string dayText,
                                                 MessageList messages) {
  const auto api = cloud_api::AppWebApi::getInstance();
  auto request = api->queryAIResult(user.id, user.authKey, deviceId, dayText);
  const cloud_api::HttpAnswer answer = co_await request;
  KQLog::file("queryAIResult response code:" + aiCodeText(cloud_reply::codeOf(answer.data)) +
                  " data:" + std::to_string(countOf(answer)),
              "MES");
  const cloud_api::http::Json* items = dataList(answer);
  // False means that the reply was unusable; a usable reply with an empty list still ends in true.
  if (!items) co_return false;
  for (const cloud_api::http::Json& item : *items) {
    if (!item.is_object() || !item.contains("tag") || item["tag"].is_null()) continue;
    AIRecognizeResult result;
    if (item.contains("fileId") && item["fileId"].is_string()) result.fileId = item["fileId"].get<std::string>();
    result.tags = AIRecognizeResult::transformTagsFromServer(item["tag"]);
    // An item whose tags cannot be read or come out empty is skipped alone; the others are still
    // used.
    if (!result.tags || result.tags->empty()) continue;
    result.summary = AIRecognizeResult::concatenateSummary(item["tag"]);
    result.aiType = AIMessageType::aiCloud;
    for (const MessagePtr& message : messages) {
      // A message that already has a result of any kind keeps it. The item goes to the first
      // remaining match, and the break stops it from reaching a second one.
      if (!result.fileId || !fileMatches(message, *result.fileId) || message->aIResult.value()) continue;
      message->aIResult.set(result);
      message->isAI.set(true);
      break;
    }
  }
  co_return true;
}

QCoro::Task<bool> MessageProvider::requestAIRecognitionResult(platform::UserInfo user, std::string deviceId,
                                                              std::string dayText, MessageList messages) {
  const auto api = cloud_api::AppWebApi::getInstance();
  auto request = api->queryAIRecognizeResult(user.id, user.authKey, deviceId, dayText);
  const cloud_api::HttpAnswer answer = co_await request;
  KQLog::file("requestAIRecognitionResult did:" + deviceId + " response code:" +
                  aiCodeText(cloud_reply::codeOf(answer.data)) + " data:" + std::to_string(countOf(answer)),
              "MES");
  const cloud_api::http::Json* items = dataList(answer);
  if (!items) co_return false;
  try {
    for (const cloud_api::http::Json& item : *items) {
      if (!item.is_object()) throw WrongKind("item");
      // Items carry their AI kind under "aiType"; the result's kind is this service's.
      AIRecognizeResult result;
      result.fileId = textMember(item, "FileID");
      result.summary = textMember(item, "Summary");
      // The times must be JSON integers here; a time sent as text, such as "12", fails the answer.
      result.startTime = integerMember(item, "StartTime");
      result.endTime = integerMember(item, "EndTime");
      if (item.contains("tags") && !item["tags"].is_null()) {
        if (!item["tags"].is_array()) throw WrongKind("tags");
        std::vector<std::string> tags;
        for (const auto& tag : item["tags"]) {
          if (!tag.is_string()) throw WrongKind("tags");
          tags.push_back(tag.get<std::string>());
        }
        result.tags = std::move(tags);
      }
      result.aiType = AIMessageType::aiRecognize;
      // This comes after the members are read, so an item without a summary can still fail the
      // answer through a member of the wrong kind.
      if (!result.summary || result.summary->empty()) continue;
      for (const MessagePtr& message : messages) {
        const auto& held = message->aIResult.value();
        // Unlike queryAIResult, this replaces results of other kinds; only one that is already
        // aiRecognize stays.
        if (!result.fileId || !fileMatches(message, *result.fileId) ||
            (held && held->aiType == AIMessageType::aiRecognize))
          continue;
        message->aIResult.set(result);
        message->isAI.set(true);
        break;
      }
    }
  } catch (const std::exception& error) {
    // Results set from items before the faulty one remain on their messages; only the return value
    // reports the failure.
    KQLog::file(std::string("requestAIRecognitionResult error: ") + error.what(), "MES");
    co_return false;
  }
  co_return true;
}

// Builds the result from the record itself, without a request, and only if the message has none
// yet.
void MessageProvider::_handleRavelinAIMessage(const MessagePtr& message) {
  const auto detail = aiDetailOf(message);
  if (!detail || message->aIResult.value() || detail->type != "10" || !detail->dz) return;
  const auto code = aiIntegerText(*detail->dz);
  // Only codes from 137 to 151 in plain form pass. "0137" reads as 137 but is refused, because
  // turning 137 back into text gives "137".
  if (!code || *code < 137 || *code > 151 || std::to_string(*code) != *detail->dz) return;
  AIRecognizeResult result;
  result.fileId = detail->d009Id() ? detail->d009Id() : detail->fileid();
  // A missing time is read as "0" and becomes 0, while a time that is not a number leaves the
  // member empty.
  result.startTime = aiIntegerText(detail->startTime.value_or("0"));
  result.endTime = aiIntegerText(detail->endTime.value_or("0"));
  result.aiType = AIMessageType::aiRavelin;
  result.transformTagsAndSummaryFromDZ(*detail->dz);
  message->aIResult.set(result);
  message->isAI.set(true);
}

// The return value is true on both paths and does not tell whether a video exists; that answer is
// in hasHuamnVideo, set at once from the saved mark or later by checkVideo.
bool MessageProvider::dealMessageHasVideo(MessagePtr message, std::shared_ptr<MessageDetail> detail) {
  if (MessageManager::getInstance().checkMessageHasVideo(message->key)) {
    message->hasHuamnVideo.set(true);
    return true;
  }
  core::launch(checkVideo(this, std::move(message), std::move(detail)), "hasvideomessage");
  return true;
}

QCoro::Task<bool> MessageProvider::hasvideomessage(std::shared_ptr<MessageDetail> detail) {
  if (!detail) co_return true;
  // A version 4 record with both times filled in counts as having a video, and no request is made.
  if (detail->isVersion4() && detail->startTime && !detail->startTime->empty() && detail->endTime &&
      !detail->endTime->empty())
    co_return true;
  const auto user = platform::UserManager::getInstance().currentUser();
  const auto d009 = detail->d009Id();
  // Without a D009 file id there is nothing to ask: the video counts as present.
  if (!user || !d009 || d009->empty()) co_return true;
  // True once the record is more than 300 seconds old: 301 seconds gives true, exactly 300 gives
  // false.
  const bool old = detail->dateTime.secsTo(core::Clock::instance().now()) > 300;
  const auto api = cloud_api::AppWebApi::getInstance();
  auto request = api->requestCouldUrl(user->id, user->authKey, *d009, old);
  const cloud_api::HttpAnswer answer = co_await request;
  // Only a successful reply with an empty array means that there is no video. A failed request or
  // any other body counts as present, so an error does not hide a video.
  if (answer.statusCode == 200 && answer.data.is_array() && answer.data.empty()) {
    KQLog::file(" 设备id:" + detail->did.value_or("null") +
                " 时间:" + detail->dateTime.toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString() + " detail.d009Id " +
                *d009 + "  此时间段视频不存在 ,tag: \"API\"");
    co_return false;
  }
  co_return true;
}

// Gives the cycle as text of at least two characters and falls back to "03" if the stored data is
// unusable, including when reading it throws.
std::string MessageProvider::getCloudServiceCycleDay(const std::string& uid, const std::string& deviceId) {
  try {
    const std::string text = stores::ConfigManager::getInstance().getCloudServiceData(uid).value_or("{}");
    const auto data = core::json::parseBounded(text, 32);
    nlohmann::json device = nlohmann::json::object();
    // An entry that is missing or not an object leaves device empty, which leads to "03" below.
    if (data && data->is_object() && data->contains(deviceId) && (*data)[deviceId].is_object())
      device = (*data)[deviceId];
    if (device.contains("result") && device["result"] == false) return "03";
    const nlohmann::json cycle = device.contains("D015") ? device["D015"] : nlohmann::json();
    KQLog::file(
        "getCloudServiceCycleDay userId:" + uid + " deviceId:" + deviceId + " 低功耗云存储cycle:" + cycle.dump(),
        "MES");
    std::string value;
    if (cycle.is_string()) {
      // Text is taken as it stands, without a check that it is a number.
      value = cycle.get<std::string>();
    } else if (cycle.is_number_integer() && cycle.get<int64_t>() > 0) {
      value = std::to_string(cycle.get<int64_t>());
    } else {
      // Zero, negative and fractional numbers end here, as does an absent D015.
      return "03";
    }
    while (value.size() < 2) value.insert(value.begin(), '0');
    // Short values have been padded on the left by now: 7 gives "07", while 30 and 365 keep their
    // digits.
    return value;
  } catch (const std::exception&) {
    return "03";
  }
}

}  // namespace model
