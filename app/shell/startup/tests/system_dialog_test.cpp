#include <gtest/gtest.h>

#include <QCoroTask>
#include <cstdio>

#include "shell/startup/system_dialog.h"

namespace shell {
namespace {

TEST(SystemDialog, LocaleCandidates) {
  struct Case {
    const char* locale;
    std::vector<std::string> candidates;
  };
  const std::vector<Case> cases{
      {"zh-HK", {"zh_HK", "zh_TW", "en", "zh_CN"}},
      {"de-DE", {"de_DE", "de", "en", "zh_CN"}},
      {"zh_CN", {"zh_CN", "zh_CN", "en", "zh_CN"}},
      {"zh-Hant-MO", {"zh_Hant_MO", "zh_TW", "en", "zh_CN"}},
      {"", {"en", "zh_CN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(SystemDialog::preAppLocaleCandidates(QString::fromLatin1(c.locale)), c.candidates);
  }
}

TEST(SystemDialog, TranslatesFromTheFirstCandidateWithATranslation) {
  // de has no table: English is next.
  EXPECT_EQ(SystemDialog::trBeforeApp(SystemDialog::kTitle, "de-DE").toStdString(),
            SystemDialog::trBeforeApp(SystemDialog::kTitle, "en-US").toStdString());
  EXPECT_NE(SystemDialog::trBeforeApp(SystemDialog::kTitle, "en-US"), QString::fromUtf8(SystemDialog::kTitle));
  // zh_TW shares the traditional table.
  EXPECT_NE(SystemDialog::trBeforeApp(SystemDialog::kAlreadyRunningMessage, "zh-TW"),
            SystemDialog::trBeforeApp(SystemDialog::kAlreadyRunningMessage, "zh-CN"));
  // A text without a table entry is shown as written.
  EXPECT_EQ(SystemDialog::trBeforeApp("没有这个词条 'x'", "en-US"), QString::fromUtf8("没有这个词条 'x'"));
}

TEST(SystemDialog, WithoutADisplayTheMessageIsPrintedAndDoneAtOnce) {
  ASSERT_TRUE(SystemDialog::isHeadless());  // the tests run on the offscreen platform
  bool done = false;
  SystemDialog::showMessage("title 'quoted'", "message").then([&] { done = true; });
  EXPECT_TRUE(done);
  done = false;
  SystemDialog::showAlreadyRunningDialog().then([&] { done = true; });
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace shell
