#include "stores/preferences.h"

#include "core/secret_protector.h"
#include "logging/kq_log.h"
#include "platform/user_manager.h"
#include "stores/key_parts.h"

namespace stores {

namespace {

std::optional<int64_t> signedInUserId() {
  const auto user = platform::UserManager::getInstance().currentUser();
  if (!user) return std::nullopt;
  return user->id;
}

// The text of a value for the log line of a Logged key (never used for secrets).
std::string logText(const std::optional<core::KvValue>& value) {
  if (!value) return "null";
  struct Text {
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return std::to_string(v); }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(const std::vector<std::string>& v) const { return std::to_string(v.size()) + " texts"; }
    std::string operator()(const std::vector<int64_t>& v) const { return std::to_string(v.size()) + " numbers"; }
  };
  return std::visit(Text{}, *value);
}

}  // namespace

Preferences& Preferences::instance() {
  static Preferences preferences;
  return preferences;
}

Preferences::Preferences() : userIdSource_(signedInUserId) {}
Preferences::~Preferences() = default;

void Preferences::attach(core::KvStore* store, std::shared_ptr<const core::SecretProtector> protector) {
  store_ = store;
  ++attachCount_;
  protector_ = std::move(protector);
  pending_.clear();
  batchDepth_ = 0;
}

void Preferences::setUserIdSource(UserIdSource source) { userIdSource_ = source ? std::move(source) : signedInUserId; }

std::optional<std::string> Preferences::currentUserId() const {
  const auto id = userIdSource_();
  if (!id) return std::nullopt;
  return std::to_string(*id);
}

std::shared_ptr<const core::SecretProtector> Preferences::protector() const {
  return protector_ ? protector_ : core::SecretProtector::instance();
}

// ---- stored keys ----

std::optional<core::KvValue> Preferences::raw(const std::string& key) const {
  if (batchDepth_ > 0) {
    if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  }
  return store_ ? store_->get(key) : std::nullopt;
}

bool Preferences::writeRaw(const std::string& key, const std::optional<core::KvValue>& value) {
  if (!store_) return false;
  if (batchDepth_ > 0) {
    pending_[key] = value;
    return true;
  }
  return value ? store_->set(key, *value) : store_->remove(key);
}

std::vector<std::string> Preferences::keysWithPrefix(const std::string& prefix) const {
  if (!store_) return {};
  auto stored = store_->keys(prefix);
  if (batchDepth_ == 0 || pending_.empty()) return stored;
  std::map<std::string, bool> present;
  for (auto& key : stored) present[std::move(key)] = true;
  for (auto it = pending_.lower_bound(prefix); it != pending_.end() && it->first.starts_with(prefix); ++it) {
    present[it->first] = it->second.has_value();
  }
  std::vector<std::string> keys;
  for (const auto& [key, here] : present) {
    if (here) keys.push_back(key);
  }
  return keys;
}

std::optional<std::string> Preferences::readSecret(const std::string& key) {
  const auto value = raw(key);
  const std::string* stored = value ? std::get_if<std::string>(&*value) : nullptr;
  if (!stored) return std::nullopt;
  const auto protector = this->protector();
  if (!protector) {
    // Without a protector only a legacy plain value can be read.
    if (core::SecretProtector::isProtected(*stored)) return std::nullopt;
    return *stored;
  }
  auto plain = protector->unprotect(*stored);
  if (plain.legacy && plain.value) {
    // A value an older version stored in the clear does not stay that way.
    if (!writeSecret(key, *plain.value)) KQLog::warn("a legacy secret could not be protected: " + key);
  }
  return plain.value;
}

bool Preferences::writeSecret(const std::string& key, const std::optional<std::string>& plain) {
  if (!plain) return writeRaw(key, std::nullopt);
  const auto protector = this->protector();
  if (!protector) return false;  // never stored in the clear
  const auto sealed = protector->protect(*plain);
  return sealed && writeRaw(key, core::KvValue(*sealed));
}

// ---- catalogue keys ----

std::optional<std::string> Preferences::storedKey(const KeySpec& spec, std::string_view a, std::string_view b) const {
  auto key = composeKey(spec, a, b);
  if (!key || spec.kind != Kind::Scoped) return key;
  const auto uid = currentUserId();
  if (!uid) return std::nullopt;
  return *uid + "_" + *key;
}

std::optional<std::string> Preferences::userScopedKey(const std::string& plainKey) {
  const auto uid = currentUserId();
  if (!uid) return std::nullopt;
  std::string scopedKey = *uid + "_" + plainKey;
  const auto plain = raw(plainKey);
  if (!plain) return contains(scopedKey) ? scopedKey : plainKey;
  if (contains(scopedKey)) {
    // The user's own value wins over an older plain one.
    (void)writeRaw(plainKey, std::nullopt);
    return scopedKey;
  }
  // An older plain value moves under the user's key with its stored type; it stays
  // where it is when the copy is not confirmed.
  if (!writeRaw(scopedKey, *plain)) return plainKey;
  (void)writeRaw(plainKey, std::nullopt);
  return scopedKey;
}

std::optional<core::KvValue> Preferences::read(const KeySpec& spec, std::string_view a, std::string_view b) {
  auto key = composeKey(spec, a, b);
  if (key && spec.kind == Kind::Scoped) key = userScopedKey(*key);
  if (!key) return std::nullopt;
  if (spec.kind == Kind::Secret) {
    auto plain = readSecret(*key);
    if (!plain) return std::nullopt;
    return core::KvValue(std::move(*plain));
  }
  return raw(*key);
}

bool Preferences::write(const KeySpec& spec, std::string_view a, std::string_view b,
                        const std::optional<core::KvValue>& value) {
  const auto key = storedKey(spec, a, b);
  if (!key) {
    KQLog::warn("not stored: " + std::string(spec.id) + " needs a valid id" +
                (spec.kind == Kind::Scoped ? " and a signed-in user" : ""));
    return false;
  }
  if (spec.kind == Kind::Secret) {
    if (!value) return writeRaw(*key, std::nullopt);
    const auto* text = std::get_if<std::string>(&*value);
    return text && writeSecret(*key, *text);
  }
  if (spec.kind == Kind::Logged) KQLog::file("store " + *key + ": " + logText(value));
  if (!writeRaw(*key, value)) return false;
  // An older plain value of a Scoped key is obsolete once the user's own is written.
  if (spec.kind == Kind::Scoped) {
    if (const auto plainKey = composeKey(spec, a, b); plainKey && contains(*plainKey)) {
      (void)writeRaw(*plainKey, std::nullopt);
    }
  }
  return true;
}

// ---- batches ----

Preferences::Batch::Batch(Preferences& preferences) : preferences_(&preferences) { ++preferences.batchDepth_; }

Preferences::Batch::~Batch() { (void)commit(); }  // a destructor cannot report: call commit() to know

bool Preferences::Batch::commit() {
  if (!preferences_) return true;
  Preferences* preferences = preferences_;
  preferences_ = nullptr;
  return preferences->endBatch();
}

bool Preferences::endBatch() {
  if (batchDepth_ == 0) return true;  // attach() dropped the batch
  if (--batchDepth_ > 0) return true;
  std::vector<core::KvStore::Change> changes(std::make_move_iterator(pending_.begin()),
                                            std::make_move_iterator(pending_.end()));
  pending_.clear();
  const bool ok = changes.empty() || (store_ && store_->setMany(changes));
  if (!ok) KQLog::error("a batch of " + std::to_string(changes.size()) + " preference writes was not stored");
  return ok;
}

}  // namespace stores
