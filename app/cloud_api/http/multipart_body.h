// A multipart/form-data body for QNetworkAccessManager.
#pragma once

#include <memory>
#include <string>

#include "cloud_api/http/http_types.h"

class QHttpMultiPart;

namespace cloud_api::http {

// The fields, then the files (opened here). Null with `error` set when a file
// cannot be read.
std::unique_ptr<QHttpMultiPart> makeMultipart(const FormData& form, std::string* error);

}  // namespace cloud_api::http
