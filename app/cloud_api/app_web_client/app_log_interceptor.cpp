#include "cloud_api/app_web_client/app_log_interceptor.h"

#include "cloud_api/http/credential_mask.h"

namespace cloud_api {

namespace {

std::string timeoutText(const std::optional<std::chrono::milliseconds>& limit) {
  return limit ? std::to_string(limit->count()) : "null";
}

std::string headerValue(const std::string& name, const std::string& value) {
  return http::isCredentialName(name) ? std::string(http::kCredentialMask) : http::maskText(value);
}

// A form's fields, one "name: value" line each: credentials masked, files by their name.
std::string formText(const http::FormData& form) {
  std::string text;
  for (const auto& [name, value] : form.fields)
    text += name + ": " + (http::isCredentialName(name) ? std::string(http::kCredentialMask) : value) + "\n";
  for (const auto& file : form.files) text += file.field + ": <file " + file.path.filename().string() + ">\n";
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

AppLogInterceptor::AppLogInterceptor(Switches switches, LineWriter writer)
    : request(switches.request),
      requestHeader(switches.requestHeader),
      requestBody(switches.requestBody),
      responseBody(switches.responseBody),
      responseHeader(switches.responseHeader),
      error(switches.error),
      logPrint(std::move(writer)) {}

void AppLogInterceptor::printKV(const std::string& key, const std::string& value) const {
  logPrint(key + ": " + value);
}

void AppLogInterceptor::printAll(const std::string& text) const {
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    logPrint(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

std::optional<http::HttpResponse> AppLogInterceptor::onRequest(http::RequestOptions& options) {
  if (!logPrint) return std::nullopt;
  if (request) {
    logPrint("*** Request ***");
    printKV("uri", http::maskUrl(options.uri()));
    printKV("method", options.method);
    printKV("responseType", "json");
    printKV("followRedirects", options.followRedirects ? "true" : "false");
    printKV("connectTimeout", timeoutText(options.connectTimeout));
    printKV("sendTimeout", timeoutText(options.sendTimeout));
    printKV("receiveTimeout", timeoutText(options.receiveTimeout));
    printKV("receiveDataWhenStatusError", "true");
    printKV("extra", http::maskJson(options.extra).dump());
  }
  if (requestHeader) {
    logPrint("headers:");
    for (const auto& [name, value] : options.headers.items())
      printKV(" " + name, headerValue(name, http::headerText(value)));
  }
  if (requestBody) {
    logPrint("data:");
    printAll(options.formData ? formText(*options.formData) : http::maskedBodyText(options.data));
  }
  logPrint("");
  return std::nullopt;
}

void AppLogInterceptor::onResponse(http::HttpResponse& response) {
  if (!logPrint) return;
  if (responseHeader) {
    logPrint("*** Response ***");
    printKV("uri", http::maskUrl(response.request ? response.request->uri() : response.realUri));
    printKV("statusCode", std::to_string(response.statusCode));
    if (response.isRedirect) printKV("redirect", http::maskUrl(response.realUri));
    logPrint("headers:");
    for (const auto& [name, values] : response.headers) {
      std::string joined;
      for (size_t i = 0; i < values.size(); ++i) joined += (i ? "\r\n\t" : "") + headerValue(name, values[i]);
      printKV(" " + name, joined);
    }
  }
  if (responseBody) {
    logPrint("Response Text:");
    printAll(http::maskedBodyText(response.data));
  }
  logPrint("");
}

void AppLogInterceptor::onError(http::HttpError&) {}

}  // namespace cloud_api
