// The basic settings and account settings categories.
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "pages/app_language_setting/language_dialog.h"
#include "pages/app_system_settings/app_system_settings_logic.h"
#include "pages/app_system_settings/avatar_download.h"
#include "pages/app_system_settings/views/category_rows.h"
#include "pages/app_system_settings/views/settings_rows.h"
#include "pages/chrome/text_marquee.h"
#include "shell/brand/app_global.h"
#include "shell/brand/app_theme_controller.h"
#include "shell/startup/services/live_extension_window_service.h"
#include "shell/startup/services/startup_services.h"
#include "translations/tr.h"
#include "widgets/controls/switch_button.h"

namespace pages::system_settings {

namespace {

// The colour is read once, at build. Nothing here listens for a new palette, because a theme
// change builds the page again and with it a fresh arrow.
QLabel* arrow() {
  auto* label = plainLabel(QStringLiteral("›"), 18, RowColours::current().disabled);
  label->setObjectName(QStringLiteral("rowArrow"));
  return label;
}

// A coroutine launched from the row's click. The page comes in as a QPointer held by value, so the
// test after the dialog closes sees null if the page was destroyed during the wait. A page already
// gone at the start gives the dialog a null parent window.
QCoro::Task<void> openLanguageFromSettings(QPointer<QWidget> page, AppSystemSettingsLogic* logic) {
  co_await openLanguageDialog(page ? page->window() : nullptr);
  // The page is the controller's view: gone with it when the dialog outlived both.
  if (page) logic->updateLanguageDisplayString();
}

// Called from the event loop after a click in themeRow. Without a registered controller nothing
// happens. A mode that could not be saved is only logged, and the state sync is still scheduled,
// provided the live extension service exists.
void setThemeMode(shell::AppThemeMode mode) {
  auto* theme = core::tryFind<shell::AppThemeController>();
  if (!theme) return;
  if (!theme->setThemeMode(mode)) KQLog::warn("主题模式未能保存");
  if (auto& windows = shell::StartupServices::instance().liveExtension) windows->scheduleStateSync();
}

QWidget* languageRow(const CategoryContext& c) {
  auto* row = new SettingsRow(shell::trKey("多语言"), shell::trKey("部分字段可能无法实时更新,建议重启程序"));
  row->setObjectName(QStringLiteral("languageRow"));
  // The language text is optional: while it has no value the label is empty, both here and in the
  // listener below.
  auto* name = plainLabel(c.state.languageString.value().value_or(QString()), 14, RowColours::current().secondary);
  name->setObjectName(QStringLiteral("languageName"));
  c.state.languageString.listen(
      name, [name](const std::optional<QString>& text) { name->setText(text.value_or(QString())); });
  row->addControl(name);
  row->addControl(arrow());
  // The closure holds a QPointer to the page and a plain pointer to the logic, not `c`, since the
  // context is only a parameter of this builder and the click comes long after it has returned.
  row->setOnClick([page = QPointer<QWidget>(c.page), logic = &c.logic] {
    core::launch(openLanguageFromSettings(page, logic), "systemSettingsLanguage");
  });
  return row;
}

// Precondition: the theme controller is registered, as its mode is read below without a null test.
// buildBasicSettings checks this before it calls here.
QWidget* themeRow() {
  auto* row = new SettingsRow(shell::trKey("主题设置"), shell::trKey("修改程序主题色"));
  row->setObjectName(QStringLiteral("themeRow"));
  auto* group = new QButtonGroup(row);
  const std::pair<shell::AppThemeMode, QString> modes[] = {{shell::AppThemeMode::system, shell::trKey("跟随系统")},
                                                           {shell::AppThemeMode::light, shell::trKey("浅色")},
                                                           {shell::AppThemeMode::dark, shell::trKey("深色")}};
  const shell::AppThemeMode current = core::tryFind<shell::AppThemeController>()->themeMode.value();
  for (const auto& [mode, label] : modes) {
    auto* radio = new QRadioButton(label);
    radio->setObjectName(QStringLiteral("themeMode%1").arg(int(mode)));
    radio->setChecked(mode == current);
    radio->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(RowColours::current().text.name()));
    // The enum value serves as the button's id, so idClicked hands back a number that casts
    // straight to AppThemeMode. The order of the buttons in the row therefore has no influence on
    // which mode is set.
    group->addButton(radio, int(mode));
    row->addControl(radio);
  }
  // idClicked comes from a user's click and not from setChecked, so marking the current mode while
  // building does not set the theme again.
  QObject::connect(group, &QButtonGroup::idClicked, row, [](int id) {
    // The theme's `updated` builds the page again: leave this click first.
    QTimer::singleShot(0, qApp, [id] { setThemeMode(shell::AppThemeMode(id)); });
  });
  return row;
}

QWidget* closeActionRow(const CategoryContext& c) {
  auto* row = new SettingsRow(shell::trKey("关闭窗口默认操作"),
                              shell::trKey("关闭主窗口时可选择退出应用或最小化到托盘；清除后下次关闭会重新询问。"));
  row->setObjectName(QStringLiteral("closeActionRow"));
  auto* label = plainLabel(c.state.trayCloseActionLabel.value(), 14, RowColours::current().secondary);
  label->setObjectName(QStringLiteral("closeActionLabel"));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMaximumWidth(220);
  c.state.trayCloseActionLabel.listen(label, [label](const QString& text) { label->setText(text); });
  row->addControl(label);
  // The lambdas below capture this reference, which leads to the state object itself. Capturing
  // `c` by reference would leave them with a parameter that has ended by the time they run.
  AppSystemSettingsState& state = c.state;
  auto* button = textButton(shell::trKey("恢复询问"), "askAgainButton",
                            [logic = &c.logic] { logic->onClickClearTrayCloseActionPreference(); });
  // The button works only while a remembered choice exists and no change is running: remembered
  // and idle enables it, remembered but busy disables it, and so does nothing remembered. Both
  // values are listed as sources because a change in either can alter the answer.
  followEnabled(button,
                [&state] { return state.trayCloseActionRemembered.value() && !state.trayCloseActionBusy.value(); },
                {&state.trayCloseActionRemembered, &state.trayCloseActionBusy});
  row->addControl(button);
  return row;
}

QWidget* shortcutRow(const CategoryContext& c) {
  AppSystemSettingsState& state = c.state;
  // The name to show is worked out at each call: the state's display name, or the translated app
  // name of the package when that is empty. The closure is copied into the listener below, which
  // ignores the text it receives and calls this again, so a display name that becomes empty also
  // falls back.
  const auto appName = [&state] {
    const QString shown = state.desktopShortcutDisplayName.value();
    if (!shown.isEmpty()) return shown;
    return shell::trKey(shell::AppGlobal::packageInfo().appName);
  };
  const QString name = appName();
  auto* row = new SettingsRow(shell::trParams("@name桌面快捷方式", {{"name", name}}),
                              shell::trParams("可在桌面快速打开@name", {{"name", name}}));
  row->setObjectName(QStringLiteral("shortcutRow"));
  state.desktopShortcutDisplayName.listen(row->titleLabel(), [row, appName](const QString&) {
    row->titleLabel()->setText(shell::trParams("@name桌面快捷方式", {{"name", appName()}}));
  });
  auto* button = textButton(QString(), "shortcutButton", [logic = &c.logic] {
    core::launch(logic->onClickCreateDesktopShortcut(), "createDesktopShortcut");
  });
  // Sets the caption only. It runs once now, as the button was created without text, and again
  // whenever the existence flag changes. Whether the button can be clicked is decided separately
  // by followEnabled, which also watches the busy flag, so an existing shortcut shows the
  // "created" caption on a disabled button.
  const auto label = [button, &state] {
    button->setText(state.desktopShortcutExists.value() ? shell::trKey("已创建") : shell::trKey("创建"));
  };
  label();
  state.desktopShortcutExists.listen(button, [label](const bool&) { label(); });
  followEnabled(button, [&state] { return !state.desktopShortcutExists.value() && !state.desktopShortcutBusy.value(); },
                {&state.desktopShortcutExists, &state.desktopShortcutBusy});
  row->addControl(button);
  return row;
}

// The avatar: the picture at the cloud address, else (while it loads and when it
// fails) the local picture, else the default one; pictures are clipped to a circle.
class AvatarPicture final : public QWidget {
 public:
  // Listens for a change of user and then runs follow() once by hand, so a user who is already
  // signed in gets a picture without waiting for the next change.
  explicit AvatarPicture(AppSystemSettingsState& state) : state_(state) {
    setObjectName(QStringLiteral("avatarPicture"));
    setFixedSize(47, 47);
    state.model.listen(this, [this](const std::shared_ptr<model::UserModel>&) { follow(); });
    follow();
  }
  // A cloud picture hides the local one, so this is false as soon as the cloud picture has
  // arrived, even though picture_ is still loaded.
  bool showsLocalFile() const { return !picture_.isNull() && cloud_.isNull(); }
  bool showsCloudPicture() const { return !cloud_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // With nobody signed in nothing is painted, not even the default picture.
    if (!state_.model.value()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap shown = cloud_.isNull() ? picture_ : cloud_;
    if (shown.isNull()) {
      // The default picture: a head and shoulders in grey.
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0xD5, 0xD9, 0xDE));
      painter.drawEllipse(rect());
      painter.setBrush(Qt::white);
      painter.drawEllipse(QRectF(width() * 0.33, height() * 0.2, width() * 0.34, height() * 0.34));
      // Both shapes are centred: 0.18 + 0.64 / 2 = 0.5 of the width. The shoulders reach down to
      // 0.6 + 0.5 = 1.1 of the height, about 52 of 47 pixels, so the widget's lower edge cuts them
      // off.
      painter.drawEllipse(QRectF(width() * 0.18, height() * 0.6, width() * 0.64, height() * 0.5));
      return;
    }
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    painter.setClipPath(circle);
    // Scaled until the shorter side fills the widget, then centred so that the surplus is cut
    // evenly. A picture of 100 x 200 becomes 47 x 94 and is drawn at y = (47 - 94) / 2 = -23,
    // which shows its middle part without distortion.
    const QPixmap scaled = shown.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
  }

