/*
 * Converts the remembered shares to and from JSON text and puts them in display order. Reading
 * parses the whole text, then passes each object to a checker with two ways to say no: an empty
 * result drops that one element, while an exception ends the reading in the single catch. The
 * writer leaves out optional fields that are unset, and the reader leaves a field unset when its
 * member is absent, so both sides agree on what absence means.
 */
#include "services/page_share_guest/page_share_guest_history_entry.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

#include "services/page_share_guest/page_share_guest_identity.h"

namespace services {

namespace {

using HistoryJson = nlohmann::json;

// These limits count UTF-16 code units, as QString does: an emoji outside the basic plane counts
// as two, so 32 of them fill a display name.
constexpr int kHistoryDisplayNameMaxLength = 64;
constexpr int kHistoryInviteCodeMaxLength = 2048;
constexpr int kHistoryMinIdLength = 20;
// Forty entries of the longest fields take about 100 KiB.
constexpr size_t kMaxStoredHistoryBytes = 1 << 20;

int historyUtf16Length(const std::string& text) { return static_cast<int>(QString::fromStdString(text).size()); }
std::string historyTrimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// Null means the key is absent. A stored JSON null gives a pointer to a null value instead, which
// then fails the callers' type checks. The pointer refers into `object` and must not outlive it.
const HistoryJson* historyMember(const HistoryJson& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> historyText(const HistoryJson& object, const char* key) {
  const HistoryJson* value = historyMember(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// Milliseconds of a date that the local calendar can hold; a fault otherwise.
int64_t readHistoryTime(const HistoryJson& value) {
  // The library converts between integer types without a range check: 9223372036854775808 would
  // silently become a negative time, so it is caught while still unsigned.
  if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
    throw std::out_of_range("lastConnectedAt out of range");
  }
  const int64_t ms = value.get<int64_t>();
  if (!QDateTime::fromMSecsSinceEpoch(ms).isValid()) throw std::out_of_range("lastConnectedAt out of range");
  return ms;
}

// The entry, or none when a check refuses it; throws on a time out of range.
std::optional<PageShareGuestHistoryEntry> readHistoryEntry(const HistoryJson& object) {
  PageShareGuestHistoryEntry entry;
  const auto sender = historyText(object, "senderInstanceId");
  const auto session = historyText(object, "sessionId");
  const auto title = historyText(object, "title");
  if (!sender || historyUtf16Length(*sender) < kHistoryMinIdLength || !session || historyUtf16Length(*session) < kHistoryMinIdLength) {
    return std::nullopt;
  }
  if (!title || historyTrimmed(*title).empty()) return std::nullopt;
  const HistoryJson* requiresPassword = historyMember(object, "requiresPassword");
  const HistoryJson* isPrivate = historyMember(object, "isPrivate");
  const HistoryJson* lastConnectedAt = historyMember(object, "lastConnectedAt");
  if (!requiresPassword || !requiresPassword->is_boolean() || !isPrivate || !isPrivate->is_boolean()) {
    return std::nullopt;
  }
  // Unsigned numbers count as integers here too, but a number written with a fraction, such as
  // 1000.0, is refused.
  if (!lastConnectedAt || !lastConnectedAt->is_number_integer()) return std::nullopt;
  // Optional members may be absent, but one that is present and unusable refuses the whole entry,
  // not just that field.
  if (const HistoryJson* name = historyMember(object, "senderDisplayName")) {
    if (!name->is_string()) return std::nullopt;
    const std::string raw = name->get<std::string>();
    // The length is taken before trimming: 63 letters followed by two spaces are 65 units and
    // refused.
    if (historyTrimmed(raw).empty() || historyUtf16Length(raw) > kHistoryDisplayNameMaxLength) return std::nullopt;
    entry.senderDisplayName = historyTrimmed(raw);
  }
  if (const HistoryJson* code = historyMember(object, "inviteCode")) {
    if (!code->is_string() || historyUtf16Length(code->get<std::string>()) > kHistoryInviteCodeMaxLength) return std::nullopt;
    entry.inviteCode = code->get<std::string>();
  }
  if (const HistoryJson* token = historyMember(object, "persistentAccessToken")) {
    if (!token->is_string() || !isPageShareGuestToken(token->get<std::string>())) return std::nullopt;
    entry.persistentAccessToken = token->get<std::string>();
  }
  entry.senderInstanceId = *sender;
  entry.sessionId = *session;
  entry.title = historyTrimmed(*title);
  entry.requiresPassword = requiresPassword->get<bool>();
  entry.isPrivate = isPrivate->get<bool>();
  // Converted after every check that can refuse the entry, because this call may throw and end the
  // whole reading. An entry already refused never gets its time's range looked at.
  entry.lastConnectedAtMs = readHistoryTime(*lastConnectedAt);
  const HistoryJson* autoConnect = historyMember(object, "autoConnect");
  // A missing or non-boolean flag reads as false here, whereas the two flags above refuse the
  // entry.
  entry.autoConnect = autoConnect && autoConnect->is_boolean() && autoConnect->get<bool>();
  return entry;
}

}  // namespace

std::string PageShareGuestHistoryEntry::stableKey() const { return senderInstanceId + ":" + sessionId; }

bool PageShareGuestHistoryEntry::isJoinable() const {
  return (!requiresPassword && !isPrivate) || persistentAccessToken.has_value();
}

void sortPageShareGuestHistory(std::vector<PageShareGuestHistoryEntry>& entries) {
  // A later key decides only when the earlier ones are equal, which gives the strict ordering the
  // sort requires. An automatic entry from 1000 ms comes before an ordinary one from 5000 ms.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    if (a.autoConnect != b.autoConnect) return a.autoConnect;
    if (a.lastConnectedAtMs != b.lastConnectedAtMs) return a.lastConnectedAtMs > b.lastConnectedAtMs;
    return a.stableKey() < b.stableKey();
  });
}

std::string pageShareGuestHistoryToJson(const std::vector<PageShareGuestHistoryEntry>& entries) {
  // ordered_json keeps the keys in the order they are assigned below; plain nlohmann::json would
  // sort them by name.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& entry : entries) {
    nlohmann::ordered_json object;
    object["senderInstanceId"] = entry.senderInstanceId;
    object["sessionId"] = entry.sessionId;
    object["title"] = entry.title;
    if (entry.senderDisplayName) object["senderDisplayName"] = *entry.senderDisplayName;
    object["requiresPassword"] = entry.requiresPassword;
    object["isPrivate"] = entry.isPrivate;
    object["lastConnectedAt"] = entry.lastConnectedAtMs;
    if (entry.inviteCode) object["inviteCode"] = *entry.inviteCode;
    if (entry.persistentAccessToken) object["persistentAccessToken"] = *entry.persistentAccessToken;
    object["autoConnect"] = entry.autoConnect;
    list.push_back(std::move(object));
  }
  // dump throws on a string that is not valid UTF-8, and that exception reaches the caller.
  return list.dump();
}

PageShareGuestHistoryReading readPageShareGuestHistory(std::string_view json, size_t limit) {
  PageShareGuestHistoryReading reading;
  // Empty text means no history yet and gives no fault; the parser would throw on it.
  if (json.empty()) return reading;
  try {
    // The parser and the value's release keep their own stacks, so nesting costs no recursion.
    if (json.size() > kMaxStoredHistoryBytes) throw std::length_error("history text too long");
    const HistoryJson list = HistoryJson::parse(json);
    if (!list.is_array()) return reading;
    for (const HistoryJson& element : list) {
      // The limit counts entries kept, not elements seen. With a limit of 2, a list of one refused
      // and two good elements gives both good ones, and a bad time in a fourth element is never
      // reached.
      if (reading.entries.size() >= limit) break;
      if (!element.is_object()) continue;
      if (auto entry = readHistoryEntry(element)) reading.entries.push_back(std::move(*entry));
    }
  } catch (const std::exception& error) {
    reading.fault = error.what();
  }
  return reading;
}

}  // namespace services
