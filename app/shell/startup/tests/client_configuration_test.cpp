// The client's configuration file: every way a file can be unusable is named with the
// file and the field, and a good file puts each section in force.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "basedeps/durations.h"
#include "device/lan_search/device_search.h"
#include "device/p2p_device/client_identity_settings.h"
#include "shell/brand/app_global.h"
#include "shell/startup/client_configuration.h"
#include "shortened_durations.h"

namespace shell {
namespace {

// The settings a configuration changes are process-wide, so the fixture copies them before each
// test and puts them back afterwards. Tests can then compare against the saved copies to see which
// values were left alone.
class ClientConfigurationTest : public ::testing::Test {
 protected:
  // The variable is cleared as well, since it can name a configuration file too, and one set in
  // the developer's shell would reach the test that expects none.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    savedIdentity_ = device::ClientIdentitySettings::current();
    savedLan_ = device::LanSearchSettings::current();
    savedDeployment_ = AppGlobal::deploymentSettings();
    ::unsetenv("CORVANE_CLOUD_CONFIG");
  }
  // current() and deploymentSettings() return references, so assigning to them restores the live
  // settings. Both environment variables go too, because applying a configuration sets them for
  // the whole process.
  void TearDown() override {
    device::ClientIdentitySettings::current() = savedIdentity_;
    device::LanSearchSettings::current() = savedLan_;
    AppGlobal::deploymentSettings() = savedDeployment_;
    testsupport::ShortenedDurations::restoreRealDurations();
    ::unsetenv("CORVANE_CLOUD_CONFIG");
    ::unsetenv("CORVANE_DEVICE_KEY_SECRET");
  }

  // The stream is a temporary, closed at the end of its statement, so the text is on disk before
  // the path is returned.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path) << text;
    return path;
  }

  QTemporaryDir dir_;
  device::ClientIdentitySettings savedIdentity_;
  device::LanSearchSettings savedLan_;
  BrandDeploymentSettings savedDeployment_;
};