 private:
  // Runs at construction and on each change of state.model. The listeners are added only when the
  // user object differs from the one watched last, so the same object announced twice in a row is
  // not listened to twice. Both pictures are then brought up to date, which also clears them when
  // the user is gone.
  void follow() {
    const auto user = state_.model.value();
    if (user && user.get() != watched_) {
      watched_ = user.get();
      user->imageFile.listen(this, [this](const std::string&) { load(); });
      user->imageUrl.listen(this, [this](const std::string&) { fetch(); });
    }
    load();
    fetch();
  }
  // Starts a download only when the address differs from the last one asked for. The address is
  // recorded before the download begins, so a repeated notice does not start a second one, and a
  // failed download is not tried again until the address changes. The old cloud picture is dropped
  // at once, so the local or default one shows in the meantime. An empty address, as with no user,
  // ends there.
  void fetch() {
    const auto user = state_.model.value();
    const std::string address = user ? user->imageUrl.value() : std::string();
    if (address == fetched_) return;
    fetched_ = address;
    cloud_ = QPixmap();
    update();
    if (address.empty()) return;
    // The lambda has no captures and receives everything as parameters, which the coroutine keeps
    // in its own frame. Captures would live in the temporary closure, which is gone once this
    // statement ends, while the download is still waiting. If address B replaces A during that
    // wait, the answer for A finds B in fetched_ and is dropped.
    core::launch(
        [](QPointer<AvatarPicture> self, std::string address) -> QCoro::Task<void> {
          std::optional<QImage> picture = co_await fetchAvatar(address);
          // A later address or a closed page: this answer is not shown.
          if (!self || self->fetched_ != address || !picture) co_return;
          self->cloud_ = QPixmap::fromImage(*picture);
          self->update();
        }(QPointer<AvatarPicture>(this), address),
        "avatar picture");
  }
  // picture_ is emptied first, so a missing path, a path that is no regular file or a file that
  // cannot be decoded each leave it null, and paintEvent falls back to the default picture when
  // there is no cloud picture either.
  void load() {
    const auto user = state_.model.value();
    picture_ = QPixmap();
    if (user && !user->imageFile.value().empty()) {
      const QString path = QString::fromStdString(user->imageFile.value());
      if (QFileInfo(path).isFile()) picture_.load(path);
    }
    update();
  }

