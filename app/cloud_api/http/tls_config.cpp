/*
 * Holds one optional set of extra CA certificates for the process and builds the TLS configuration
 * for requests from it. The set is read on each call, so a change reaches only configurations made
 * afterwards.
 */
#include "cloud_api/http/tls_config.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace cloud_api::http {

namespace {

QList<QSslCertificate>& extraCertificates() {
  static QList<QSslCertificate> certificates;
  return certificates;
}

std::filesystem::path& extraCaPath() {
  static std::filesystem::path path;
  return path;
}

}  // namespace

std::filesystem::path extraCaFile() { return extraCaPath(); }

bool setExtraCaFile(const std::filesystem::path& path, std::string* error) {
  // The old setting is dropped before the new file is looked at, so after a failure no extra CA is
  // in force, not the previous one. An empty path just removes it.
  extraCertificates().clear();
  extraCaPath().clear();
  if (path.empty()) return true;
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = "cannot read the CA file " + path.string();
    return false;
  }
  const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
  if (certificates.isEmpty()) {
    if (error) *error = "no certificate in the CA file " + path.string();
    return false;
  }
  extraCertificates() = certificates;
  extraCaPath() = path;
  return true;
}

QList<QSslCertificate> extraCaCertificates() { return extraCertificates(); }

QSslConfiguration requestSslConfiguration() {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
  // Adds to the CAs of this copy of the default configuration and replaces none of them.
  if (!extraCertificates().isEmpty()) configuration.addCaCertificates(extraCertificates());
  return configuration;
}

}  // namespace cloud_api::http
