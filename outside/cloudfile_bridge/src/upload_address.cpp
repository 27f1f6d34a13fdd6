#include "upload_address.h"

#include <QFile>
#include <cstdlib>

namespace cloudfile_bridge {

namespace {
constexpr qint64 kMaxCaFileBytes = 1 << 20;
}  // namespace

UploadAddress configuredUploadAddress() {
  const char* text = std::getenv(kUploadUrlVariable);
  if (!text || !*text) return {std::nullopt, std::string("no upload address: set ") + kUploadUrlVariable, {}};
  const QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
    return {std::nullopt, std::string(kUploadUrlVariable) + " is not an http(s) address", {}};
  }
  UploadAddress address{url, {}, {}};
  if (const char* caFile = std::getenv(kCaFileVariable); caFile && *caFile) {
    QFile file(QString::fromUtf8(caFile));
    if (file.size() <= kMaxCaFileBytes && file.open(QIODevice::ReadOnly))
      address.extraCaCertificates = QSslCertificate::fromData(file.read(kMaxCaFileBytes), QSsl::Pem);
    if (address.extraCaCertificates.isEmpty())
      return {std::nullopt, std::string(kCaFileVariable) + " names no readable PEM certificate", {}};
  }
  return address;
}

}  // namespace cloudfile_bridge