  AppSystemSettingsState& state_;
  const model::UserModel* watched_ = nullptr;
  QPixmap picture_;      // the local file
  QPixmap cloud_;        // the picture at the cloud address
  std::string fetched_;  // the address last asked for
};

QWidget* avatarRow(const CategoryContext& c) {
  auto* row = new SettingsRow(shell::trKey("头像"), QString());
  row->setObjectName(QStringLiteral("avatarRow"));
  row->setMinimumHeight(74);
  row->addControl(new AvatarPicture(c.state));
  row->addControl(arrow());
  row->setOnClick([logic = &c.logic] { core::launch(logic->onClickChangeHeadIcon(), "changeHeadIcon"); });
  return row;
}

// Runs `onClick` when the left button is released over `widget` (which keeps the event).
class ClickRelay final : public QObject {
 public:
  // The widget becomes the parent and so deletes the relay, which is why callers may create one
  // and keep no pointer to it.
  ClickRelay(QWidget* widget, std::function<void()> onClick) : QObject(widget), onClick_(std::move(onClick)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* release = static_cast<QMouseEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    // Qt sends the release to the widget where the button was pressed, even if the pointer has
    // left it. The rectangle test makes dragging off the widget cancel the click.
    if (release->button() == Qt::LeftButton && widget->rect().contains(release->position().toPoint())) onClick_();
    return false;
  }

