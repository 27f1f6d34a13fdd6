/*
 * Compares what AppLogInterceptor prints for requests, answers and errors with the exact lines
 * expected, without any network. A test builds an interceptor with printer(), hands it filled-in
 * objects and then reads lines_, where the output of every interceptor of that test collects in
 * order.
 */
#include "cloud_api/app_web_client/app_log_interceptor.h"

#include <gtest/gtest.h>

namespace cloud_api {
namespace {

using http::Json;

class AppLogInterceptorTest : public ::testing::Test {
 protected:
  AppLogInterceptor printer(AppLogInterceptor::Switches switches) {
    // The callback holds the fixture's address, so an interceptor must not be used after its test
    // ends.
    return AppLogInterceptor(switches, [this](const std::string& line) { lines_.push_back(line); });
  }
  // The values are positional and follow the order of the fields in Switches.
  static AppLogInterceptor::Switches all() { return {true, true, true, true, true, true}; }

  std::vector<std::string> lines_;
};

TEST_F(AppLogInterceptorTest, WithEverySwitchOffPrintsOneEmptyLinePerRequestAndAnswerAndNothingForErrors) {
  AppLogInterceptor quiet = printer({});
  http::RequestOptions request;
  http::HttpResponse response;
  http::HttpError error;
  quiet.onRequest(request);
  quiet.onResponse(response);
  quiet.onError(error);
  // One empty line comes from the request and one from the answer; the error adds none.
  EXPECT_EQ(lines_, (std::vector<std::string>{"", ""}));
  lines_.clear();
  // Even with the switches on, an error left at its defaults prints nothing.
  printer(all()).onError(error);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(AppLogInterceptorTest, PrintsRequestDetailsHeadersAndBodyLineByLine) {
  http::RequestOptions request;
  request.method = "POST";
  request.baseUrl = "https://api.example.test";
  request.path = "/feedback";
  request.query = {{"lang", "en"}};
  // Only this limit is set, so the output shows both forms: a number of milliseconds, and "null"
  // for the two left out.
  request.connectTimeout = std::chrono::milliseconds(30000);
  request.headers = {{"client_type", 3}};
  // Each line of the body reaches the callback as a separate entry, so three lines of text give
  // three entries.
  request.data = "first line\nsecond line\nthird line";
  printer(all()).onRequest(request);
  const std::vector<std::string> expected = {"*** Request ***",
                                             "uri: https://api.example.test/feedback?lang=en",
                                             "method: POST",
                                             "responseType: json",
                                             "followRedirects: true",
                                             "connectTimeout: 30000",
                                             "sendTimeout: null",
                                             "receiveTimeout: null",
                                             "receiveDataWhenStatusError: true",
                                             "extra: {}",
                                             "headers:",
                                             " client_type: 3",
                                             "data:",
                                             "first line",
                                             "second line",
                                             "third line",
                                             ""};
  EXPECT_EQ(lines_, expected);
}

TEST_F(AppLogInterceptorTest, AnswerHeadersWithTwoValuesShareOneLine) {
  http::HttpResponse response;
  response.statusCode = 200;
  response.realUri = "https://api.example.test/final";
  response.isRedirect = true;
  // Both values go into one entry, joined by a line break and a tab. The callback is called once
  // for the header, although the text spans two lines.
  response.headers = {{"set-cookie", {"a=1", "b=2"}}};
  response.data = Json::parse(R"({"ok":true})");
  printer(all()).onResponse(response);
  const std::vector<std::string> expected = {"*** Response ***",
                                             "uri: https://api.example.test/final",
                                             "statusCode: 200",
                                             "redirect: https://api.example.test/final",
                                             "headers:",
                                             " set-cookie: a=1\r\n\tb=2",
                                             "Response Text:",
                                             R"({"ok":true})",
                                             ""};
  EXPECT_EQ(lines_, expected);
}

// Places credentials in the query, the headers and the body of a request, and in the headers and
// body of its answer. None may appear anywhere in the output, while the user's id has to stay
// readable.
TEST_F(AppLogInterceptorTest, ALoginRequestShowsTheUserAndMasksEveryCredential) {
  http::RequestOptions request;
  request.method = "POST";
  request.baseUrl = "https://account.example.test";
  request.path = "/login/common";
  request.query = {{"access_token", "qt-1"}};
  request.headers = {{"token", "hdr-token"}, {"AccessKey", "AK123"}, {"Authorization", "Bearer b"}, {"encryp", "e"}};
  request.data = {{"uid", "u-42"},
                  {"password", "Secret-9"},
                  {"accessKey", "AK123"},
                  {"signatrue", "sig-77"},
                  {"licenseKey", "lk-area-55"}};
  printer(all()).onRequest(request);
  http::HttpResponse response;
  response.statusCode = 200;
  response.headers = {{"appyy-token", {"resp-token"}}};
  response.data = {{"token", "new-token"}, {"AccessToken", "at-9"}, {"userid", 42}, {"licenseKey", "lk-area-56"}};
  // The answer carries its request along, so printing the answer must not reveal the request's
  // credentials either.
  response.request = std::make_shared<http::RequestOptions>(request);
  printer(all()).onResponse(response);

  std::string printed;
  // Joined into one text so that a single search covers both blocks; the line breaks keep
  // neighbouring lines from forming a false match.
  for (const auto& line : lines_) printed += line + "\n";
  // Request and answer use different licence values, ending in 55 and 56, so a failure tells which
  // side leaked. "Bearer" is searched for because the scheme word has to disappear along with the
  // token.
  for (const char* secret : {"qt-1", "hdr-token", "AK123", "Bearer", "Secret-9", "sig-77", "resp-token", "new-token",
                             "at-9", "\"e\"", "lk-area-55", "lk-area-56"})
    EXPECT_EQ(printed.find(secret), std::string::npos) << secret;
  // These two guard against masking too much: a text id in the request and a numeric one in the
  // answer are printed unchanged.
  EXPECT_NE(printed.find(R"("uid":"u-42")"), std::string::npos);
  EXPECT_NE(printed.find(R"("userid":42)"), std::string::npos);
}

}  // namespace
}  // namespace cloud_api
