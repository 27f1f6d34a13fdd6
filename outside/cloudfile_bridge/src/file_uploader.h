// Sends one file with HTTP POST as multipart/form-data: the text fields given, then
// the file as the part "file". UI thread (the thread of the Qt event loop).
#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QUrl>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cloudfile_bridge {

class FileUploader {
 public:
  // Called once: true when the server answered 2xx.
  using Done = std::function<void(bool stored)>;
  using Fields = std::vector<std::pair<std::string, std::string>>;

  static constexpr int kTransferTimeoutMs = 120000;

  // False (and `done` never called) when the file cannot be opened. An https server
  // is verified against the system's CAs and `extraCa`.
  [[nodiscard]] bool upload(const QUrl& url, const QList<QSslCertificate>& extraCa, const std::string& filePath,
                            const Fields& fields, Done done);

 private:
  QNetworkAccessManager network_;
};

}  // namespace cloudfile_bridge
