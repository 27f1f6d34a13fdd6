// SIM-card endpoints of the main API client: the maker's 4G payment and
// card-registration hosts, and the card-information services of the vendors LWLX
// (plain HTTP, signed body), BWLX (signed headers) and VEGG (signed query over the
// 3DES cipher text).
#include <QCoroTask>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/endpoint_rows.h"
#include "cloud_api/app_web_api/vendor_signatures.h"
#include "cloud_api/http/http_client.h"
#include "core/clock.h"

namespace cloud_api {

namespace {

using endpoint_rows::post;
using http::Json;

Json cardQueryBody(int64_t userId, const std::string& authKey, const std::string& cardId) {
  return {{"authkey", authKey}, {"userid", userId}, {"iccId", cardId}};
}

}  // namespace

QCoro::Task<HttpAnswer> AppWebApi::requestQuery4GCard(int64_t userId, std::string authKey, std::string cardId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  auto client = _getClientWithBaseUrl(env_.settings.payment4gServiceUrl);
  options = post(std::move(options), "/card/show", cardQueryBody(userId, authKey, cardId));
  auto pending14 = send(client, std::move(options));
  co_return co_await std::move(pending14);
}

QCoro::Task<HttpAnswer> AppWebApi::requestQuery4GCardOther(int64_t userId, std::string authKey, std::string cardId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  auto client = _getClientWithBaseUrl(env_.settings.payment4gServiceUrl);
  options = post(std::move(options), "/card/other", cardQueryBody(userId, authKey, cardId));
  auto pending16 = send(client, std::move(options));
  co_return co_await std::move(pending16);
}

QCoro::Task<HttpAnswer> AppWebApi::requestAdd4GCard(int64_t userId, std::string authKey, std::string cardNumber,
                                                    std::string cardOperator) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  auto client = _getClientWithBaseUrl(env_.settings.cardRegistrationServiceUrl);
  const Json body = {{"authkey", authKey}, {"userid", userId}, {"cNo", cardNumber}, {"operator", cardOperator}};
  options = post(std::move(options), "/G4/v1/card/add", body);
  auto pending18 = send(client, std::move(options));
  HttpAnswer added = co_await std::move(pending18);
  if (added.statusCode != 200) co_return added;
  auto pending19 = requestQuery4GCard(userId, std::move(authKey), std::move(cardNumber));
  co_return co_await std::move(pending19);
}

QCoro::Task<HttpAnswer> AppWebApi::requestQueryLWLX4GCard(std::string cardId) {
  auto self = shared_from_this();
  // No header of the system goes to the vendor.
  http::RequestOptions options;
  options = post(std::move(options), env_.settings.lwlxServiceUrl + "/smartiot/api/v1/getCardInfoFast.json",
                 vendor::lwlxBody(env_.settings, cardId));
  auto client = std::make_shared<http::HttpClient>();
  auto pending20 = send(client, std::move(options), false);
  co_return co_await std::move(pending20);
}

QCoro::Task<HttpAnswer> AppWebApi::requestQueryBWLX4GCard(std::string cardId) {
  auto self = shared_from_this();
  http::RequestOptions options = co_await _requestOptions();
  options.headers = vendor::bwlxHeaders(env_.settings, std::move(options.headers));
  const Json body = {{"seqId", "123456789"}, {"cardId", cardId}, {"cardType", "0"}};
  options = post(std::move(options), env_.settings.bwlxServiceUrl + "/open-api/query/toc/cardInfo", body);
  auto client = std::make_shared<http::HttpClient>();
  auto pending22 = send(client, std::move(options), false);
  co_return co_await std::move(pending22);
}

QCoro::Task<platform::Outcome<std::optional<HttpAnswer>>> AppWebApi::requestQueryVEGG4GCard(std::string cardId) {
  using Reply = platform::Outcome<std::optional<HttpAnswer>>;
  auto self = shared_from_this();
  const std::string messageId = std::to_string(core::Clock::instance().nowMsSinceEpoch());
  const std::string signedText = vendor::veggSignedText(env_.settings.veggAppId, cardId, messageId);
  auto pending23 = _getTripleEDS(signedText);
  const auto sign = co_await std::move(pending23);
  if (!sign.ok()) co_return Reply::failure(sign.errorCode, sign.errorMessage);
  http::RequestOptions options;
  options = post(std::move(options),
                 env_.settings.veggServiceUrl + "/iot-open/v1/api/open/flowPackage/getFlowPackage",
                 vendor::veggBody(env_.settings.veggAppId, cardId, messageId));
  options.query = Json{{"sign", *sign.value}};
  http::HttpClient client;
  auto pending24 = client.send(std::move(options));
  http::HttpResult result = co_await std::move(pending24);
  if (!result.ok()) co_return Reply::success(std::nullopt);
  co_return Reply::success(std::optional<HttpAnswer>(std::move(result.response())));
}

}  // namespace cloud_api
