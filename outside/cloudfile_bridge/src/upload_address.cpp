#include "upload_address.h"

#include <cstdlib>

namespace cloudfile_bridge {

UploadAddress configuredUploadAddress() {
  const char* text = std::getenv(kUploadUrlVariable);
  if (!text || !*text) return {std::nullopt, std::string("no upload address: set ") + kUploadUrlVariable};
  const QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
    return {std::nullopt, std::string(kUploadUrlVariable) + " is not an http(s) address"};
  }
  return {url, {}};
}

}  // namespace cloudfile_bridge
