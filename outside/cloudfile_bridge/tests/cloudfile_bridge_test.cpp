#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <optional>

#include "cloudfile_bridge/cloudfile_bridge_plugin_c_api.h"
#include "cloudsim_fixture.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "loopback_http_server.h"

namespace {

using engine::EncodableMap;
using engine::EncodableValue;

struct UploadAnswer {
  std::optional<bool> stored;
  std::string errorCode;
  std::string errorMessage;
};

class CloudfileBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("CORVANE_CLOUDFILE_UPLOAD_URL");
    unsetenv("CORVANE_CLOUDFILE_CA_FILE");
    CloudfileBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("CloudfileBridgePluginCApi")->ref());
    filePath_ = dir_.filePath("report.log").toStdString();
    std::ofstream(filePath_, std::ios::binary) << fileContent_;
  }
  void TearDown() override {
    unsetenv("CORVANE_CLOUDFILE_UPLOAD_URL");
    unsetenv("CORVANE_CLOUDFILE_CA_FILE");
  }

  void pointAt(const LoopbackHttpServer& server) {
    setenv("CORVANE_CLOUDFILE_UPLOAD_URL", ("http://127.0.0.1:" + std::to_string(server.port()) + "/upload").c_str(),
           1);
  }

  UploadAnswer call(const std::string& method, EncodableMap arguments) {
    UploadAnswer answer;
    bool done = false;
    engine::MethodChannel(engine_.app_messenger(), "app_cloud_file")
        .InvokeMethod(method, std::make_unique<EncodableValue>(std::move(arguments)),
                      std::make_unique<engine::MethodResultFunctions>(
                          [&](const EncodableValue& value) {
                            if (const bool* b = value.GetIf<bool>()) answer.stored = *b;
                            done = true;
                          },
                          [&](const std::string& code, const std::string& message, const EncodableValue&) {
                            answer.errorCode = code;
                            answer.errorMessage = message;
                            done = true;
                          },
                          [&] {
                            answer.errorCode = "not_implemented";
                            done = true;
                          }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return answer;
  }

  EncodableMap uploadFileArguments(const std::string& path) const {
    return {{EncodableValue("filePath"), EncodableValue(path)},
            {EncodableValue("key"), EncodableValue("logs/42/report.log")},
            {EncodableValue("upToken"), EncodableValue("token-abc")}};
  }

  engine::Engine engine_;
  QTemporaryDir dir_;
  std::string filePath_;
  const std::string fileContent_ = std::string("line one\nline two\n") + std::string(1, '\0') + "binary tail";
};

TEST_F(CloudfileBridgeTest, UploadFilePostsTheFileWithKeyAndToken) {
  LoopbackHttpServer server;
  pointAt(server);
  const UploadAnswer answer = call("uploadFile", uploadFileArguments(filePath_));
  ASSERT_EQ(answer.stored, true) << answer.errorCode << " " << answer.errorMessage;
  ASSERT_EQ(server.requests().size(), 1u);
  const ReceivedRequest& request = server.requests()[0];
  EXPECT_TRUE(request.head.startsWith("POST /upload HTTP/1.1")) << request.head.toStdString();
  EXPECT_TRUE(request.head.toLower().contains("content-type: multipart/form-data"));
  EXPECT_TRUE(request.body.contains(QByteArray::fromStdString(fileContent_)));
  EXPECT_TRUE(request.body.contains("name=\"key\"\r\n\r\nlogs/42/report.log"));
  EXPECT_TRUE(request.body.contains("name=\"upToken\"\r\n\r\ntoken-abc"));
  EXPECT_TRUE(request.body.contains("filename=\"report.log\""));
}

TEST_F(CloudfileBridgeTest, UploadSendsTheUserIdAndAServerRefusalAnswersFalse) {
  LoopbackHttpServer server;
  server.setStatus(403);
  pointAt(server);
  const UploadAnswer answer = call("upload", {{EncodableValue("filePath"), EncodableValue(filePath_)},
                                        {EncodableValue("userid"), EncodableValue("42")},
                                        {EncodableValue("upToken"), EncodableValue("t")}});
  EXPECT_EQ(answer.stored, false);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(server.requests()[0].body.contains("name=\"userid\"\r\n\r\n42"));
}

TEST_F(CloudfileBridgeTest, FailuresAreReportedAsErrors) {
  // Without an address nothing is sent anywhere.
  UploadAnswer answer = call("uploadFile", uploadFileArguments(filePath_));
  EXPECT_EQ(answer.errorCode, "not_configured");
  EXPECT_NE(answer.errorMessage.find("CORVANE_CLOUDFILE_UPLOAD_URL"), std::string::npos);

  setenv("CORVANE_CLOUDFILE_UPLOAD_URL", "file:///etc/passwd", 1);
  EXPECT_EQ(call("uploadFile", uploadFileArguments(filePath_)).errorCode, "not_configured");

  LoopbackHttpServer server;
  pointAt(server);
  EXPECT_EQ(call("uploadFile", uploadFileArguments(dir_.filePath("missing.log").toStdString())).errorCode,
            "file_unreadable");
  EXPECT_EQ(call("uploadFile", uploadFileArguments(dir_.path().toStdString())).errorCode, "file_unreadable");
  EXPECT_EQ(call("uploadFile", {{EncodableValue("filePath"), EncodableValue(filePath_)}}).errorCode,
            "invalid_arguments");
  EXPECT_EQ(call("uploadFile", EncodableMap{}).errorCode, "invalid_arguments");
  EXPECT_EQ(call("delete", uploadFileArguments(filePath_)).errorCode, "not_implemented");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CloudfileBridgeTest, UnreachableServerAnswersFalse) {
  quint16 port = 0;
  {
    LoopbackHttpServer closed;
    port = closed.port();
  }
  setenv("CORVANE_CLOUDFILE_UPLOAD_URL", ("http://127.0.0.1:" + std::to_string(port) + "/upload").c_str(), 1);
  EXPECT_EQ(call("uploadFile", uploadFileArguments(filePath_)).stored, false);
}

// An https store signed by a private CA (cloudsim's test CA).
class CloudfileBridgeHttpsTest : public CloudfileBridgeTest {
 protected:
  void SetUp() override {
    CloudfileBridgeTest::SetUp();
    ASSERT_TRUE(cloud_.started()) << cloud_.error();
    setenv("CORVANE_CLOUDFILE_UPLOAD_URL", (cloud_.baseUrl() + "/objects/upload").c_str(), 1);
  }
  EncodableMap preset() const {
    return {{EncodableValue("filePath"), EncodableValue(filePath_)},
            {EncodableValue("key"), EncodableValue("Preset_DEV1_2.jpg")},
            {EncodableValue("upToken"), EncodableValue("preset-upload-DEV1-2")}};
  }
  testsupport::CloudsimFixture cloud_;
};

TEST_F(CloudfileBridgeHttpsTest, WithoutItsCaTheStoreIsRefusedAndNothingArrives) {
  EXPECT_EQ(call("uploadFile", preset()).stored, false);
  EXPECT_TRUE(cloud_.requestsTo("/objects/upload").empty());
}

// A CA file without a certificate sends nothing; the right one lets the file arrive.
TEST_F(CloudfileBridgeHttpsTest, TheCaFileNamesTheCaTrustedBesideTheSystems) {
  const std::string notPem = dir_.filePath("not-a-ca.pem").toStdString();
  std::ofstream(notPem) << "not a certificate\n";
  setenv("CORVANE_CLOUDFILE_CA_FILE", notPem.c_str(), 1);
  EXPECT_EQ(call("uploadFile", preset()).errorCode, "not_configured");
  setenv("CORVANE_CLOUDFILE_CA_FILE", dir_.filePath("missing.pem").toUtf8().constData(), 1);
  EXPECT_EQ(call("uploadFile", preset()).errorCode, "not_configured");

  setenv("CORVANE_CLOUDFILE_CA_FILE", cloud_.caPath().c_str(), 1);
  const UploadAnswer answer = call("uploadFile", preset());
  EXPECT_EQ(answer.stored, true) << answer.errorCode << " " << answer.errorMessage;
  ASSERT_TRUE(cloud_.waitForRequests("/objects/upload", 1));
  EXPECT_EQ(cloud_.requestsTo("/objects/upload").size(), 1u);
}

}  // namespace
