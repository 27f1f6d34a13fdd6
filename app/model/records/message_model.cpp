/*
 * Builds a message's key and its texts. The key made in the constructor is what equality and
 * hashing rest on. The shown name is chosen from the AI result, then the payload's answered flag,
 * then the type table, while toString() goes straight to the table.
 */
#include "model/records/message_model.h"

#include "model/records/date_time_text.h"
#include "model/records/value_text.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace model {

std::string toString(MessageDownLoadSateType) { return "MessageDownLoadSateType.none"; }

// Initialisers run in declaration order, and key is declared first, so it reads deviceId and
// dateTime before they are moved from. Device "A1" at 1000 ms gives "A1-1000".
MessageModel::MessageModel(std::optional<std::string> call_id, QDateTime dateTime, MessageType type,
                           std::string deviceId, bool hasImage, bool hasVideo,
                           std::shared_ptr<const MessagePayload> data, std::optional<std::string> action,
                           std::optional<std::string> mesType, std::optional<std::string> cover)
    : key(deviceId + "-" + std::to_string(dateTime.toMSecsSinceEpoch())),
      call_id(std::move(call_id)),
      mesType(std::move(mesType)),
      cover(std::move(cover)),
      dateTime(std::move(dateTime)),
      type(type),
      deviceId(std::move(deviceId)),
      hasImage(hasImage),
      hasVideo(hasVideo),
      data(std::move(data)),
      action(std::move(action)) {}

bool MessageModel::hasConfirm() const { return data && data->confirm(); }

std::string MessageModel::typeName() const {
  using shell::AppTranslationService;
  // Both the flag and a result are needed. A result without a summary gives an empty name, not the
  // type's name.
  if (isAI.value() && aIResult.value()) return aIResult.value()->summary.value_or(std::string());
  const bool answered = hasConfirm();
  // The table holds one fixed text per value, and 2048 is listed there as unanswered, so these
  // three types take their wording from the payload. Without a payload they read as unanswered.
  switch (type.value) {
    case MessageType::kDoorbell:
      return AppTranslationService::translate(answered ? shell::trNoop("有访客按门铃(已接听)") : shell::trNoop("有访客按门铃(未接听)"));
    case MessageType::kOneKeyCall:
      return AppTranslationService::translate(answered ? shell::trNoop("一键呼叫(已接听)") : shell::trNoop("一键呼叫(未接听)"));
    case MessageType::kSosCall:
      return AppTranslationService::translate(answered ? shell::trNoop("SOS紧急呼叫(已接听)") : shell::trNoop("SOS紧急呼叫(未接听)"));
    default:
      return MessageType::getTypeName(type.value);
  }
}

// Uses the table name, not typeName(), so an AI summary or an answered call doesn't show in this
// text.
std::string MessageModel::toString() const {
  return "{call_id:" + textOf(call_id) + ",key:" + key + ",deviceId:" + deviceId +
         ",typeName:" + MessageType::getTypeName(type.value) +
         ",dateTime:" + dateTimeText(dateTime) + ",action:" + textOf(action) +
         ",favorite:" + textOf(favorite.value()) + ",read:" + textOf(read.value()) + ",mesType:" + textOf(mesType) +
         ",cover:" + textOf(cover) + "}";
}

std::string MessageDeviceFilter::toString() const {
  return "{deviceId:" + deviceId + ", selected:" + (selected.value() ? "true" : "false") + "}";
}

}  // namespace model
