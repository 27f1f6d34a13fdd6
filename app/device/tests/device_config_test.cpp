#include "device/device_config.h"

#include <QCoroTask>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "device_key/device_key_plugin_c_api.h"
#include "engine/engine.h"

namespace device {
namespace {

TEST(DeviceConfigTest, RoundTripThroughTheDeviceKeyPlugin) {
  setenv("CORVANE_DEVICE_KEY_SECRET", "corvane-test-device-key-secret", 1);  // the plugin has no built-in secret
  engine::Engine engine;
  DeviceKeyPluginCApiRegisterWithRegistrar(engine.GetRegistrarForPlugin("DeviceKeyPluginCApi")->ref());
  const DeviceConfig config(engine.app_messenger());

  const auto sealed = QCoro::waitFor(config.encrypt("10086", "Pa55word"));
  ASSERT_TRUE(sealed.ok());
  ASSERT_TRUE(sealed.value->has_value());
  EXPECT_EQ(*QCoro::waitFor(config.decrypt("10086", **sealed.value)).value, "Pa55word");
  EXPECT_EQ(*QCoro::waitFor(config.decrypt("10087", **sealed.value)).value, std::nullopt);

  const auto key = QCoro::waitFor(config.getDeviceKey("10086", ""));
  ASSERT_TRUE(key.ok() && key.value->has_value());
  EXPECT_EQ(*QCoro::waitFor(config.decrypt_old(**key.value, "not ours")).value, std::nullopt);

  unsetenv("CORVANE_DEVICE_KEY_SECRET");
  const auto unconfigured = QCoro::waitFor(config.encrypt("10086", "Pa55word"));
  EXPECT_FALSE(unconfigured.ok());
  EXPECT_EQ(unconfigured.errorCode, "not_configured");
}

TEST(DeviceConfigTest, AMissingPluginFailsTheOperation) {
  engine::Engine engine;
  const auto answer = QCoro::waitFor(DeviceConfig(engine.app_messenger()).encrypt("1", "pw"));
  EXPECT_FALSE(answer.ok());
  EXPECT_EQ(answer.errorCode, "not_implemented");
  EXPECT_FALSE(QCoro::waitFor(DeviceConfig(nullptr).decrypt("1", "x")).ok());
}

}  // namespace
}  // namespace device
