// The share creation dialog in both modes: the checks that run only at confirm, the
// password kept or answered exactly as typed, the answered options and the ways it
// closes without an answer; with the light and dark screenshots of both modes.
#include "widgets/page_share_dialogs/page_share_create_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "await_task.h"
#include "dialog_world.h"

namespace widgets::dialog_test {
namespace {

using page_share::PageShareCreateOptions;

// The starting options for edit mode. No password is set here even when requiresPassword is true,
// so an answer that carries a password can only have got it from the field.
PageShareCreateOptions existing(bool requiresPassword) {
  PageShareCreateOptions options;
  options.title = "Lobby";
  options.isPublic = true;
  options.requiresPassword = requiresPassword;
  options.permissions.listenDeviceAudio = true;
  options.allowPersistentAuthorization = true;
  return options;
}

class CreateDialogTest : public DialogWorld {
 protected:
  void SetUp() override {
    DialogWorld::SetUp();
    window->resize(1000, 1100);  // the whole card in view
    settle();
  }
  // Looks only inside the dialog shown now: null when none is open, or when it has no child of
  // that name and type. The widget belongs to that dialog, so it has to be looked up again after
  // the next one opens.
  template <typename T = QWidget>
  T* part(const char* name) const {
    MessageDialog* dialog = shownDialog();
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  // Sets a state instead of toggling: it clicks only when the box differs, then checks that the
  // click took effect. A failed ASSERT leaves this helper only, and the calling test goes on.
  void setSwitch(const char* name, bool on) {
    auto* box = part<QCheckBox>(name);
    ASSERT_NE(box, nullptr) << name;
    if (box->isChecked() != on) clickOn(box);
    ASSERT_EQ(box->isChecked(), on) << name;
  }
  void type(const char* name, const QString& text) {
    auto* field = part<QLineEdit>(name);
    ASSERT_NE(field, nullptr) << name;
    // keyClicks inserts into what is there, so the proposed title would otherwise stay in front of
    // the typed one.
    field->clear();
    QTest::keyClicks(field, text);
    settle();
  }
  // A hidden label counts as no text, whatever it still holds, and so does a missing one. The null
  // string returned compares equal to an empty one, which lets a row write {} for "no error".
  QString visibleText(const char* name) const {
    auto* label = part<QLabel>(name);
    return label && label->isVisible() ? label->text() : QString();
  }
};

TEST_F(CreateDialogTest, TheChecksRunAtConfirmAndThePasswordIsAnsweredAsTypedOrKept) {
  struct Row {
    const char* name;
    std::optional<PageShareCreateOptions> initial;
    QString title;          // typed over the proposed one; null keeps it
    // None leaves the switch as the mode opened it: off when creating, as in the share's options
    // when editing.
    std::optional<bool> passwordSwitch;
    QString password;
    QString titleError;     // empty: none shown
    QString passwordError;
    std::optional<std::string> answeredTitle;  // none: the dialog stays open
    // None beside a required password means that the share keeps the one it has; a value is the
    // new password, character for character.
    std::optional<std::string> answeredPassword = std::nullopt;
  };
  const QString lengthRule = QStringLiteral("密码长度需为 6 到 64 个字符");
  // Blanks alone do not make a password, yet they are kept around one: six blanks have the length
  // of a valid password and are refused, while "  abc123 " passes and is answered with all nine
  // characters. The title goes the other way: "  Hall 2  " is answered as "Hall 2".
  const Row rows[] = {
      {"create, password on and empty", std::nullopt, {}, true, {}, {}, lengthRule, std::nullopt},
      {"edit of a share with a password, left empty", existing(true), {}, std::nullopt, {}, {}, {}, "Lobby"},
      {"edit of a share without one, switched on, empty", existing(false), {}, true, {}, {}, lengthRule, std::nullopt},
      {"six blanks", std::nullopt, {}, true, QStringLiteral("      "), {}, lengthRule, std::nullopt},
      {"five characters", std::nullopt, {}, true, QStringLiteral("abcde"), {}, lengthRule, std::nullopt},
      {"blanks around six characters", std::nullopt, {}, true, QStringLiteral("  abc123 "), {}, {}, "Front door",
       "  abc123 "},
      {"edit, a new password", existing(true), {}, std::nullopt, QStringLiteral("secret-2"), {}, {}, "Lobby", "secret-2"},
      {"a title of blanks", std::nullopt, QStringLiteral("   "), std::nullopt, {}, QStringLiteral("请输入分享名称"), {},
       std::nullopt},
      {"both wrong at once", std::nullopt, QStringLiteral("  "), true, QStringLiteral("x"),
       QStringLiteral("请输入分享名称"), lengthRule, std::nullopt},
      {"a title with blanks around it", std::nullopt, QStringLiteral("  Hall 2  "), std::nullopt, {}, {}, {}, "Hall 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto pending = showPageShareCreateDialog(pageButton, QStringLiteral("Front door"), row.initial);
    settle();
    ASSERT_NE(shownDialog(), nullptr);
    // Null and not empty is the test here, because a title of blanks must really be typed to raise
    // its error.
    if (!row.title.isNull()) type("titleField", row.title);
    // The switch goes before the password: the field is hidden while the switch is off, and
    // switching off clears it.
    if (row.passwordSwitch) setSwitch("passwordSwitch", *row.passwordSwitch);
    if (!row.password.isEmpty()) type("passwordField", row.password);
    EXPECT_EQ(visibleText("titleError"), QString()) << "nothing is checked while typing";
    EXPECT_EQ(visibleText("passwordError"), QString());
    clickButton("confirm");
    if (!row.answeredTitle) {
      ASSERT_NE(shownDialog(), nullptr) << "stays open";
      // Both labels are compared in every refused row, so a wrong title must not hide the
      // password's error, nor may one field's error show up at the other.
      EXPECT_EQ(visibleText("titleError"), row.titleError);
      EXPECT_EQ(visibleText("passwordError"), row.passwordError);
      clickButton("cancel");
      auto cancelled = testsupport::awaitTask(std::move(pending));
      // Two layers: the outer optional says that the task completed, the inner one holds the
      // dialog's answer. Cancelling must give a completed task with an empty answer.
      EXPECT_TRUE(cancelled && !*cancelled);
      continue;
    }
    EXPECT_EQ(shownDialog(), nullptr);
    auto answer = testsupport::awaitTask(std::move(pending));
    ASSERT_TRUE(answer && *answer);
    const PageShareCreateOptions& options = **answer;
    EXPECT_EQ(options.title, *row.answeredTitle);
    EXPECT_EQ(options.password, row.answeredPassword);
    // The switch wins where the row sets it, otherwise the initial options decide, and a new share
    // has none. So "edit, a new password" expects true from existing(true), and "a title with
    // blanks around it" expects false.
    EXPECT_EQ(options.requiresPassword, row.passwordSwitch.value_or(row.initial && row.initial->requiresPassword));
    EXPECT_TRUE(options.permissions.viewVideo);
  }
}

TEST_F(CreateDialogTest, TheModesStartFromTheirOptionsAndAnswerTheSwitches) {
  // Create mode: everything off, the proposed title, the title field focused.
  auto created = showPageShareCreateDialog(pageButton, QStringLiteral("Front door"));
  settle();
  EXPECT_EQ(part<QLabel>("dialogTitle")->text(), QStringLiteral("分享当前页"));
  EXPECT_EQ(part<QWidget>("confirm")->property("text").toString(), QStringLiteral("创建分享"));
  EXPECT_EQ(part<QLineEdit>("titleField")->text(), QStringLiteral("Front door"));
  EXPECT_TRUE(part<QLineEdit>("titleField")->hasFocus());
  EXPECT_EQ(part<QLineEdit>("titleField")->maxLength(), 80);
  for (const char* name : {"publicSwitch", "passwordSwitch", "listenSwitch", "talkSwitch", "persistentSwitch"}) {
    EXPECT_FALSE(part<QCheckBox>(name)->isChecked()) << name;
  }
  EXPECT_FALSE(part<QWidget>("passwordField")->isVisible());
  auto* viewVideo = part<QCheckBox>("viewVideo");
  // Ticked and disabled: viewing is part of every share and the user cannot take it away. The
  // answers below must therefore carry it too.
  EXPECT_TRUE(viewVideo->isChecked());
  EXPECT_FALSE(viewVideo->isEnabled());
  // Only two of the five switches go on, so an answer that mixed up two options, such as talk and
  // listen, would fail the checks below.
  setSwitch("talkSwitch", true);
  setSwitch("publicSwitch", true);
  clickButton("confirm");
  auto answer = testsupport::awaitTask(std::move(created));
  ASSERT_TRUE(answer && *answer);
  EXPECT_TRUE((*answer)->isPublic);
  EXPECT_TRUE((*answer)->permissions.requestTalkToDevice);
  EXPECT_FALSE((*answer)->permissions.listenDeviceAudio);
  EXPECT_TRUE((*answer)->permissions.viewVideo);
  EXPECT_FALSE((*answer)->requiresPassword);
  EXPECT_FALSE((*answer)->allowPersistentAuthorization);

  // Edit mode: the share's options, an empty password field with the hint.
  auto edited = showPageShareCreateDialog(pageButton, QStringLiteral("unused"), existing(true));
  settle();
  EXPECT_EQ(part<QLabel>("dialogTitle")->text(), QStringLiteral("编辑分享配置"));
  EXPECT_EQ(part<QWidget>("confirm")->property("text").toString(), QStringLiteral("保存配置"));
  // The title comes from the share's options; the proposed "unused" must not appear in edit mode.
  EXPECT_EQ(part<QLineEdit>("titleField")->text(), QStringLiteral("Lobby"));
  EXPECT_TRUE(part<QCheckBox>("publicSwitch")->isChecked());
  EXPECT_TRUE(part<QCheckBox>("listenSwitch")->isChecked());
  EXPECT_TRUE(part<QCheckBox>("persistentSwitch")->isChecked());
  // The field is visible because the share requires a password, and empty because the dialog does
  // not fill in the old one; the hint tells the user what leaving it empty means.
  EXPECT_TRUE(part<QLineEdit>("passwordField")->isVisible());
  EXPECT_TRUE(part<QLineEdit>("passwordField")->text().isEmpty());
  EXPECT_EQ(visibleText("passwordHint"), QStringLiteral("留空将保留原密码"));
  // Both start on from existing(true), so this shows that a switch turned off is answered as off
  // and not overruled by the initial options.
  setSwitch("listenSwitch", false);
  setSwitch("persistentSwitch", false);
  clickButton("confirm");
  answer = testsupport::awaitTask(std::move(edited));
  ASSERT_TRUE(answer && *answer);
  EXPECT_FALSE((*answer)->permissions.listenDeviceAudio);
  EXPECT_FALSE((*answer)->allowPersistentAuthorization);
  EXPECT_TRUE((*answer)->permissions.viewVideo);
}

TEST_F(CreateDialogTest, ThePasswordFieldClearsWhenSwitchedOffAndItsEyeShowsIt) {
  auto pending = showPageShareCreateDialog(pageButton, QStringLiteral("Front door"));
  settle();
  setSwitch("passwordSwitch", true);
  type("passwordField", QStringLiteral("abc123"));
  // These pointers are used through the switching below, so the test relies on the field being
  // hidden and shown again, not built anew.
  auto* field = part<QLineEdit>("passwordField");
  auto* eye = part<QToolButton>("passwordEye");
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);
  // The tooltip names what a click will do, not the present state, so it changes together with the
  // echo mode.
  EXPECT_EQ(eye->toolTip(), QStringLiteral("显示密码"));
  clickOn(eye);
  EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(eye->toolTip(), QStringLiteral("隐藏密码"));
  EXPECT_EQ(field->maxLength(), 64);
  // Hiding must also drop the text; otherwise "abc123" would come back unseen when the switch goes
  // on again.
  setSwitch("passwordSwitch", false);
  EXPECT_FALSE(field->isVisible());
  setSwitch("passwordSwitch", true);
  EXPECT_TRUE(field->isVisible());
  EXPECT_TRUE(field->text().isEmpty()) << "an empty field again";
  // Closed and awaited, so that the dialog's task does not outlive the test.
  clickButton("cancel");
  (void)testsupport::awaitTask(std::move(pending));
}

TEST_F(CreateDialogTest, ClosingWithoutConfirmAnswersNothingInBothModes) {
  for (const auto& initial : {std::optional<PageShareCreateOptions>(), std::optional(existing(false))}) {
    SCOPED_TRACE(initial ? "edit" : "create");
    // The three ways are the cancel button, a click beside the card and the Escape key. Each needs
    // a dialog of its own, as each one closes it.
    for (int way = 0; way < 3; ++way) {
      auto pending = showPageShareCreateDialog(pageButton, QStringLiteral("Front door"), initial);
      settle();
      if (way == 0) clickButton("cancel");
      if (way == 1) clickAt(outsideTheCard());
      if (way == 2) {
        QTest::keyClick(shownDialog(), Qt::Key_Escape);
        settle();
      }
      EXPECT_EQ(shownDialog(), nullptr) << way;
      auto answer = testsupport::awaitTask(std::move(pending));
      // The task has to complete in every case; a dialog that closed without finishing it would
      // leave its caller waiting. Only the inner answer is empty.
      ASSERT_TRUE(answer.has_value());
      EXPECT_FALSE(answer->has_value()) << way;
    }
  }
}

TEST_F(CreateDialogTest, Screenshots) {
  for (const auto mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    useTheme(mode);
    auto created = showPageShareCreateDialog(pageButton, QStringLiteral("主窗口 · 第 1 页"));
    settle();
    // A required but empty password and a title of blanks put both error texts into one picture
    // after confirm.
    setSwitch("passwordSwitch", true);
    type("titleField", QStringLiteral("  "));
    clickButton("confirm");
    shoot(QStringLiteral("page_share_create_errors"));
    clickButton("cancel");
    (void)testsupport::awaitTask(std::move(created));
    // The proposed title can be null here, since edit mode shows the one from the options.
    auto edited = showPageShareCreateDialog(pageButton, QString(), existing(true));
    settle();
    shoot(QStringLiteral("page_share_edit"));
    clickButton("cancel");
    (void)testsupport::awaitTask(std::move(edited));
  }
}

}  // namespace
}  // namespace widgets::dialog_test
