// The doorbell index: a ring, a one-key or an SOS call reaches the service as several
// records (the call, repeats under other ids, a later "confirm"); they fold into one
// message, marked confirmed once answered.
#include <algorithm>

#include "model/providers/messages/message_provider.h"
#include "model/providers/messages/message_type_normalizer.h"

namespace model {

namespace message_doorbell {

// Gives null for a null message, for one without data and for data of another class. The result is
// the object the message itself holds, so setConfirm on it changes that message too.
std::shared_ptr<MessageDetail> doorbellDetailOf(const MessagePtr& message) {
  // The provider builds every message of its list from a detail it holds mutable.
  return message ? std::const_pointer_cast<MessageDetail>(std::dynamic_pointer_cast<const MessageDetail>(message->data))
                 : nullptr;
}

// One common id is enough; an empty list on either side shares nothing.
bool sharesId(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::any_of(a.begin(), a.end(),
                     [&](const std::string& id) { return std::find(b.begin(), b.end(), id) != b.end(); });
}

}  // namespace message_doorbell

using namespace message_doorbell;

// The order counts: _canonicalizeDoorbellDetail takes the first of these ids that the map knows.
// Empty ids are left out, otherwise two older records without a call_id, both holding an empty
// text, would pass for the same ring.
std::vector<std::string> DoorbellIndex::_detailIds(const MessageDetail& detail) {
  std::vector<std::string> ids;
  for (const auto& id : {detail.uniqueId, detail.call_id, detail.groupId, detail.fileid(), detail.d009Id()})
    if (id && !id->empty()) ids.push_back(*id);
  return ids;
}

// Replaces whatever detail an id led to before.
void DoorbellIndex::_indexDoorbellDetail(const std::shared_ptr<MessageDetail>& detail,
                                         const std::vector<std::string>& aliases) {
  for (const std::string& id : _detailIds(*detail)) doorbellMap[id] = detail;
  for (const std::string& id : aliases) doorbellMap[id] = detail;
}

std::shared_ptr<MessageDetail> DoorbellIndex::_findDataSourceDetail(const MessageList& list,
                                                                    const MessageDetail& detail) {
  const auto ids = _detailIds(detail);
  for (const MessagePtr& message : list) {
    const auto held = doorbellDetailOf(message);
    if (!held) continue;
    if (sharesId(_detailIds(*held), ids)) return held;
    // Without a shared id, the same device and time are enough. A time of 0 means the record had
    // none, so it is not matched this way.
    if (detail.did && detail.timeMs > 0 && held->did == detail.did && held->timeMs == detail.timeMs) return held;
  }
  return nullptr;
}

// Returns the one detail that stands for the ring: the one in the list, else one the map knows,
// else the new one itself. The list comes first, so a confirmation reaches the object its message
// holds.
std::shared_ptr<MessageDetail> DoorbellIndex::_canonicalizeDoorbellDetail(const std::shared_ptr<MessageDetail>& detail,
                                                                          const MessageList& list) {
  std::shared_ptr<MessageDetail> canonical = _findDataSourceDetail(list, *detail);
  if (!canonical) {
    for (const std::string& id : _detailIds(*detail)) {
      const auto found = doorbellMap.find(id);
      if (found != doorbellMap.end()) {
        canonical = found->second;
        break;
      }
    }
  }
  if (!canonical) canonical = detail;
  // Only ever sets the mark; an unconfirmed repeat does not undo an earlier confirmation.
  if (detail->confirm()) canonical->setConfirm(true);
  std::vector<std::string> searched = _detailIds(*canonical);
  const auto newIds = _detailIds(*detail);
  searched.insert(searched.end(), newIds.begin(), newIds.end());
  // Takes up a confirm that came before its call: with c1 pending, a record whose call_id is c1 is
  // marked at once and c1 leaves the pending list.
  for (const std::string& id : searched) {
    const auto pending = std::find(_pendingDoorbellConfirmIds.begin(), _pendingDoorbellConfirmIds.end(), id);
    if (pending != _pendingDoorbellConfirmIds.end()) {
      canonical->setConfirm(true);
      _pendingDoorbellConfirmIds.erase(pending);
      break;
    }
  }
  // The aliases hold the chain together. If the canonical detail has the id u1 and a repeat has u1
  // and g2, g2 now leads to the canonical detail too, so a later record with only g2 still folds
  // into it.
  _indexDoorbellDetail(canonical, newIds);
  return canonical;
}

void DoorbellIndex::_mergeDoorbellConfirm(const std::optional<std::string>& uniqueId, const MessageList& list) {
  if (!uniqueId || uniqueId->empty()) return;
  const auto detail = _findDoorbellDetail(*uniqueId, list);
  if (!detail) {
    // No detail is known for this id yet, so it waits, listed once, until
    // _canonicalizeDoorbellDetail meets it.
    if (std::find(_pendingDoorbellConfirmIds.begin(), _pendingDoorbellConfirmIds.end(), *uniqueId) ==
        _pendingDoorbellConfirmIds.end())
      _pendingDoorbellConfirmIds.push_back(*uniqueId);
    return;
  }
  detail->setConfirm(true);
  // Has to follow setConfirm, since the type is worked out from the confirmed state.
  _syncDoorbellModelType(detail, list);
  _indexDoorbellDetail(detail);
}

std::shared_ptr<MessageDetail> DoorbellIndex::_findDoorbellDetail(const std::string& id,
                                                                  const MessageList& list) const {
  for (const MessagePtr& message : list) {
    const auto held = doorbellDetailOf(message);
    if (!held) continue;
    const auto ids = _detailIds(*held);
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return held;
  }
  const auto found = doorbellMap.find(id);
  if (found != doorbellMap.end()) return found->second;
  // Last resort: a mapped detail may carry an id that is not a key of the map itself.
  for (const auto& [key, held] : doorbellMap) {
    const auto ids = _detailIds(*held);
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return held;
  }
  return nullptr;
}

void DoorbellIndex::_syncDoorbellModelType(const std::shared_ptr<MessageDetail>& detail, const MessageList& list) {
  const MessageType type = normalizeMessageTypeForConfirm(detail->messageType(), detail->confirm());
  for (const MessagePtr& message : list) {
    const auto held = doorbellDetailOf(message);
    // Accepts the same object, or another one for the same device and time; the first match ends
    // the search.
    if (held == detail || (held && held->did == detail->did && held->timeMs == detail->timeMs)) {
      if (!(message->type == type)) message->type = type;
      return;
    }
  }
}

}  // namespace model
