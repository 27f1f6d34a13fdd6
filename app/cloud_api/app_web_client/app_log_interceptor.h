// Prints requests and answers as plain lines for a developer, through a line
// writer its owner gives. Each switch selects one group of lines; errors are never
// printed. Credentials (tokens, passwords, keys, signatures) are masked in every
// line, in headers, bodies and addresses alike.
#pragma once

#include <functional>
#include <string>

#include "cloud_api/http/interceptor.h"

namespace cloud_api {

class AppLogInterceptor final : public http::Interceptor {
 public:
  struct Switches {
    bool request = false;
    bool requestHeader = false;
    bool requestBody = false;
    bool responseBody = false;
    bool responseHeader = false;
    bool error = false;  // no effect: errors are never printed
  };
  using LineWriter = std::function<void(const std::string&)>;

  AppLogInterceptor(Switches switches, LineWriter logPrint);

  std::optional<http::HttpResponse> onRequest(http::RequestOptions& request) override;
  void onResponse(http::HttpResponse& response) override;
  void onError(http::HttpError& error) override;

  bool request;
  bool requestHeader;
  bool requestBody;
  bool responseBody;
  bool responseHeader;
  bool error;
  LineWriter logPrint;

 private:
  void printKV(const std::string& key, const std::string& value) const;
  void printAll(const std::string& text) const;
};

}  // namespace cloud_api
