#include "cloud_api/app_web_api/vendor_signatures.h"

#include <algorithm>
#include <cctype>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/cloud_settings.h"
#include "cloud_api/app_web_api/md5_hex.h"

namespace cloud_api::vendor {

std::string lwlxSignature(const std::string& appSecret, const std::string& appId, const std::string& nonceStr,
                          const std::string& target, const std::string& timestamp) {
  return md5Hex(
      appSecret + "appId" + appId + "nonceStr" + nonceStr + "target" + target + "timestamp" + timestamp + appSecret,
      true);
}

http::Json lwlxBody(const CloudSettings& settings, const std::string& target) {
  std::string nonceStr = AppWebApi::_generateRandomString();
  std::transform(nonceStr.begin(), nonceStr.end(), nonceStr.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string timestamp = AppWebApi::_getNowTimString();
  return {{"appId", settings.lwlxAppId},
          {"timestamp", timestamp},
          {"signature", lwlxSignature(settings.lwlxAppSecret, settings.lwlxAppId, nonceStr, target, timestamp)},
          {"nonceStr", nonceStr},
          {"target", target},
          {"signType", 2}};
}

std::string bwlxSign(const std::string& appId, const std::string& secret, const std::string& timeStamp) {
  return md5Hex(appId + secret + timeStamp);
}

http::Json bwlxHeaders(const CloudSettings& settings, http::Json commonHeaders) {
  if (!commonHeaders.is_object()) commonHeaders = http::Json::object();
  commonHeaders.erase("uid");
  commonHeaders.erase("token");
  const std::string timeStamp = AppWebApi::_getNowTimStringBWLX();
  commonHeaders["appid"] = settings.bwlxAppId;
  commonHeaders["timeStamp"] = timeStamp;
  commonHeaders["sign"] = bwlxSign(settings.bwlxAppId, settings.bwlxSecret, timeStamp);
  return commonHeaders;
}

http::Json veggBody(const std::string& appId, const std::string& iccid, const std::string& messageId) {
  return {{"appid", appId}, {"data", {{"iccid", iccid}}}, {"messageId", messageId}, {"version", "V01"}};
}

std::string veggSignedText(const std::string& appId, const std::string& iccid, const std::string& messageId) {
  return veggBody(appId, iccid, messageId).dump(-1, ' ', false, http::Json::error_handler_t::replace);
}

}  // namespace cloud_api::vendor
