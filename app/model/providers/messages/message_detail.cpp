/*
 * Turns one JSON record into a MessageDetail, with failures passed up as results.
 * MessageDetail::form picks one of two readers by the record's "v" field; both fill the same
 * members from different keys, so later code can treat the formats alike. The small readers at the
 * top share the rule that an absent or null field is no error. The first failure ends the parse
 * through MESSAGE_TRY, and the half-filled detail is dropped with it. The time in ms is read by
 * the chosen reader, and dateTime is derived from it last.
 */
#include "message_detail.h"

#include <charconv>
#include <cstdlib>

#include "core/json_util.h"
#include "message_type_table.h"

namespace model {

namespace message_detail_parse {

using RecordJson = MessageJson;
using Text = std::optional<std::string>;

// Depth of a payload or alarm token that arrives as JSON text.
constexpr int kMaxEmbeddedDepth = 32;

core::Result<> wrongKind(const char* key) {
  return core::Result<>::failure("wrongType", std::string("wrong type: ") + key);
}

// Null and missing look the same to callers, and so does a map that is no object. The pointer
// leads into map itself, so it holds only while map lives unchanged.
const RecordJson* member(const RecordJson& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto found = map.find(key);
  return found == map.end() || found->is_null() ? nullptr : &*found;
}

// A text field: absent (or null) gives none; another kind fails.
core::Result<> readText(const RecordJson& map, const char* key, Text& out) {
  const RecordJson* value = member(map, key);
  if (!value) return core::Result<>::success();
  if (!value->is_string()) return wrongKind(key);
  out = value->get<std::string>();
  return core::Result<>::success();
}

// The text form of any present value.
Text textForm(const RecordJson& map, const char* key) {
  const RecordJson* value = member(map, key);
  if (!value) return std::nullopt;
  // Text is returned bare, because dump would put it in quotes; the number 12 gives "12".
  return value->is_string() ? value->get<std::string>() : value->dump();
}

// The whole text must be the number: "12" gives 12 and "-5" gives -5, while an empty text, "12a",
// "+12", " 12" and a value beyond int64_t give none.
std::optional<int64_t> parseInteger(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use and still reports success, so ptr must
  // have reached the end.
  if (error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

int digitCount(int64_t value) {
  // The sign is removed in unsigned arithmetic, because negating INT64_MIN as a signed value
  // overflows.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Starts at 1 so that 0 counts as one digit.
  int digits = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  return digits;
}

// A time value: an integer, or a non-empty text of one (an unreadable text fails);
// anything else is 0. Twelve or more digits are ms, fewer are seconds.
core::Result<int64_t> readTime(const RecordJson* value, const char* key) {
  int64_t raw = 0;
  if (value && value->is_number_integer()) {
    // An unsigned value above INT64_MAX does not fit the result, so it is capped rather than
    // turned into a negative time.
    raw = value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
              ? INT64_MAX
              : value->get<int64_t>();
  } else if (value && value->is_string() && !value->get<std::string>().empty()) {
    const auto parsed = parseInteger(value->get<std::string>());
    if (!parsed) return core::Result<int64_t>::failure("wrongType", std::string("not a time: ") + key);
    raw = *parsed;
  }
  // 1700000000 has 10 digits and becomes 1700000000000; 1700000000000 has 13 and stays as it is.
  // The multiplication below cannot overflow, since at most 11 digits reach it.
  if (digitCount(raw) >= 12) return core::Result<int64_t>::success(raw);
  return core::Result<int64_t>::success(raw * 1000);
}

// A map given as a map, or as JSON text (decoded twice when the first decoding gives
// text). Absent when missing or null; any other outcome fails.
core::Result<std::optional<RecordJson>> readEmbeddedMap(const RecordJson& map, const char* key) {
  using R = core::Result<std::optional<RecordJson>>;
  const RecordJson* value = member(map, key);
  if (!value) return R::success(std::nullopt);
  RecordJson decoded = *value;
  // Text holding {"a":1} is a map after one round; that text wrapped in quotes once more needs the
  // second. A value that is still text after two rounds fails below as not a map.
  for (int round = 0; round < 2 && decoded.is_string(); ++round) {
    auto parsed = core::json::parseBounded(decoded.get<std::string>(), kMaxEmbeddedDepth);
    if (!parsed) return R::failure("wrongType", std::string("not JSON: ") + key);
    decoded = std::move(*parsed);
  }
  // Checked again after decoding, because the text null becomes a JSON null that member could not
  // see.
  if (decoded.is_null()) return R::success(std::nullopt);
  if (!decoded.is_object()) return R::failure("wrongType", std::string("not a map: ") + key);
  return R::success(std::move(decoded));
}

// Checks the kind only and hands no value back. Unlike checkNumber it refuses 1.5.
core::Result<> checkInteger(const RecordJson& map, const char* key) {
  const RecordJson* value = member(map, key);
  return !value || value->is_number_integer() ? core::Result<>::success() : wrongKind(key);
}

core::Result<> checkNumber(const RecordJson& map, const char* key) {
  const RecordJson* value = member(map, key);
  return !value || value->is_number() ? core::Result<>::success() : wrongKind(key);
}

// A list of maps read one by one; absent gives an empty list.
template <typename T>
core::Result<std::vector<T>> readList(const RecordJson& map, const char* key) {
  using R = core::Result<std::vector<T>>;
  std::vector<T> items;
  const RecordJson* value = member(map, key);
  if (!value) return R::success(std::move(items));
  if (!value->is_array()) return R::failure("wrongType", std::string("wrong type: ") + key);
  for (const RecordJson& element : *value) {
    // One bad element fails the whole list, so a caller never gets a shortened one.
    if (!element.is_object()) return R::failure("wrongType", std::string("wrong type: ") + key);
    auto item = T::form(element);
    if (!item) return R::failure(item.errorCode, item.errorMessage);
    items.push_back(std::move(*item.value));
  }
  return R::success(std::move(items));
}

// Evaluates the expression once and, on failure, returns its code and message from the enclosing
// function, whatever value type that function's Result carries. A named result is copied into
// tried_, so its value can still be moved out afterwards. The do-while makes the macro a single
// statement, which lets it be the body of an if or for without braces.
#define MESSAGE_TRY(expression)                                                \
  do {                                                                         \
    auto tried_ = (expression);                                                \
    if (!tried_) return {std::nullopt, tried_.errorCode, tried_.errorMessage}; \
  } while (false)

}  // namespace message_detail_parse

using namespace message_detail_parse;

// Score, position and size are checked but not stored; a wrong kind in one of them still fails the
// element, and with it the frame, the block and the record.
core::Result<BirdModel> BirdModel::form(const RecordJson& map) {
  BirdModel model;
  MESSAGE_TRY(readText(map, "type", model.type));
  MESSAGE_TRY(checkNumber(map, "score"));
  for (const char* key : {"x", "y", "width", "height"}) MESSAGE_TRY(checkInteger(map, key));
  return core::Result<BirdModel>::success(std::move(model));
}

core::Result<BirdFrames> BirdFrames::form(const RecordJson& map) {
  BirdFrames frames;
  MESSAGE_TRY(checkInteger(map, "time"));
  auto elements = readList<BirdModel>(map, "elements");
  MESSAGE_TRY(elements);
  frames.elements = std::move(*elements.value);
  return core::Result<BirdFrames>::success(std::move(frames));
}

core::Result<BirdDetecd> BirdDetecd::form(const RecordJson& map) {
  BirdDetecd detecd;
  MESSAGE_TRY(checkInteger(map, "width"));
  MESSAGE_TRY(checkInteger(map, "heigt"));
  auto frames = readList<BirdFrames>(map, "frames");
  MESSAGE_TRY(frames);
  detecd.frames = std::move(*frames.value);
  // Collects across frames: elements typed a and b in the first frame, b and c in the second, give
  // a, b, c. An element without a type adds nothing.
  for (const BirdFrames& frame : detecd.frames)
    for (const BirdModel& element : frame.elements)
      if (element.type && std::find(detecd.types.begin(), detecd.types.end(), *element.type) == detecd.types.end())
        detecd.types.push_back(*element.type);
  return core::Result<BirdDetecd>::success(std::move(detecd));
}

core::Result<std::shared_ptr<MessageDetail>> MessageDetail::form(const RecordJson& record) {
  using R = core::Result<std::shared_ptr<MessageDetail>>;
  if (!record.is_object()) return R::failure("wrongType", "a record is not a map");
  auto detail = std::make_shared<MessageDetail>();
  detail->dataSource = record;
  // Only the text "4.0" selects the newer reader; a number 4.0 goes to the older one, which leaves
  // version empty.
  const RecordJson* v = member(record, "v");
  const auto read =
      v && v->is_string() && v->get<std::string>() == "4.0" ? detail->formVersion4(record) : detail->formOlder(record);
  if (!read) return R::failure(read.errorCode, read.errorMessage);
  // Has to follow the reader, which sets timeMs.
  detail->dateTime = QDateTime::fromMSecsSinceEpoch(detail->timeMs);
  return R::success(std::move(detail));
}

// PM_id lands in type and eventId in dz, so messageType looks both formats up in the same way. The
// channel number, file id and call_id stay empty in this format.
core::Result<> MessageDetail::formVersion4(const RecordJson& record) {
  MESSAGE_TRY(readText(record, "v", version));
  MESSAGE_TRY(readText(record, "did", did));
  MESSAGE_TRY(readText(record, "userId", userId));
  MESSAGE_TRY(readText(record, "channel", channel));
  MESSAGE_TRY(readText(record, "PM_id", type));
  MESSAGE_TRY(readText(record, "eventId", dz));
  MESSAGE_TRY(readText(record, "cover", cover));
  const RecordJson* timestamp = member(record, "timestamp");
  // A present timestamp decides, even when it is 0 or unreadable; startTime is asked only when
  // timestamp is missing or null.
  const auto time = timestamp ? readTime(timestamp, "timestamp") : readTime(member(record, "startTime"), "startTime");
  MESSAGE_TRY(time);
  timeMs = *time.value;
  if (const RecordJson* token = member(record, "alarmToken")) {
    // Has to be a map here; JSON text is refused, unlike in formOlder.
    if (!token->is_object()) return wrongKind("alarmToken");
    alarmToken = *token;
  }
  groupId = textForm(record, "groupId");
  auto decoded = readEmbeddedMap(record, "payload");
  MESSAGE_TRY(decoded);
  payload = std::move(*decoded.value);
  // Kept in text form because it may arrive as a number, which readTime accepts too; formOlder
  // takes text only.
  startTime = textForm(record, "startTime");
  endTime = textForm(record, "endTime");
  return core::Result<>::success();
}

core::Result<> MessageDetail::formOlder(const RecordJson& record) {
  MESSAGE_TRY(readText(record, "uid", did));
  MESSAGE_TRY(readText(record, "type", type));
  MESSAGE_TRY(readText(record, "cover", cover));
  MESSAGE_TRY(readText(record, "d009_id", d009Id_));
  MESSAGE_TRY(readText(record, "action", action));
  MESSAGE_TRY(readText(record, "uniqueId", uniqueId));
  MESSAGE_TRY(readText(record, "fileid", fileid_));
  // A present action wins over dz. It is known to be text by now, as another kind has failed
  // above, while dz may be of any kind.
  dz = member(record, "action") ? textForm(record, "action") : textForm(record, "dz");
  // Runs after textForm, so the text "1" and the number 1 both end as "1x".
  if (dz == "1") dz = "1x";
  MESSAGE_TRY(readText(record, "file_type", fileType));
  MESSAGE_TRY(readText(record, "channel", channel));
  MESSAGE_TRY(readText(record, "userId", userId));
  MESSAGE_TRY(readText(record, "startTime", startTime));
  MESSAGE_TRY(readText(record, "endTime", endTime));
  auto decoded = readEmbeddedMap(record, "payload");
  MESSAGE_TRY(decoded);
  payload = std::move(*decoded.value);
  auto token = readEmbeddedMap(record, "alarmToken");
  MESSAGE_TRY(token);
  alarmToken = std::move(*token.value);

  // Never none in this format: without an id in the payload it stays an empty text, which the
  // doorbell index skips.
  call_id = std::string();
  if (payload) {
    Text callId;
    MESSAGE_TRY(readText(*payload, "call_id", callId));
    if (callId) call_id = callId;
    if (const RecordJson* length = member(*payload, "duration")) {
      if (length->is_string()) {
        // Text that is no integer leaves duration empty without failing the record; a kind other
        // than text or integer fails it.
        duration = parseInteger(length->get<std::string>());
      } else if (length->is_number_integer()) {
        duration = length->get<int64_t>();
      } else {
        return wrongKind("duration");
      }
    }
    // The record's own fileid wins, even when it is an empty text.
    if (!fileid_) MESSAGE_TRY(readText(*payload, "fileid", fileid_));
    if (const RecordJson* ch = member(*payload, "ch")) {
      if (!ch->is_number_integer()) return wrongKind("ch");
      chn_ = ch->get<int64_t>();
    } else {
      // -1 stands for a payload without a channel; with no payload at all chn_ stays empty.
      chn_ = -1;
    }
  }
  const auto time = readTime(member(record, "date"), "date");
  MESSAGE_TRY(time);
  timeMs = *time.value;
  if (payload && !payload->empty()) {
    const RecordJson* bird = member(*payload, "AI-detecd");
    // A block that is empty or not a map is ignored, but a filled map that does not parse fails
    // the whole record.
    if (bird && bird->is_object() && !bird->empty()) {
      auto block = BirdDetecd::form(*bird);
      MESSAGE_TRY(block);
      birdDetecd = std::move(*block.value);
    }
  }
  return core::Result<>::success();
}

// A missing type or code is looked up as an empty text.
MessageType MessageDetail::messageType() const { return messageTypeOf(type.value_or(""), dz.value_or("")).type; }

std::string MessageDetail::toString() const {
  const auto text = [](const Text& value) { return value.value_or("null"); };
  return "did:" + text(did) + ",type:" + text(type) + ",fileId:" + text(fileid_) + ",d009Id:" + text(d009Id_) +
         ",dz:" + text(dz) + ",dateTime:" + dateTime.toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString() +
         ",cover:" + (cover ? "not null" : "null") + ",confirm:" + (confirm_ ? "true" : "false");
}

}  // namespace model
