/*
 * Loads the receiver's id and display name from a settings box, replacing what is missing or
 * unusable. Each value read from the box goes through the same kind of check before use, and a
 * replacement is written back so that the next start finds it. The id and the name are handled
 * apart, so a bad name does not cost the receiver its id.
 */
#include "services/page_share_guest/page_share_guest_identity.h"

#include <vector>

#include <QByteArray>

#include "core/kv_store.h"
#include "core/secure_random.h"
#include "logging/kq_log.h"
#include "translations/tr.h"

namespace services {

namespace {

// Plain ranges admit ASCII only and do not depend on the locale, as isalnum would.
bool isGuestTokenCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The first `limit` UTF-16 code units, never splitting a surrogate pair.
QString cutDisplayName(QString text, int limit) {
  if (text.size() <= limit) return text;
  text.truncate(limit);
  // With 63 letters and then an emoji, cutting at 64 leaves the first half of the emoji's pair;
  // dropping it gives 63 units.
  if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
  return text;
}

void storeIdentityValue(core::KvStore& box, const char* key, const std::string& value) {
  if (!box.set(key, value)) KQLog::warn(std::string("保存分页分享接收端身份失败: ") + key);
}

}  // namespace

std::string createPageShareGuestToken(size_t bytes) {
  std::vector<uint8_t> random(bytes);
  if (!core::fillSecureRandom(random.data(), random.size())) return {};
  const QByteArray raw(reinterpret_cast<const char*>(random.data()), static_cast<qsizetype>(random.size()));
  return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

bool isPageShareGuestToken(std::string_view text) {
  // A 16-byte token has 22 characters and passes; a 9-byte one has 12 and does not.
  if (text.size() < 20 || text.size() > 128) return false;
  for (const char c : text) {
    if (!isGuestTokenCharacter(c)) return false;
  }
  return true;
}

std::optional<QString> readPageShareGuestDisplayName(std::string_view stored) {
  // Bytes that are not UTF-8 become replacement characters here and do not by themselves refuse
  // the name.
  const QString name = QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size())).trimmed();
  if (name.isEmpty() || name.size() > kPageShareGuestDisplayNameMaxLength) return std::nullopt;
  return name;
}

QString defaultPageShareGuestDisplayName(const QString& hostName) {
  QString name = hostName.trimmed();
  if (name.isEmpty()) name = shell::trKey("Linux 接收端");
  // The cut comes after the fallback, so the translated text is held to the same limit.
  return cutDisplayName(name, kPageShareGuestDisplayNameMaxLength);
}

PageShareGuestIdentity loadPageShareGuestIdentity(core::KvStore& box, const QString& hostName) {
  PageShareGuestIdentity identity;
  const auto storedId = box.getString(kPageShareGuestClientInstanceIdKey);
  if (storedId && isPageShareGuestToken(*storedId)) {
    identity.clientInstanceId = *storedId;
  } else {
    identity.clientInstanceId = createPageShareGuestToken(16);
    storeIdentityValue(box, kPageShareGuestClientInstanceIdKey, identity.clientInstanceId);
  }
  const auto storedName = box.getString(kPageShareGuestDisplayNameKey);
  const auto name = storedName ? readPageShareGuestDisplayName(*storedName) : std::nullopt;
  if (name) {
    identity.displayName = *name;
  } else {
    identity.displayName = defaultPageShareGuestDisplayName(hostName);
    storeIdentityValue(box, kPageShareGuestDisplayNameKey, identity.displayName.toStdString());
  }
  return identity;
}

}  // namespace services
