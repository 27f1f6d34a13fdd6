// The security and video categories.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/coro.h"
#include "pages/app_system_settings/app_system_settings_logic.h"
#include "pages/app_system_settings/views/category_rows.h"
#include "pages/app_system_settings/views/settings_rows.h"
#include "translations/tr.h"
#include "widgets/controls/switch_button.h"

namespace pages::system_settings {

namespace {

using Logic = AppSystemSettingsLogic;

// A bound value of the signed-in user, "未绑定" when empty or nobody is signed in.
QWidget* bindingRow(const CategoryContext& c, const QString& title, core::Rx<std::string> model::UserModel::*field,
                    const char* name) {
  auto* row = new SettingsRow(title, shell::trKey("暂不支持此客户端修改,请使用app操作"));
  row->setObjectName(QString::fromLatin1(name));
  AppSystemSettingsState& state = c.state;
  auto* value = plainLabel(QString(), 14, RowColours::current().secondary);
  value->setObjectName(QStringLiteral("bindingValue"));
  // The field arrives as a pointer to member, so one function serves both phone and email. It is
  // applied to whichever user is signed in when show runs; with no user the text is empty and
  // takes the same "not bound" branch as an empty value.
  const auto show = [value, field, &state] {
    const auto user = state.model.value();
    const QString text = user ? QString::fromStdString(((*user).*field).value()) : QString();
    value->setText(text.isEmpty() ? shell::trKey("未绑定") : text);
  };
  state.model.listen(value, [show](const std::shared_ptr<model::UserModel>&) { show(); });
  show();
  row->addControl(value);
  row->addControl(plainLabel(QStringLiteral("›"), 18, RowColours::current().disabled));
  return row;
}

// One storage folder's block: what it is, where it lies and the three actions.
struct DirectoryBlock {
  // Becomes the row's object name, while the title and note below are translation keys. They stay
  // untranslated in the table and pass through trKey when the row is built, so a rebuild after a
  // language change picks up the new texts.
  const char* name;
  const char* title;
  const char* note;
  // Pointers to members, not to values: the table is fixed, and each one is applied to the state
  // of the page being built.
  core::Rx<QString> AppSystemSettingsState::*size;
  core::Rx<QString> AppSystemSettingsState::*path;
  core::Rx<bool> AppSystemSettingsState::*custom;
  // Opening is a plain call. Setting and resetting are coroutines and have to be started through
  // core::launch.
  void (Logic::*open)();
  QCoro::Task<void> (Logic::*set)();
  QCoro::Task<void> (Logic::*reset)();
};

// Button closures keep references to these entries, so the table must have static storage. The
// order here is the order of the rows.
const DirectoryBlock kDirectoryBlocks[] = {
    {"localVideoDir", shell::trNoop("本地视频"),
     shell::trNoop("本地回放播放时自动下载的文件以及预览播放录制的文件,即使tf已移除依然可以播放"),
     &AppSystemSettingsState::localVideoDirSize, &AppSystemSettingsState::localVideoDirPath,
     &AppSystemSettingsState::localVideoDirIsCustom, &Logic::onClickOpenLocalVideoDir, &Logic::onClickSetLocalVideoDir,
     &Logic::onClickResetLocalVideoDir},
    {"cloudVideoDir", shell::trNoop("云回放视频"),
     shell::trNoop("云回放播放时自动下载的文件,即使离线或当前未开通云存也可播放"),
     &AppSystemSettingsState::cloudVideoDirSize, &AppSystemSettingsState::cloudVideoDirPath,
     &AppSystemSettingsState::cloudVideoDirIsCustom, &Logic::onClickOpenCloudVideoDir, &Logic::onClickSetCloudVideoDir,
     &Logic::onClickResetCloudVideoDir},
    {"snapshotDir", shell::trNoop("快照图片"), shell::trNoop("所有快照抓取的视频帧都将保存此目录"),
     &AppSystemSettingsState::snapshotDirSize, &AppSystemSettingsState::snapshotDirPath,
     &AppSystemSettingsState::snapshotDirIsCustom, &Logic::onClickOpenSnapshotDir, &Logic::onClickSetSnapshotDir,
     &Logic::onClickResetSnapshotDir},
};

}  // namespace

// Declared outside the unnamed namespace because the log row in the other category uses it too.
// The text is put in brackets, "12 MB" becoming "(12 MB)". `size` must outlive the call, since the
// label goes on listening to it.
QLabel* sizeLabel(core::Rx<QString>& size) {
  auto* label = plainLabel(QString(), 12, RowColours::current().secondary);
  label->setObjectName(QStringLiteral("sizeText"));
  label->setStyleSheet(label->styleSheet() + QStringLiteral(" font-style: italic;"));
  const auto show = [label](const QString& text) { label->setText(QLatin1Char('(') + text + QLatin1Char(')')); };
  show(size.value());
  size.listen(label, show);
  return label;
}

namespace {

// `block` must refer to an entry that outlives the buttons, as their closures hold it by
// reference. The logic is copied out as a pointer because `c` ends with the build.
QWidget* buildDirectoryActions(const CategoryContext& c, const DirectoryBlock& block) {
  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("directoryActions"));
  auto* line = new QHBoxLayout(actions);
  line->setContentsMargins(0, 0, 0, 0);
  AppSystemSettingsState& state = c.state;
  Logic* logic = &c.logic;
  line->addWidget(textButton(shell::trKey("打开目录"), "openDirButton", [logic, &block] { (logic->*block.open)(); }));
  auto* set = textButton(shell::trKey("设置目录"), "setDirButton",
                         [logic, &block] { core::launch((logic->*block.set)(), "setDirectory"); });
  // One busy flag is shared by the three folders: while one is being set or reset, the set and
  // reset buttons of every row are disabled. Opening a folder stays possible.
  followEnabled(set, [&state] { return !state.directorySettingBusy.value(); }, {&state.directorySettingBusy});
  line->addWidget(set);
  auto* reset = textButton(shell::trKey("恢复默认"), "resetDirButton",
                           [logic, &block] { core::launch((logic->*block.reset)(), "resetDirectory"); });
  followEnabled(reset, [&state] { return !state.directorySettingBusy.value(); }, {&state.directorySettingBusy});
  core::Rx<bool>& custom = state.*block.custom;
  // Restoring the default is offered only while the folder is a custom one. Visibility follows
  // that flag, and the enabled state follows the busy flag independently.
  reset->setVisible(custom.value());
  custom.listen(reset, [reset](const bool& on) { reset->setVisible(on); });
  line->addWidget(reset);
  return actions;
}

QWidget* buildDirectoryPath(core::Rx<QString>& path) {
  auto* label = plainLabel(path.value(), 12, RowColours::current().secondary);
  label->setObjectName(QStringLiteral("directoryPath"));
  label->setMinimumWidth(1);
  // Together with the minimum width of 1 this lets the label shrink below the length of its text,
  // so a long path does not force the row wider. The tooltip set below still gives the full path
  // when the label is cut off.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  const auto show = [label](const QString& text) {
    label->setText(text);
    label->setToolTip(text);
    // An empty path hides the label, so it leaves no blank line under the row.
    label->setVisible(!text.isEmpty());
  };
  show(path.value());
  path.listen(label, show);
  return label;
}

}  // namespace

