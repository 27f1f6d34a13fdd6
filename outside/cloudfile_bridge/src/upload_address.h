// Where uploads go: the HTTP(S) address in the environment variable
// CORVANE_CLOUDFILE_UPLOAD_URL. There is no default, so that nothing is sent anywhere
// until a deployment (or a test) names the address.
#pragma once

#include <QUrl>
#include <optional>
#include <string>

namespace cloudfile_bridge {

inline constexpr const char* kUploadUrlVariable = "CORVANE_CLOUDFILE_UPLOAD_URL";

struct UploadAddress {
  std::optional<QUrl> url;
  std::string error;  // why there is none
};

// Read at each upload. Only absolute http or https addresses with a host are taken.
UploadAddress configuredUploadAddress();

}  // namespace cloudfile_bridge
