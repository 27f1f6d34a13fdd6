#include <gtest/gtest.h>

#include <QProcess>
#include <optional>
#include <string>

#include "channel_call.h"
#include "engine/engine.h"
#include "tdes_cipher/tdes_cipher_plugin_c_api.h"

namespace {

using engine::EncodableMap;
using engine::EncodableValue;

using Answer = testsupport::ChannelAnswer;

// What the OpenSSL command line makes of the same text and key.
std::string opensslCipherText(const std::string& source, const std::string& key) {
  QString hexKey = QString::fromLatin1(QByteArray::fromStdString(key).toHex());
  QProcess openssl;
  openssl.start("openssl", {"enc", "-des-ede3", "-nosalt", "-base64", "-A", "-K", hexKey});
  openssl.write(QByteArray::fromStdString(source));
  openssl.closeWriteChannel();
  EXPECT_TRUE(openssl.waitForFinished(10000));
  EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
  return openssl.readAllStandardOutput().trimmed().toStdString();
}

class TdesCipherPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TdesCipherPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("TdesCipherPluginCApi")->ref());
  }

  Answer call(const std::string& method, std::unique_ptr<EncodableValue> arguments) {
    Answer answer = testsupport::CallChannel(engine_.app_messenger(), "encry_3des", method, std::move(arguments));
    EXPECT_TRUE(answer.answered) << method;
    return answer;
  }

  static std::unique_ptr<EncodableValue> args(const std::string& source, const std::string& key) {
    EncodableMap map;
    map[EncodableValue("source")] = EncodableValue(source);
    map[EncodableValue("key")] = EncodableValue(key);
    return std::make_unique<EncodableValue>(map);
  }

  engine::Engine engine_;
};

TEST_F(TdesCipherPluginTest, CipherTextMatchesOpensslForTextsOfEveryPaddingLength) {
  const std::string key = "K3yOfTwentyFourCharsX7Qa";
  for (const std::string& source :
       {std::string(""), std::string("1234567"), std::string("12345678"),
        std::string(
            R"({"appid":"abc","data":{"iccid":"89860000000000000001"},"messageId":"1709622489000","version":"V01"})"),
        std::string("\xe4\xb8\xad\xe6\x96\x87 text")}) {
    const Answer answer = call("encrypt_3des_func", args(source, key));
    ASSERT_TRUE(answer.success) << source;
    ASSERT_TRUE(answer.success->Is<std::string>());
    EXPECT_EQ(std::get<std::string>(*answer.success), opensslCipherText(source, key)) << source;
  }
}

TEST_F(TdesCipherPluginTest, RefusesBadKeysAndArgumentsAndUnknownMethods) {
  EXPECT_EQ(call("encrypt_3des_func", args("text", "short")).errorCode, "invalid_key");
  EXPECT_EQ(call("encrypt_3des_func", args("text", std::string(25, 'k'))).errorCode, "invalid_key");
  EncodableMap noKey;
  noKey[EncodableValue("source")] = EncodableValue("text");
  EXPECT_EQ(call("encrypt_3des_func", std::make_unique<EncodableValue>(noKey)).errorCode, "invalid_arguments");
  EXPECT_EQ(call("encrypt_3des_func", nullptr).errorCode, "invalid_arguments");
  EXPECT_TRUE(call("decrypt_3des_func", args("text", std::string(24, 'k'))).notImplemented);
}

}  // namespace