Rows buildSecuritySettings(const CategoryContext& c) {
  AppSystemSettingsState& state = c.state;
  Rows rows{bindingRow(c, shell::trKey("手机绑定"), &model::UserModel::phone, "phoneRow"),
            bindingRow(c, shell::trKey("邮箱绑定"), &model::UserModel::email, "emailRow")};
  auto* traces =
      new SettingsRow(shell::trKey("清除在本机登录的痕迹"), shell::trKey("清除后登录需要重新输入账号和密码"));
  traces->setObjectName(QStringLiteral("clearTracesRow"));
  traces->addControl(textButton(shell::trKey("清除"), "clearTracesButton", [logic = &c.logic] {
    core::launch(logic->onClickDelPasswordHistory(), "delPasswordHistory");
  }));
  rows.push_back(traces);
  // The row and the gap above it only while a choice is known.
  auto* autoLogin = new SettingsRow(shell::trKey("自动登录"), shell::trKey("启动程序后将保持最近一次的登录状态"));
  autoLogin->setObjectName(QStringLiteral("autoLoginRow"));
  // The gap above is part of the row's own margins and so disappears with the row when it is
  // hidden.
  autoLogin->column()->setContentsMargins(0, 16, 0, 8);
  autoLogin->addControl(boundOptionalSwitch(
      state.isAutoLogin, [logic = &c.logic](bool on) { logic->setAutoLogin(on); }, "autoLoginSwitch"));
  // What counts is whether a value exists, not what it is: a stored "false" shows the row with the
  // switch off, and only a missing value hides it.
  autoLogin->setVisible(state.isAutoLogin.value().has_value());
  state.isAutoLogin.listen(autoLogin,
                           [autoLogin](const std::optional<bool>& on) { autoLogin->setVisible(on.has_value()); });
  rows.push_back(autoLogin);
  return rows;
}

Rows buildVideoSettings(const CategoryContext& c) {
  Rows rows;
  // Iterates by reference on purpose: buildDirectoryActions passes the entry on to closures, and a
  // copy made for the loop would be gone before the first click.
  for (const DirectoryBlock& block : kDirectoryBlocks) {
    auto* row = new SettingsRow(shell::trKey(block.title), shell::trKey(block.note));
    row->setObjectName(QString::fromLatin1(block.name));
    // Member access binds tighter than `.*`, so this reads as (c.state).*(block.size), the size
    // value of this state for this folder.
    row->titleLine()->insertWidget(1, sizeLabel(c.state.*block.size));
    row->addControl(buildDirectoryActions(c, block));
    row->column()->addWidget(buildDirectoryPath(c.state.*block.path));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace pages::system_settings
