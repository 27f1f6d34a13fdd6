#include <gtest/gtest.h>

#include <QProcess>
#include <nlohmann/json.hpp>
#include <vector>

#include "translations/app_translation_service.h"
#include "shell/utils/app_local_utils.h"
#include "shell/utils/list_extension.h"

namespace shell {
namespace local_utils_test {

constexpr const char* kTestSalt = "TestSalt";

// The bind password as `openssl md5` computes it from the same bytes.
QString opensslBindPassword(const QString& deviceId) {
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"), {QStringLiteral("md5"), QStringLiteral("-r")});
  if (!openssl.waitForStarted(5000)) return {};
  openssl.write(QByteArray(kTestSalt) + "(psw:" + deviceId.toUtf8() + ")");
  openssl.closeWriteChannel();
  openssl.waitForFinished(5000);
  const QByteArray hex = openssl.readAllStandardOutput().left(32);
  QString picked;
  for (int byte = 0; byte < 16; byte += 2) picked += QString::fromLatin1(hex.mid(byte * 2, 2));
  return QStringLiteral("KQSW") + picked;
}

TEST(AppLocalUtils, BindPasswordMatchesOpensslWithTheConfiguredSalt) {
  AppLocalUtils::setBindPasswordSalt({});
  EXPECT_FALSE(AppLocalUtils::generateBindPassword(QStringLiteral("NVR-1"))) << "no salt configured";
  AppLocalUtils::setBindPasswordSalt("short");
  EXPECT_FALSE(AppLocalUtils::generateBindPassword(QStringLiteral("NVR-1"))) << "not 8 letters";
  AppLocalUtils::setBindPasswordSalt(kTestSalt);
  for (const QString& id : {QStringLiteral("NVR-1"), QStringLiteral("APC0012345"), QStringLiteral("设备")}) {
    const auto password = AppLocalUtils::generateBindPassword(id);
    ASSERT_TRUE(password);
    EXPECT_EQ(password->size(), 20);
    EXPECT_EQ(*password, opensslBindPassword(id));
  }
  AppLocalUtils::setBindPasswordSalt({});
}

TEST(AppLocalUtils, CellConfigurationTwoDigitsAndNextElement) {
  struct Case {
    const char* stored;
    std::array<int, 3> cells;
  };
  const std::vector<Case> cases{
      {"[64, 9]", {64, 9, 16}},          {R"([64, 0, "x"])", {64, 16, 16}}, {"[10, 4.7, 25]", {64, 4, 25}},
      {"null", {64, 16, 16}},            {R"({"a": 1})", {64, 16, 16}},     {"[64, -3, 1e300]", {64, 16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(normalizePlayerCellsConfig(nlohmann::json::parse(c.stored)), c.cells);
  }
  EXPECT_EQ(twoDigits(7), "07");
  EXPECT_EQ(twoDigits(0), "00");
  EXPECT_EQ(twoDigits(12), "12");
  const std::vector<int> list{1, 2, 3};
  EXPECT_FALSE(ListExtension::getNextElement(list, [](int v) { return v == 3; }));
  EXPECT_EQ(ListExtension::getNextElement(list, [](int v) { return v == 1; }), 2);
  EXPECT_FALSE(ListExtension::getNextElement(list, [](int v) { return v == 9; }));
}

TEST(AppLocalUtils, ApcRuleFollowsTheUiLanguage) {
  const auto previous = AppTranslationService::currentLocale();
  struct Case {
    std::optional<UiLocale> locale;
    bool apc;
  };
  for (const Case& c : {Case{UiLocale{"ko", "", "KR"}, true}, Case{UiLocale{"he", "", ""}, true},
                        Case{UiLocale{"en", "", ""}, false}, Case{std::nullopt, false}}) {
    AppTranslationService::setCurrentLocale(c.locale);
    EXPECT_EQ(AppLocalUtils::getSupportAPCDevice(), c.apc);
  }
  AppTranslationService::setCurrentLocale(previous);
}

TEST(AppLocalUtils, DeviceLimitAnswerNeverThrows) {
  struct Case {
    int status;
    const char* body;
    bool refused;
  };
  const std::vector<Case> cases{
      {200, R"({"data": {"result": false}})", true},   {200, R"({"data": {"result": true}})", false},
      {200, R"({"data": {"result": "false"}})", false}, {200, R"({"data": 3})", false},
      {200, R"({"code": 0})", false},                   {500, R"({"data": {"result": false}})", false},
      {200, R"("text")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(AppLocalUtils::deviceLimitAnswer(c.status, nlohmann::json::parse(c.body)), c.refused);
  }
}

}  // namespace local_utils_test
}  // namespace shell
