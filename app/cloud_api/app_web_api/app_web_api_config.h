// Print switches of the main API client, created with the main client; no request
// reads them.
#pragma once

namespace cloud_api {

class AppWebApiConfig {
 public:
  static AppWebApiConfig& getInstance();

  bool enablePrintRequest = false;
  bool enablePrintResponseHeader = false;
  bool enablePrintRequestBody = false;
  bool enablePrintRequestHeader = false;
  bool enablePrintResponseBody = false;
  bool enablePrintError = false;

 private:
  AppWebApiConfig() = default;
};

}  // namespace cloud_api
