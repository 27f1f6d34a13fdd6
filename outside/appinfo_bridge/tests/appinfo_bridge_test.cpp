/*
 * Runs the plugin inside a real engine: the fixture registers it through its C entry, and calls go
 * out from the app side of the channel and are awaited in the event loop. The settings come from
 * environment variables, which belong to the whole process, so the fixture clears them around each
 * test. A test sets a variable and then asks again, without registering the plugin anew.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <optional>

#include "appinfo_bridge/appinfo_bridge_plugin_c_api.h"
#include "engine/engine.h"
#include "engine/method_channel.h"

namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// Neither member set means that the call ended in an error or was not answered in time.
struct AppInfoAnswer {
  std::optional<EncodableValue> success;
  bool notImplemented = false;
};

class AppinfoBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values inherited from the calling shell would otherwise override the built-in ones that the
    // tests expect.
    unsetenv("CORVANE_PRODUCT_NAME");
    unsetenv("CORVANE_APPINFO_CONFIG");
    AppinfoBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("AppinfoBridgePluginCApi")->ref());
  }
  void TearDown() override {
    unsetenv("CORVANE_PRODUCT_NAME");
    unsetenv("CORVANE_APPINFO_CONFIG");
  }

  // Calls `method` on "app_info" from the app side and waits for the answer.
  AppInfoAnswer call(const std::string& method) {
    AppInfoAnswer answer;
    bool done = false;
    engine::MethodChannel(engine_.app_messenger(), "app_info")
        .InvokeMethod(method, nullptr,
                      std::make_unique<engine::MethodResultFunctions>(
                          [&](const EncodableValue& value) {
                            answer.success = value;
                            done = true;
                          },
                          [&](const std::string&, const std::string&, const EncodableValue&) { done = true; },
                          [&] {
                            answer.notImplemented = true;
                            done = true;
                          }));
    // The answer comes through the event loop, so the loop has to run here; blocking the thread
    // would keep it from arriving.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    return answer;
  }

  // Asks for the information and unpacks it into plain strings. A reply that is no map fails the
  // test and gives an empty result; a value that is no text fails it and is recorded as "".
  std::map<std::string, std::string> info() {
    std::map<std::string, std::string> texts;
    const AppInfoAnswer answer = call("get_app_info");
    const auto* map = answer.success ? answer.success->GetIf<EncodableMap>() : nullptr;
    EXPECT_TRUE(map);
    if (!map) return texts;
    for (const auto& [key, value] : *map) {
      EXPECT_TRUE(value.Is<std::string>()) << std::get<std::string>(key);
      texts[std::get<std::string>(key)] = value.Is<std::string>() ? std::get<std::string>(value) : "";
    }
    return texts;
  }

  std::string writeConfig(const std::string& text) {
    const std::string path = dir_.filePath("appinfo.json").toStdString();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Each call overwrites the same file.
    std::ofstream(path) << text;
    return path;
  }

  engine::Engine engine_;
  QTemporaryDir dir_;
};

TEST_F(AppinfoBridgeTest, AnswersEveryKeyAsTextWithTheBuildsValues) {
  const auto texts = info();
  for (const char* key : {"appName", "packageName", "version", "buildNumber", "pushMask", "captchaID", "oemID",
                          "isHuawei", "vlog", "isGoogle", "isDebug", "oemName"}) {
    EXPECT_EQ(texts.count(key), 1u) << key;
  }
  // Together with the loop above this pins the exact key set: none of the 12 is missing and there
  // is no other.
  EXPECT_EQ(texts.size(), 12u);
  EXPECT_EQ(texts.at("appName"), CORVANE_PRODUCT_NAME);
  EXPECT_EQ(texts.at("version"), CORVANE_APP_VERSION);
  EXPECT_EQ(texts.at("vlog"), "0");
}

TEST_F(AppinfoBridgeTest, ConfigFileAndProductNameOverride) {
  // Mixes three good entries with a number and an unknown key, to show that the bad ones do not
  // stop the good ones.
  setenv(
      "CORVANE_APPINFO_CONFIG",
      writeConfig(R"({"pushMask": "QARDELMOS", "vlog": "1", "appName": "FromFile", "oemID": 7, "bogus": "x"})").c_str(),
      1);
  auto texts = info();
  EXPECT_EQ(texts.at("pushMask"), "QARDELMOS");
  EXPECT_EQ(texts.at("vlog"), "1");
  EXPECT_EQ(texts.at("appName"), "FromFile");
  EXPECT_EQ(texts.at("oemID"), "PRENTOL");  // not a text: ignored
  EXPECT_EQ(texts.count("bogus"), 0u);

  // The config file is still in force and says "FromFile", so this checks that the environment
  // ranks above it.
  setenv("CORVANE_PRODUCT_NAME", "Zelmora", 1);
  EXPECT_EQ(info().at("appName"), "Zelmora");
}

TEST_F(AppinfoBridgeTest, UnreadableConfigKeepsTheBuiltInValues) {
  // Covers a file that opens but does not parse; the second half covers one that cannot be opened.
  // Both must leave the built-in values in place.
  setenv("CORVANE_APPINFO_CONFIG", writeConfig("{not json").c_str(), 1);
  EXPECT_EQ(info().at("pushMask"), "CORVANE");
  setenv("CORVANE_APPINFO_CONFIG", dir_.filePath("missing.json").toStdString().c_str(), 1);
  EXPECT_EQ(info().at("appName"), CORVANE_PRODUCT_NAME);
}

TEST_F(AppinfoBridgeTest, OtherMethodsAreNotImplemented) { EXPECT_TRUE(call("get_version").notImplemented); }

}  // namespace
