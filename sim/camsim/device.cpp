/*
 * Keeps one simulated device's changeable state: status, parameters, family values, password,
 * sessions and channel cameras. Getters hand out copies made under one mutex, so callers on other
 * threads never hold references into state that setters change; the fixture settings in the config
 * are read without it, as no method here alters them. The mutex is not recursive, so a method that
 * holds it must not call another that locks. Timed status values have no timer: they are settled
 * when the status is listed or saved. Session lists hold weak pointers and are pruned when a
 * session is marked.
 */
#include "device.h"

#include "p2p/device_server.h"

namespace camsim {

std::chrono::milliseconds Device::duration(CamsimDurations::Name name) const {
  // Shared fallback for devices without durations of their own, built once on first use.
  static const CamsimDurations real;
  return durations_ ? (*durations_)(name) : real(name);
}
namespace {

// Keeps the fixture's order of names, since ordered_json iterates in insertion order.
ValueList toValues(const nlohmann::ordered_json& object) {
  ValueList out;
  for (const auto& [name, value] : object.items()) out.emplace_back(name, valueText(value));
  return out;
}

}  // namespace

std::string valueText(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_null()) return "";
  // The replace handler turns invalid UTF-8 nested in an object or array into replacement
  // characters; the default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// An exact name wins over patterns, but only if its entry is an object; otherwise the search goes
// on to the patterns. The result refers into the config or to the static empty object, so it must
// not outlive the device.
const nlohmann::ordered_json& Device::familySettings(const std::string& family) const {
  static const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
  if (auto it = config_.families.find(family); it != config_.families.end() && it->is_object()) return *it;
  // Settings given under a prefix pattern ("set_*") apply to every name it matches.
  const nlohmann::ordered_json* best = &empty;
  std::size_t bestLength = 0;
  for (const auto& [pattern, settings] : config_.families.items()) {
    if (pattern.empty() || pattern.back() != '*' || !settings.is_object()) continue;
    const auto prefix = pattern.substr(0, pattern.size() - 1);
    // The longest matching prefix wins: for "set_led_on", "set_led*" (7 characters) beats "set_*"
    // (4) in either order. The >= lets a bare "*", whose prefix length is 0, match as well.
    if (family.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= bestLength) {
      best = &settings;
      bestLength = prefix.size();
    }
  }
  return *best;
}

ValueList Device::statusValues() const {
  std::lock_guard lock(mutex_);
  settleTimedValues();
  return toValues(status_);
}

// The caller must hold the mutex. It is const because reads trigger it, which is why the status
// and the timed map are mutable.
void Device::settleTimedValues() const {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = timedStatus_.begin(); it != timedStatus_.end();) {
    if (now < it->second.until) {
      ++it;
      continue;
    }
    status_[it->first] = it->second.after;
    it = timedStatus_.erase(it);
  }
}

void Device::setStatusValue(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  // Drops a pending change, which would otherwise overwrite this value when its time came.
  timedStatus_.erase(name);
  status_[name] = value;
}

void Device::setStatusValueFor(const std::string& name, const std::string& value,
                               std::chrono::milliseconds duration, const std::string& after) {
  std::lock_guard lock(mutex_);
  status_[name] = value;
  // A second call for the same name replaces both the deadline and the follow-up value.
  timedStatus_[name] = {std::chrono::steady_clock::now() + duration, after};
}

ValueList Device::paramValues() const {
  std::lock_guard lock(mutex_);
  return toValues(params_);
}

void Device::setValue(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  const bool inStatus = status_.contains(name);
  if (inStatus) status_[name] = value;
  // A name found in both sets is updated in both; one found only in status stays out of the
  // parameters.
  if (params_.contains(name) || !inStatus) params_[name] = value;
}

std::optional<std::string> Device::familyValue(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = familyValues_.find(name);
  if (it == familyValues_.end()) return std::nullopt;
  return it->second;
}

void Device::setFamilyValue(const std::string& name, const std::string& value) {
  std::lock_guard lock(mutex_);
  familyValues_[name] = value;
}

std::map<std::string, std::string> Device::familyValues() const {
  std::lock_guard lock(mutex_);
  return familyValues_;
}

std::string Device::password() const {
  std::lock_guard lock(mutex_);
  return password_;
}

bool Device::factoryPassword() const {
  std::lock_guard lock(mutex_);
  return factoryPassword_;
}

void Device::setPassword(const std::string& password) {
  std::lock_guard lock(mutex_);
  password_ = password;
  factoryPassword_ = false;
}

void Device::restoreFactoryPassword(const std::string& password) {
  std::lock_guard lock(mutex_);
  password_ = password;
  factoryPassword_ = true;
}

int Device::wakeState() const {
  std::lock_guard lock(mutex_);
  return wakeState_;
}