TEST_F(ClientConfigurationTest, UnusableFilesAreRefusedNamingTheFileAndTheField) {
  // One unusable file and a piece of the message it must produce.
  struct Case {
    const char* text;  // null: no such file
    const char* named;
  };
  // The cases go from the file as a whole to single fields. Misspelt names are refused instead of
  // ignored, and numbers in quotes are not converted. Port 70000 lies above 65535. For durations
  // 0, 1.5 and 86400001 fail, the last being one millisecond more than a day (24 x 3600 x 1000 =
  // 86400000). The article host is a bare host, while the wideview host needs its https scheme and
  // takes no path.
  const Case cases[] = {
      {nullptr, "cannot be read"},
      {"{\"defaultMainHost\": ", "not JSON"},
      {"[1, 2]", "not a JSON object"},
      {"{\"a\":[[[[[[[[[1]]]]]]]]]}", "nested deeper"},
      {"{\"devPort\": \"443\"}", "\"devPort\" is not an integer"},
      {"{\"mainHostPrefx\": \"api-\"}", "unknown cloud setting \"mainHostPrefx\""},
      {"{\"wakeup\": {\"wifiPort\": \"9000\"}}", "\"wifiPort\""},
      {"{\"push\": {\"brokerPort\": \"8883\"}}", "\"brokerPort\""},
      {"{\"p2p\": {\"initStrings\": {\"DEMO\": 1}}}", "\"initStrings\""},
      {"{\"p2p\": {\"probePort\": 70000}}", "\"probePort\""},
      {"{\"deviceKeySecret\": 7}", "\"deviceKeySecret\""},
      {"{\"lanSearch\": [1]}", "\"lanSearch\" is not an object"},
      {"{\"lanSearch\": {\"probeHost\": \"camsim.local\"}}", "\"probeHost\""},
      {"{\"lanSearch\": {\"probePort\": 0}}", "\"probePort\" needs a port"},
      {"{\"demoAccount\": {\"account\": \"demo@example.com\"}}", "\"password\""},
      {"{\"deployment\": [1]}", "\"deployment\" is not an object"},
      {"{\"deployment\": {\"articelHost\": \"a.example\"}}", "unknown field \"articelHost\""},
      {"{\"deployment\": {\"articleHost\": \"https://a.example\"}}", "\"articleHost\" needs"},
      {"{\"deployment\": {\"articleHost\": \"a.example/evil\"}}", "\"articleHost\" needs"},
      {"{\"deployment\": {\"documentationHost\": \"d.example:70000\"}}", "\"documentationHost\" needs"},
      {"{\"deployment\": {\"documentationHost\": 4443}}", "\"documentationHost\" needs"},
      {"{\"deployment\": {\"wideviewHost\": \"http://w.example\"}}", "\"wideviewHost\" needs"},
      {"{\"deployment\": {\"wideviewHost\": \"https://w.example/index\"}}", "\"wideviewHost\" needs"},
      {"{\"deployment\": {\"zelmoraPartnerUrl\": \"file:///etc/passwd\"}}", "\"zelmoraPartnerUrl\" needs"},
      {"{\"durations\": [1]}", "\"durations\" is not an object"},
      {"{\"durations\": {\"desktopNotificationPoll\": 5}}", "no duration named \"desktopNotificationPoll\""},
      {"{\"durations\": {\"desktopNotificationPollMs\": 0}}", "\"desktopNotificationPollMs\" needs a whole number"},
      {"{\"durations\": {\"desktopNotificationPollMs\": 1.5}}", "\"desktopNotificationPollMs\" needs a whole number"},
      {"{\"durations\": {\"desktopNotificationPollMs\": \"5\"}}", "\"desktopNotificationPollMs\" needs a whole number"},
      {"{\"durations\": {\"desktopNotificationPollMs\": 86400001}}", "\"desktopNotificationPollMs\" needs a whole number"},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string name = "case" + std::to_string(index++) + ".json";
    // A null text writes nothing, so the path leads to a file that does not exist.
    const std::string path = c.text ? write(name, c.text) : dir_.filePath("missing.json").toStdString();
    QStringList arguments{"--config", QString::fromStdString(path)};
    const ConfigurationOutcome outcome = readClientConfiguration(arguments);
    // Both parts are required of each message: the file's path, and then the field or the kind of
    // damage.
    EXPECT_NE(outcome.error.find("configuration file " + path + ": "), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find(c.named), std::string::npos) << outcome.error;
  }
  // The option stands last with no path behind it, so there is no file to name and the message is
  // about the option.
  QStringList bare{"--config"};
  EXPECT_NE(readClientConfiguration(bare).error.find("needs a configuration file"), std::string::npos);
}

