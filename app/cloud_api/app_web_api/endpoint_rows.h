// Shared steps of the table-driven endpoints of the main API client: a POST on the
// main client described by one row, the request shape of a POST, and the runner's
// name of the local time zone.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cloud_api/app_web_api/app_web_api.h"

namespace cloud_api::endpoint_rows {

// The log tag of the main API client's lines.
inline constexpr const char* kApiLogTag = "API接口";

// A POST of the main client (a path below _baseUrl, or a full address): whether
// 401/601 call the expiry listeners, and the line logged first in debug builds
// (isDebug) or with verbose logging (vlog).
struct MainPost {
  const char* path;
  bool checkAuthError;
  const char* debugLine = nullptr;
  const char* verboseLine = nullptr;
};

http::RequestOptions post(http::RequestOptions options, std::string path, http::Json body);

QCoro::Task<HttpAnswer> sendMainPost(std::shared_ptr<AppWebApi> api, const MainPost& row, http::Json body,
                                     std::shared_ptr<http::CancelToken> cancelToken = nullptr);

QCoro::Task<core::Result<std::string>> localTimeZoneName(
    std::function<QCoro::Task<core::Result<std::string>>()> ask);

}  // namespace cloud_api::endpoint_rows
