// Where uploads go: the HTTP(S) address in the environment variable
// CORVANE_CLOUDFILE_UPLOAD_URL. There is no default, so that nothing is sent anywhere
// until a deployment (or a test) names the address. An https address is trusted
// through the system's CA certificates plus those of the PEM file named by
// CORVANE_CLOUDFILE_CA_FILE, when set (a private CA, such as the demo's).
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <optional>
#include <string>

namespace cloudfile_bridge {

inline constexpr const char* kUploadUrlVariable = "CORVANE_CLOUDFILE_UPLOAD_URL";
inline constexpr const char* kCaFileVariable = "CORVANE_CLOUDFILE_CA_FILE";

struct UploadAddress {
  std::optional<QUrl> url;
  std::string error;                           // why there is none
  QList<QSslCertificate> extraCaCertificates;  // trusted beside the system's
};

// Read at each upload. Only absolute http or https addresses with a host are taken;
// a CA file that is set but holds no readable certificate leaves no address.
UploadAddress configuredUploadAddress();

}  // namespace cloudfile_bridge