TEST_F(ClientConfigurationTest, AGoodFilePutsEverySectionInForce) {
  const std::string path = write("client.json", R"({
    "defaultMainHost": "127.0.0.1:4443",
    "wakeup": {"wifiPort": 9001, "accessKey": "AK", "signingKey": "SK"},
    "push": {"brokerPort": 8884},
    "p2p": {"deviceAuthServiceUrl": "https://127.0.0.1:4443/devauth", "probeServers": [],
            "initStrings": {"DEMO": "127.0.0.1:40123"}},
    "deviceKeySecret": "demo-secret",
    "lanSearch": {"probeHost": "127.0.0.1", "probePort": 40555},
    "durations": {"desktopNotificationPollMs": 2000},
    "deployment": {"articleHost": "127.0.0.1:4443", "documentationHost": "docs.local",
                   "wideviewHost": "https://127.0.0.1:4443", "zelmoraPartnerUrl": "http://zelmora.local/home"},
    "demoAccount": {"account": "demo@example.com", "password": "Demo-pass-1"}})");
  // Uses the one-argument form with "="; the cases above pass the path as a separate argument.
  // Both are accepted.
  QStringList arguments{"--file-player", "--config=" + QString::fromStdString(path), "clip.mp4"};
  const ConfigurationOutcome outcome = readClientConfiguration(arguments);
  ASSERT_EQ(outcome.error, "");
  // Reading takes the option out of the caller's list and keeps the order of the rest: three
  // arguments go in, two remain. Later parsers therefore never meet the configuration path.
  EXPECT_EQ(arguments, (QStringList{"--file-player", "clip.mp4"}));
  std::string error;
  // Reading only checks and parses; the settings change here. A caller has to do both, in this
  // order, and look at the error of each.
  ASSERT_TRUE(applyClientConfiguration(outcome.configuration, &error)) << error;

  // The file's path and the device key secret are handed on through the environment.
  EXPECT_STREQ(std::getenv("CORVANE_CLOUD_CONFIG"), path.c_str());
  EXPECT_STREQ(std::getenv("CORVANE_DEVICE_KEY_SECRET"), "demo-secret");
  const auto& identity = device::ClientIdentitySettings::current();
  EXPECT_EQ(identity.deviceAuthServiceUrl, "https://127.0.0.1:4443/devauth");
  EXPECT_EQ(identity.initStrings.at("DEMO"), "127.0.0.1:40123");
  // A section is laid over the settings in force instead of replacing them, so fields it does not
  // name keep their earlier values.
  EXPECT_EQ(identity.clientIdGlobalUrl, savedIdentity_.clientIdGlobalUrl);  // not named: kept
  EXPECT_EQ(device::LanSearchSettings::current().probeHost, "127.0.0.1");
  EXPECT_EQ(device::LanSearchSettings::current().probePort, 40555);
  EXPECT_EQ(device::LanSearchSettings::current().bindPort, savedLan_.bindPort);
  const BrandDeploymentSettings& deployment = AppGlobal::deploymentSettings();
  EXPECT_EQ(deployment.articleHost, "127.0.0.1:4443");
  EXPECT_EQ(deployment.documentationHost, "docs.local");
  EXPECT_EQ(deployment.wideviewUrl(), "https://127.0.0.1:4443/wideviewMobile/index");
  EXPECT_EQ(deployment.zelmoraPartnerUrl, "http://zelmora.local/home");
  EXPECT_EQ(deployment.corvaneSupportUrl, savedDeployment_.corvaneSupportUrl);  // not named: kept
  EXPECT_EQ(basedeps::clientDuration("desktopNotificationPollMs"), std::chrono::milliseconds(2000));
  // Overriding one duration leaves the others at their real length, here a minute.
  EXPECT_EQ(basedeps::clientDuration("desktopNotificationRefreshMs"), std::chrono::seconds(60));  // not named: real
  // Asserted first, because the account is dereferenced in the next lines.
  ASSERT_TRUE(configuredDemoAccount());
  EXPECT_EQ(configuredDemoAccount()->account, "demo@example.com");
  EXPECT_EQ(configuredDemoAccount()->password, "Demo-pass-1");
}

TEST_F(ClientConfigurationTest, ACertificateFileThatHoldsNoCertificateStopsTheStart) {
  // The file exists and can be read, so just its content is at fault.
  const std::string ca = write("empty-ca.pem", "not a certificate\n");
  const std::string path = write("client.json", "{\"extraCaFile\": \"" + ca + "\"}");
  QStringList arguments{"--config", QString::fromStdString(path)};
  const ConfigurationOutcome outcome = readClientConfiguration(arguments);
  // Reading succeeds, since the certificate file is not examined until the configuration is
  // applied.
  ASSERT_EQ(outcome.error, "");
  std::string error;
  EXPECT_FALSE(applyClientConfiguration(outcome.configuration, &error));
  EXPECT_NE(error.find("\"extraCaFile\""), std::string::npos) << error;
  // The path looked for is that of the configuration file, not of the certificate file, so the
  // message tells where to correct the setting.
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(ClientConfigurationTest, WithoutOptionOrVariableThereIsNoFileAndNothingChanges) {
  QStringList arguments{"--file-player"};
  const ConfigurationOutcome outcome = readClientConfiguration(arguments);
  EXPECT_EQ(outcome.error, "");
  // An empty file name with an empty error means that no configuration was asked for, which is not
  // a failure.
  EXPECT_EQ(outcome.configuration.file, "");
  EXPECT_EQ(arguments, QStringList{"--file-player"});
}

}  // namespace
}  // namespace shell
