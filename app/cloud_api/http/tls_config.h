// TLS for every request of the facility: the system's CA certificates plus an
// optional extra CA file (the simulator's test CA). UI thread only.
#pragma once

#include <filesystem>
#include <string>

#include <QList>
#include <QSslCertificate>

class QSslConfiguration;

namespace cloud_api::http {

// Sets the extra CA file (PEM, one or more certificates); empty removes it. Returns
// false with `error` set when the file holds no readable certificate: the extra CA
// is then left out and only the system's CAs are trusted.
[[nodiscard]] bool setExtraCaFile(const std::filesystem::path& path, std::string* error = nullptr);
// The extra CA file in force; empty when there is none.
std::filesystem::path extraCaFile();

// The extra CA file's certificates (none when no file is set), for the web view's rule
// on refused certificates.
QList<QSslCertificate> extraCaCertificates();

// The configuration a request uses: peer verification on, the system CAs and the
// extra CA.
QSslConfiguration requestSslConfiguration();

}  // namespace cloud_api::http