void Device::setWakeState(int state) {
  std::lock_guard lock(mutex_);
  wakeState_ = state;
}

void Device::markLoggedIn(const std::shared_ptr<p2p::DeviceSession>& session) {
  std::lock_guard lock(mutex_);
  // Removing the session itself before adding it again keeps a repeated login from counting twice
  // in loggedInCount.
  std::erase_if(loggedIn_, [&](const auto& weak) {
    auto s = weak.lock();
    return !s || !s->isOpen() || s == session;
  });
  if (session) loggedIn_.push_back(session);
}

void Device::markLoginRefused(const std::shared_ptr<p2p::DeviceSession>& session) {
  std::lock_guard lock(mutex_);
  std::erase_if(loggedIn_, [&](const auto& weak) {
    auto s = weak.lock();
    return !s || !s->isOpen() || s == session;
  });
}

bool Device::verified(const std::shared_ptr<p2p::DeviceSession>& session) const {
  std::lock_guard lock(mutex_);
  // Going through valueText makes a fixture's "0", 0 and false all mean that no verification is
  // needed, as does a missing entry.
  if (!status_.contains("DualAuthentication") || valueText(status_.at("DualAuthentication")) == "0") return true;
  for (const auto& weak : verified_)
    if (weak.lock() == session) return true;
  return false;
}

void Device::markVerified(const std::shared_ptr<p2p::DeviceSession>& session) {
  std::lock_guard lock(mutex_);
  // Only ended sessions are removed, so marking one twice leaves two entries; verified just looks
  // for a match and is unaffected.
  std::erase_if(verified_, [](const auto& weak) { return weak.expired(); });
  if (session) verified_.push_back(session);
}

bool Device::awaitsBinding() const {
  std::lock_guard lock(mutex_);
  return config_.awaitingBinding && !bound_;
}

void Device::markBindingSession(const std::shared_ptr<p2p::DeviceSession>& session) {
  std::lock_guard lock(mutex_);
  std::erase_if(bindingSessions_, [](const auto& weak) { return weak.expired(); });
  if (session) bindingSessions_.push_back(session);
}

bool Device::isBindingSession(const std::shared_ptr<p2p::DeviceSession>& session) const {
  std::lock_guard lock(mutex_);
  for (const auto& weak : bindingSessions_)
    if (auto s = weak.lock(); s && s == session && s->isOpen()) return true;
  return false;
}

// Both setters lock for themselves, so the lock here is taken only after them; taking it earlier
// would deadlock. The flag comes last, so once awaitsBinding turns false the new password is
// already in place.
void Device::takeBinding(const std::string& password, const std::string& userId) {
  setPassword(password);
  setValue("bound_userid", userId);
  std::lock_guard lock(mutex_);
  bound_ = true;
}

bool Device::isLoggedIn(const std::shared_ptr<p2p::DeviceSession>& session) const {
  std::lock_guard lock(mutex_);
  for (const auto& weak : loggedIn_)
    if (weak.lock() == session) return true;
  return false;
}

int Device::loggedInCount() const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& weak : loggedIn_)
    if (auto s = weak.lock(); s && s->isOpen()) ++count;
  return count;
}

void Device::goOffNetworkFor(std::chrono::milliseconds duration) {
  std::lock_guard lock(mutex_);
  // A later call replaces the deadline, even with an earlier one. The steady clock keeps
  // wall-clock changes from affecting it.
  offNetworkUntil_ = std::chrono::steady_clock::now() + duration;
}

bool Device::offNetwork() const {
  std::lock_guard lock(mutex_);
  return std::chrono::steady_clock::now() < offNetworkUntil_;
}

void Device::addChannel(int channel, std::shared_ptr<Device> camera) {
  std::lock_guard lock(mutex_);
  channels_[channel] = std::move(camera);
}

std::shared_ptr<Device> Device::channel(int channel) const {
  std::lock_guard lock(mutex_);
  const auto it = channels_.find(channel);
  return it == channels_.end() ? nullptr : it->second;
}

std::map<int, std::shared_ptr<Device>> Device::channels() const {
  std::lock_guard lock(mutex_);
  // The copy shares ownership of the cameras, so a caller can go through them without the lock.
  return channels_;
}

Device::Saved Device::save() const {
  std::lock_guard lock(mutex_);
  // Settles first, so the snapshot does not bring back a value whose time has already passed.
  settleTimedValues();
  return {status_, params_, familyValues_};
}

// Replaces all three sets whole, including changes other callers made since save. Password, wake
// state and sessions are not part of the snapshot.
void Device::restore(Saved saved) {
  std::lock_guard lock(mutex_);
  status_ = std::move(saved.status);
  params_ = std::move(saved.params);
  familyValues_ = std::move(saved.familyValues);
}

}  // namespace camsim