 private:
  std::function<void()> onClick_;
};

QString accountOf(const AppSystemSettingsState& state) {
  const auto user = state.model.value();
  return user ? QString::fromStdString(user->account) : QString();
}

QWidget* accountRow(const CategoryContext& c) {
  auto* row = new SettingsRow(shell::trKey("账号"), QString());
  row->setObjectName(QStringLiteral("accountRow"));
  AppSystemSettingsState& state = c.state;
  auto* value = plainLabel(accountOf(state), 14, RowColours::current().secondary);
  value->setObjectName(QStringLiteral("accountValue"));
  state.model.listen(value,
                     [value, &state](const std::shared_ptr<model::UserModel>&) { value->setText(accountOf(state)); });
  // A long account scrolls back and forth in the room the row leaves it.
  auto* marquee = new TextMarquee(
      value, MarqueeTiming{std::chrono::milliseconds(4000), std::chrono::milliseconds(800), std::chrono::milliseconds(1500)});
  marquee->setObjectName(QStringLiteral("accountMarquee"));
  row->addControl(marquee);
  // Shared by the button and the click on the text. The account is read at the moment of the
  // click, so a change of user after the build is honoured. With no account the clipboard is left
  // as it was and no toast appears.
  const auto copyAccount = [&state, page = QPointer<QWidget>(c.page)] {
    const QString account = accountOf(state);
    if (account.isEmpty()) return;
    QApplication::clipboard()->setText(account);
    core::launch(core::Toast::toast(page, shell::trKey("复制成功")), "copyAccountToast");
  };
  // A click on the account itself copies it as the button does.
  new ClickRelay(marquee, copyAccount);
  marquee->setCursor(Qt::PointingHandCursor);
  auto* copy = textButton(shell::trKey("复制"), "copyAccountButton", copyAccount);
  copy->setToolTip(shell::trKey("复制"));
  copy->setAccessibleName(shell::trKey("复制"));
  row->addControl(copy);
  return row;
}

// Name trimmed, else the account; a "tel_" account with a phone on record shows the phone.
QString nicknameOf(const AppSystemSettingsState& state) {
  const auto user = state.model.value();
  if (!user) return {};
  QString text = QString::fromStdString(user->name.value()).trimmed();
  if (text.isEmpty()) text = QString::fromStdString(user->account);
  const QString phone = QString::fromStdString(user->phone.value());
  // The test looks at the text chosen so far, ignoring case. An empty name with account "tel_8613"
  // and phone "555" gives "555"; without a phone it stays "tel_8613".
  if (text.toLower().startsWith(QStringLiteral("tel_")) && !phone.isEmpty()) text = phone;
  return text;
}

