#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "device_key/device_key_plugin_c_api.h"
#include "device_key_cipher.h"
#include "channel_call.h"
#include "engine/engine.h"

namespace {

using engine::EncodableList;
using engine::EncodableValue;

using Answer = testsupport::ChannelAnswer;

// The secret the tests configure; there is no built-in one.
constexpr const char* kTestSecret = "corvane-test-device-key-secret";

class DeviceKeyPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("CORVANE_DEVICE_KEY_SECRET", kTestSecret, 1);
    DeviceKeyPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeviceKeyPluginCApi")->ref());
  }
  void TearDown() override { unsetenv("CORVANE_DEVICE_KEY_SECRET"); }

  Answer call(const std::string& method, EncodableValue arguments) {
    Answer answer = testsupport::CallChannel(engine_.app_messenger(), "app_devices/command", method,
                                             std::make_unique<EncodableValue>(std::move(arguments)));
    EXPECT_TRUE(answer.answered) << method;
    return answer;
  }

  // The text answer of a method with two texts; none for a null answer.
  std::optional<std::string> text(const std::string& method, const std::string& a, const std::string& b) {
    const Answer answer = call(method, EncodableList{EncodableValue(a), EncodableValue(b)});
    EXPECT_TRUE(answer.success) << method << " failed: " << answer.errorCode;
    if (!answer.success || answer.success->IsNull()) return std::nullopt;
    EXPECT_TRUE(answer.success->Is<std::string>());
    return std::get<std::string>(*answer.success);
  }

  engine::Engine engine_;
};

TEST_F(DeviceKeyPluginTest, DecryptInvertsEncryptForTheSameKeyTextOnly) {
  const auto sealed = text("encrypt", "10086", "Pa55word");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->find("Pa55word"), std::string::npos);
  EXPECT_NE(text("encrypt", "10086", "Pa55word"), sealed);  // fresh nonce every time
  EXPECT_EQ(text("decrypt", "10086", *sealed), "Pa55word");
  EXPECT_EQ(text("decrypt", "10087", *sealed), std::nullopt);

  std::string tampered = *sealed;
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
  for (const std::string& bad : {tampered, std::string("v1.not base64!"), std::string("plain"), std::string()}) {
    EXPECT_EQ(text("decrypt", "10086", bad), std::nullopt) << bad;
  }
  EXPECT_EQ(text("decrypt", "1", *text("encrypt", "1", "")), "");
}

TEST_F(DeviceKeyPluginTest, TheSecretComesFromTheSetting) {
  const auto underFirst = text("encrypt", "7", "abc123");
  const std::string keyUnderFirst = *text("deviceKey", "7", "account-pass");
  setenv("CORVANE_DEVICE_KEY_SECRET", "another-deployment", 1);
  EXPECT_EQ(text("decrypt", "7", *underFirst), std::nullopt);
  EXPECT_NE(text("deviceKey", "7", "account-pass"), keyUnderFirst);
  EXPECT_EQ(text("decrypt", "7", *text("encrypt", "7", "abc123")), "abc123");
}

// Without the setting nothing is enciphered under a secret everybody knows: the
// operations that need it answer "not_configured"; the older scheme, keyed by the
// device key alone, still answers.
TEST_F(DeviceKeyPluginTest, WithoutTheSettingTheSecretOperationsAreNotConfigured) {
  const std::string key = *text("deviceKey", "10086", "account-pass");
  const auto old = device_key::encryptOld(key, "Old9pass");
  ASSERT_TRUE(old);
  for (const bool empty : {false, true}) {
    if (empty) setenv("CORVANE_DEVICE_KEY_SECRET", "", 1);
    else unsetenv("CORVANE_DEVICE_KEY_SECRET");
    for (const char* method : {"encrypt", "decrypt", "deviceKey"}) {
      const Answer answer = call(method, EncodableList{EncodableValue("10086"), EncodableValue("Pa55word")});
      EXPECT_FALSE(answer.success) << method;
      EXPECT_EQ(answer.errorCode, "not_configured") << method;
      EXPECT_NE(answer.errorMessage.find("CORVANE_DEVICE_KEY_SECRET"), std::string::npos) << answer.errorMessage;
    }
    EXPECT_EQ(text("decrypt_old", key, *old), "Old9pass");
  }
}

TEST_F(DeviceKeyPluginTest, OlderSchemeIsKeyedByTheDeviceKey) {
  const std::string key = *text("deviceKey", "10086", "account-pass");
  EXPECT_EQ(key.size(), 64u);
  EXPECT_EQ(text("deviceKey", "10086", "account-pass"), key);
  EXPECT_NE(text("deviceKey", "10086", ""), key);

  const auto old = device_key::encryptOld(key, "Old9pass");
  ASSERT_TRUE(old);
  EXPECT_EQ(text("decrypt_old", key, *old), "Old9pass");
  EXPECT_EQ(text("decrypt_old", *text("deviceKey", "10086", "other"), *old), std::nullopt);
  EXPECT_EQ(text("decrypt", "10086", *old), std::nullopt);  // the schemes do not mix
}

// Fixed vectors under the test secret: what the cloud simulator must reproduce
// (docs/device_session.md).
TEST(DeviceKeyCipher, KnownAnswers) {
  const std::string key = "a963a3914eaedc0ae96006719c3206ee1a0d07d4c822fdcadc8d96341dc430ec";
  EXPECT_EQ(device_key::deviceKey(kTestSecret, "10086", "account-pass"), key);
  EXPECT_EQ(device_key::decrypt(kTestSecret, "10086", "v1.bNwk3C963Ask+T3XfOQpiUd4q8/ucHfkOQK9roTsUDz+5dF8"),
            "Pa55word");
  EXPECT_EQ(device_key::decryptOld(key, "v0.V5OBkyplUrJkJRnPx6DHyqfhNQjko/P4//lG7F8F18NUrs4G"), "Old9pass");
}

TEST_F(DeviceKeyPluginTest, MalformedCallsAreRefused) {
  EXPECT_EQ(call("encrypt", EncodableList{EncodableValue("1")}).errorCode, "bad_arguments");
  EXPECT_EQ(call("decrypt", EncodableList{EncodableValue(int32_t{1}), EncodableValue("x")}).errorCode, "bad_arguments");
  EXPECT_EQ(call("encrypt", EncodableValue()).errorCode, "bad_arguments");
  EXPECT_TRUE(call("encrypt3des", EncodableList{EncodableValue("1"), EncodableValue("2")}).notImplemented);
}

}  // namespace
