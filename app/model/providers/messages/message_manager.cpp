/*
 * Splits its state between the preferences, read and written under a user id, and members that
 * last until clean or the end of the process. The read and favourite lists are loaded on first use
 * and then served from memory, while the load flags go to the preferences on each call. The held
 * lists are not kept per user, so clean has to run before another user's lists are loaded. Message
 * keys are a device id, a dash and a time in ms, and are cut at the last dash.
 */
#include "model/providers/messages/message_manager.h"

#include <algorithm>
#include <charconv>

#include "core/clock.h"
#include "logging/kq_log.h"
#include "platform/user_manager.h"
#include "stores/date_text.h"
#include "stores/device_manager.h"
#include "stores/key_parts.h"
#include "stores/preferences.h"

namespace model {

namespace message_manager_detail {

constexpr const char* kTag = "MES";

// Needs the whole text to be one integer: "15" gives 15, while "", "+15", "15a" and a value beyond
// int64_t give none.
std::optional<int64_t> decimal(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

QDateTime managerMidnight(const QDateTime& moment) { return moment.date().startOfDay(); }

MessageManager::TextList storedList(const stores::Key<std::vector<std::string>>& key, const std::string& uid) {
  return stores::Preferences::instance().get(key, uid).value_or(MessageManager::TextList{});
}

}  // namespace message_manager_detail

using namespace message_manager_detail;

MessageManager& MessageManager::getInstance() {
  static MessageManager manager;
  return manager;
}

const MessageManager::TextList& MessageManager::loadReadMessages(const std::string& uid) {
  // An empty list counts as not loaded, so a user without marks causes a fresh read on each call.
  if (_keys.empty()) _keys = storedList(stores::keys::readMessages, uid);
  return _keys;
}

const MessageManager::TextList& MessageManager::loadFavoriteMessagesKeys(const std::string& uid) {
  if (_keysFavorite.empty()) _keysFavorite = storedList(stores::keys::favoriteMessages, uid);
  return _keysFavorite;
}

bool MessageManager::saveMessageHasVideo(const std::string& entry) {
  if (std::find(_messHasVideo.begin(), _messHasVideo.end(), entry) == _messHasVideo.end())
    _messHasVideo.push_back(entry);
  return true;
}

// Entries keep the order they were saved in, so after "k-t" a later "k-f" does not change the
// answer for k. An entry with neither ending is passed over.
bool MessageManager::checkMessageHasVideo(const std::string& key) const {
  for (const std::string& entry : _messHasVideo) {
    if (!entry.starts_with(key)) continue;
    if (entry.ends_with("-t")) return true;
    if (entry.ends_with("-f")) return false;
  }
  return false;
}

bool MessageManager::saveMessageFlag(const std::string& uid, const std::string& flag) {
  TextList flags = storedList(stores::keys::messageFlag, uid);
  if (std::find(flags.begin(), flags.end(), flag) == flags.end()) flags.push_back(flag);
  return stores::Preferences::instance().set(stores::keys::messageFlag, uid, flags);
}

// Reads the preferences anew, so it sees a flag just saved or cleaned.
bool MessageManager::checkMessageFlag(const std::string& uid, const std::string& flag) const {
  const TextList flags = storedList(stores::keys::messageFlag, uid);
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

bool MessageManager::cleanMessageFlag(const std::string& uid) {
  return stores::Preferences::instance().remove(stores::keys::messageFlag, uid);
}

bool MessageManager::saveDownloadFlag(const std::string& messageKey) {
  // "cam-7-1700000000000" splits into "cam-7" and "1700000000000". A key that ends in a dash
  // leaves an empty time, which decimal refuses.
  const size_t dash = messageKey.rfind('-');
  if (dash == std::string::npos) return false;
  const std::string time = messageKey.substr(dash + 1);
  if (!decimal(time) || time.front() == '-' || time.front() == '+') return false;
  return stores::Preferences::instance().set(stores::keys::messageDownloadFlag, messageKey.substr(0, dash), time,
                                             int64_t{0});
}

// Compares full moments, while isExistsSummary compares dates; two moments of one day would both
// be added, which is why days are expected at local midnight.
void MessageManager::addSummary(const QDateTime& date) {
  if (std::find(summaryList.begin(), summaryList.end(), date) == summaryList.end()) summaryList.push_back(date);
}

// Hands out the member itself, so a caller's change to the result changes the held list.
std::vector<QDateTime>& MessageManager::getSummary() {
  std::sort(summaryList.begin(), summaryList.end(), [](const QDateTime& a, const QDateTime& b) { return a > b; });
  return summaryList;
}

bool MessageManager::isExistsSummary(const QDateTime& date) const {
  return std::any_of(summaryList.begin(), summaryList.end(),
                     [&](const QDateTime& day) { return day.date() == date.date(); });
}

// Works on the stored list directly and leaves a list already held in _keys as it is.
void MessageManager::cleanTimeOutReadMessage(const std::string& uid) {
  stores::Preferences& preferences = stores::Preferences::instance();
  const auto stored = preferences.get(stores::keys::readMessages, uid);
  if (!stored || stored->empty()) return;
  const QDateTime today = managerMidnight(core::Clock::instance().now());
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  TextList kept;
  for (const std::string& entry : *stored) {
    // The device id may hold "-" itself: the time is after the last one.
    const size_t dash = entry.rfind('-');
    const auto ms = dash == std::string::npos ? std::nullopt : decimal(entry.substr(dash + 1));
    // An empty device id, as in "-1700000000000", is as unreadable as a bad time.
    if (!ms || dash == 0) {
      KQLog::file("cleanTimeOutReadMessage skips an unreadable entry", kTag);
      continue;
    }
    const std::string did = entry.substr(0, dash);
    const int64_t retention = devices.getCloudValidDay(did, uid);
    const int64_t days = stores::wholeDaysBetween(QDateTime::fromMSecsSinceEpoch(*ms), today);
    // With a retention of 7 days, an entry 7 whole days old is kept and one 8 days old is dropped.
    if (days < retention + 1) kept.push_back(entry);
  }
  // Entries are only ever left out of kept, so equal sizes mean nothing changed and no write is
  // needed.
  if (kept.size() == stored->size()) return;
  const bool written = kept.empty() ? preferences.remove(stores::keys::readMessages, uid)
                                    : preferences.set(stores::keys::readMessages, uid, kept);
  KQLog::file("cleanTimeOutReadMessage kept " + std::to_string(kept.size()) + " of " + std::to_string(stored->size()) +
                  (written ? "" : " (not written)"),
              kTag);
}

// Of the stored lists only the load flags go; the read and favourite marks stay in the preferences
// and are loaded again on the next use.
void MessageManager::clean(const std::string& uid) {
  summaryList.clear();
  cloudDataMap.clear();
  summaryDeviceList.clear();
  todayDate.reset();
  _keys.clear();
  _keysFavorite.clear();
  _messHasVideo.clear();
  (void)cleanMessageFlag(uid);
}

}  // namespace model
