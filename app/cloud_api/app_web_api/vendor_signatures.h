// Signatures of the SIM-card vendors' card-information services (LWLX in the body,
// BWLX in headers, VEGG as a query parameter over the 3DES cipher text).
#pragma once

#include <string>

#include "cloud_api/http/http_types.h"

namespace cloud_api {

struct CloudSettings;

namespace vendor {

// Upper-case MD5 of secret + "appId" + appId + "nonceStr" + nonceStr + "target" +
// target + "timestamp" + timestamp + secret.
std::string lwlxSignature(const std::string& appSecret, const std::string& appId, const std::string& nonceStr,
                          const std::string& target, const std::string& timestamp);
// {"appId", "timestamp", "signature", "nonceStr", "target", "signType": 2} with a fresh
// lower-cased random nonce and the dashed local time.
http::Json lwlxBody(const CloudSettings& settings, const std::string& target);

// Lower-case MD5 of appId + secret + timeStamp.
std::string bwlxSign(const std::string& appId, const std::string& secret, const std::string& timeStamp);
// `commonHeaders` without "uid" and "token", plus "appid", "timeStamp" (compact local
// time) and "sign".
http::Json bwlxHeaders(const CloudSettings& settings, http::Json commonHeaders);

// {"appid", "data": {"iccid"}, "messageId", "version": "V01"}, every value a text.
http::Json veggBody(const std::string& appId, const std::string& iccid, const std::string& messageId);
// The text the VEGG signature is made from: that object written compactly.
std::string veggSignedText(const std::string& appId, const std::string& iccid, const std::string& messageId);

}  // namespace vendor
}  // namespace cloud_api
