#include "cloud_api/app_web_api/endpoint_rows.h"

#include <QCoroTask>

#include "logging/kq_log.h"

namespace cloud_api::endpoint_rows {

http::RequestOptions post(http::RequestOptions options, std::string path, http::Json body) {
  options.method = "POST";
  options.path = std::move(path);
  options.data = std::move(body);
  return options;
}

QCoro::Task<HttpAnswer> sendMainPost(std::shared_ptr<AppWebApi> api, const MainPost& row, http::Json body,
                                     std::shared_ptr<http::CancelToken> cancelToken) {
  http::RequestOptions options = co_await api->_requestOptions();
  if (row.debugLine && api->isDebug()) KQLog::file(row.debugLine, kApiLogTag);
  if (row.verboseLine && api->vlog()) KQLog::file(row.verboseLine, kApiLogTag);
  options.cancelToken = std::move(cancelToken);
  co_return co_await api->send(api->mainClient(), post(std::move(options), row.path, std::move(body)),
                               row.checkAuthError);
}

QCoro::Task<core::Result<std::string>> localTimeZoneName(
    std::function<QCoro::Task<core::Result<std::string>>()> ask) {
  if (!ask) co_return core::Result<std::string>::failure("no_time_zone", "no time zone service");
  co_return co_await ask();
}

}  // namespace cloud_api::endpoint_rows
