// Screenshots land in a folder named after the running case under the output folder, so
// that processes running cases of one binary at once never write one file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "widget_grab.h"

namespace testsupport {
namespace {

// Points CORVANE_TEST_OUTPUT at a folder of the test's own and puts back what was there.
class ScreenshotFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(output_.isValid());
    previous_ = qgetenv("CORVANE_TEST_OUTPUT");
    hadPrevious_ = qEnvironmentVariableIsSet("CORVANE_TEST_OUTPUT");
    qputenv("CORVANE_TEST_OUTPUT", output_.path().toUtf8());
  }
  void TearDown() override {
    if (hadPrevious_)
      qputenv("CORVANE_TEST_OUTPUT", previous_);
    else
      qunsetenv("CORVANE_TEST_OUTPUT");
  }
  QString expected(const char* caseFolder) const { return QDir(output_.path()).filePath(QString::fromUtf8(caseFolder)); }

  QTemporaryDir output_;
  QByteArray previous_;
  bool hadPrevious_ = false;
};

TEST_F(ScreenshotFolderTest, ACaseWritesIntoAFolderOfItsOwnName) {
  const QString folder = screenshotFolder();
  EXPECT_EQ(folder, expected("ScreenshotFolderTest.ACaseWritesIntoAFolderOfItsOwnName"));
  EXPECT_TRUE(QDir(folder).exists());
}

class ScreenshotFolderParamTest : public ScreenshotFolderTest, public ::testing::WithParamInterface<int> {};

// A parameterised case's name holds slashes; its folder is still one level down.
TEST_P(ScreenshotFolderParamTest, SlashesOfTheNameStayInOneFolder) {
  const QString expectedName = QStringLiteral("Sizes_ScreenshotFolderParamTest.SlashesOfTheNameStayInOneFolder_%1").arg(GetParam());
  EXPECT_EQ(screenshotFolder(), expected(expectedName.toUtf8().constData()));
}
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenshotFolderParamTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace testsupport