QWidget* nicknameRow(const CategoryContext& c) {
  auto* row = new SettingsRow(shell::trKey("昵称"), QString());
  row->setObjectName(QStringLiteral("nicknameRow"));
  AppSystemSettingsState& state = c.state;
  // This value belongs to the caller and is held by reference in the closures below, so it must
  // outlive the row. Setting it is all the two buttons do to switch modes; the listener then runs
  // redraw.
  core::Rx<bool>& editing = c.nicknameEditing;
  auto* value = plainLabel(QString(), 14, RowColours::current().secondary);
  value->setObjectName(QStringLiteral("nicknameValue"));
  auto* field = new QLineEdit;
  field->setObjectName(QStringLiteral("nicknameField"));
  field->setFixedSize(200, 40);
  auto* edit = textButton(QStringLiteral("✎"), "editNicknameButton", [&editing] { editing.set(true); });
  edit->setToolTip(shell::trKey("修改"));
  auto* save = textButton(QStringLiteral("✓"), "saveNicknameButton", [&editing, logic = &c.logic] {
    // The save is launched before editing ends, because clearing the flag runs redraw, which
    // overwrites state.nickname with the user's present name.
    core::launch(logic->saveNickName(), "saveNickName");
    editing.set(false);
  });
  save->setToolTip(shell::trKey("保存"));
  // The one place that brings text and visibility in line with the state. Label and edit button
  // show when not editing, field and save button when editing. Entering the mode refills the field
  // from the user, so text left from an earlier edit does not come back.
  const auto redraw = [=, &state, &editing] {
    state.nickname.set(nicknameOf(state));
    value->setText(state.nickname.value());
    field->setText(state.nickname.value());
    value->setVisible(!editing.value());
    edit->setVisible(!editing.value());
    field->setVisible(editing.value());
    save->setVisible(editing.value());
    if (editing.value()) field->setFocus();
  };
  // textEdited reports typing only, not setText, so the refill in redraw does not come back
  // through this handler.
  QObject::connect(field, &QLineEdit::textEdited, field, [&state](const QString& text) { state.nickname.set(text); });
  editing.listen(row, [redraw](const bool&) { redraw(); });
  state.model.listen(row, [redraw](const std::shared_ptr<model::UserModel>&) { redraw(); });
  for (QWidget* widget : {static_cast<QWidget*>(value), static_cast<QWidget*>(field), static_cast<QWidget*>(edit),
                          static_cast<QWidget*>(save)})
    row->addControl(widget);
  redraw();
  return row;
}

QWidget* passwordRow(const CategoryContext& c) {
  auto* row = new SettingsRow(shell::trKey("修改密码"), QString());
  row->setObjectName(QStringLiteral("passwordRow"));
  row->addControl(textButton(shell::trKey("修改"), "changePasswordButton", [logic = &c.logic] {
    // This small coroutine awaits the password change and discards its result, giving launch a
    // task without a value. The logic is a parameter, not a capture, because the closure is gone
    // before the coroutine resumes.
    core::launch(
        [](AppSystemSettingsLogic* settings) -> QCoro::Task<void> {
          (void)co_await settings->onClickChangePassword();
        }(logic),
        "changePassword");
  }));
  return row;
}

}  // namespace

Rows buildBasicSettings(const CategoryContext& c) {
  AppSystemSettingsState& state = c.state;
  Rows rows{languageRow(c)};
  // Both conditions count: the brand must allow the choice, and the controller must exist because
  // themeRow dereferences it.
  if (shell::AppGlobal::brandConfig().enableSetThemeMode && core::tryFind<shell::AppThemeController>())
    rows.push_back(themeRow());
  auto* launch = new SettingsRow(shell::trKey("开机自启"), shell::trKey("进入操作系统后自动开启软件"));
  launch->setObjectName(QStringLiteral("autoLaunchRow"));
  // No busy value is passed, as setAutoLaunch is a plain call that has returned when the click is
  // done. The notification switch below starts a coroutine instead and so hands over its busy
  // flag.
  launch->addControl(boundSwitch(
      state.isAutoLaunch, nullptr, [logic = &c.logic](bool on) { logic->setAutoLaunch(on); }, "autoLaunchSwitch"));
  rows.push_back(launch);
  auto* notify =
      new SettingsRow(shell::trKey("客户端通知"),
                      shell::trKey("用于APP接收摄像机触发的报警通知、可视门铃的访客通知，或其他服务和告警通知。"));
  notify->setObjectName(QStringLiteral("notificationRow"));
  notify->addControl(boundSwitch(
      state.desktopNotificationEnabled, &state.desktopNotificationBusy,
      [logic = &c.logic](bool on) { core::launch(logic->setDesktopNotificationEnabled(on), "setDesktopNotification"); },
      "notificationSwitch"));
  rows.push_back(notify);
  rows.push_back(closeActionRow(c));
  rows.push_back(shortcutRow(c));
  return rows;
}

Rows buildAccountSettings(const CategoryContext& c) {
  return {avatarRow(c), accountRow(c), nicknameRow(c), passwordRow(c)};
}

}  // namespace pages::system_settings
