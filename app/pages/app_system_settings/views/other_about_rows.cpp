// The other and about categories.
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "pages/app_system_settings/app_system_settings_logic.h"
#include "pages/app_system_settings/views/agreement_dialog.h"
#include "pages/app_system_settings/views/category_rows.h"
#include "pages/app_system_settings/views/settings_rows.h"
#include "pages/app_system_settings/wide_view/wideview.h"
#include "pages/chrome/text_marquee.h"
#include "shell/brand/app_global.h"
#include "translations/tr.h"
#include "widgets/controls/switch_button.h"

namespace pages::system_settings {

namespace {

// Builds the switch row and adds three more parts below it in the row's column: the warning, the
// note about the documents and the line with their folder. The order of the addWidget calls is the
// order on screen.
QWidget* aiBlock(const CategoryContext& c) {
  AppSystemSettingsState& state = c.state;
  const RowColours colours = RowColours::current();
  // A key is one literal: not to be split.
  // clang-format off
  const QString note = shell::trKey("开启后，本机其它程序可通过本机通信通道向客户端发送指令，例如打开设备直播。仅在信任当前电脑环境和调用工具时开启。");
  // clang-format on
  auto* row = new SettingsRow(shell::trKey("外部 AI 控制"), note);
  row->setObjectName(QStringLiteral("aiCommandRow"));
  auto* busy = new QProgressBar;
  busy->setObjectName(QStringLiteral("aiCommandBusy"));
  // An equal minimum and maximum of 0 makes QProgressBar show an endless busy animation in place
  // of a percentage.
  busy->setRange(0, 0);
  busy->setFixedSize(20, 20);
  busy->setTextVisible(false);
  auto* toggle = boundSwitch(
      state.aiCommandEnabled, nullptr,
      [logic = &c.logic](bool on) { core::launch(logic->setAiCommandEnabled(on), "setAiCommandEnabled"); },
      "aiCommandSwitch");
  // Switch and busy bar take turns in the same row, so the switch cannot be clicked again while a
  // change is running. That is why boundSwitch gets no busy value above. The state is applied once
  // now, since a change may already be under way when the page is built, and afterwards through
  // the listener.
  const auto showBusy = [busy, toggle](bool running) {
    busy->setVisible(running);
    toggle->setVisible(!running);
  };
  showBusy(state.aiCommandBusy.value());
  state.aiCommandBusy.listen(toggle, showBusy);
  row->addControl(busy);
  row->addControl(toggle);
  auto* warning = plainLabel(
      shell::trKey("安全风险：恶意或未授权程序可能触发设备预览、暴露设备名称或操作日志；不使用时建议保持关闭。"), 12,
      QColor(0xE5, 0x39, 0x35));
  warning->setWordWrap(true);
  row->column()->addWidget(warning);
  // The note names the examples the exported documents hold on this system.
#ifdef Q_OS_WIN
  const QString docsText = shell::trKey(
      "外部 AI 工具接入前请先阅读技能文档和 PowerShell 示例。文档会随安装包内置，并导出到当前平台的应用支持目录。");
#else
  const QString docsText = shell::trKey(
      "外部 AI 工具接入前请先阅读技能文档和 socat、python3 示例。文档会随安装包内置，并导出到当前平台的应用支持目录。");
#endif
  auto* docsNote = plainLabel(docsText, 12, colours.secondary);
  docsNote->setWordWrap(true);
  row->column()->addWidget(docsNote);
  auto* docsLine = new QHBoxLayout;
  auto* docs = plainLabel(QString(), 12, colours.secondary);
  docs->setObjectName(QStringLiteral("aiCommandDocs"));
  docs->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The Ignored policy keeps a long path from widening the row: the label's own width hint has no
  // effect, and it takes the room that the copy button leaves, through the stretch of 1 below.
  docs->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // An empty folder is shown as "--" after the caption, so the line keeps its shape until a folder
  // is known.
  const auto showDocs = [docs](const QString& folder) {
    docs->setText(shell::trKey("技能文档位置") + QStringLiteral(": ") +
                  (folder.isEmpty() ? QStringLiteral("--") : folder));
  };
  showDocs(state.aiCommandDocsDirectory.value());
  state.aiCommandDocsDirectory.listen(docs, showDocs);
  docsLine->addWidget(docs, 1);
  docsLine->addWidget(textButton(shell::trKey("复制路径"), "copyDocsButton",
                                 [logic = &c.logic] { logic->onClickCopyAiCommandDocsDir(); }));
  row->column()->addLayout(docsLine);
  return row;
}

// The Zelmora edition's banner: its welcome line between the two pictures' places.
QWidget* zelmoraBanner() {
  auto* banner = new QWidget;
  banner->setObjectName(QStringLiteral("zelmoraBanner"));
  banner->setFixedHeight(113);
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* text = plainLabel(shell::trKey("欢迎使用Zelmora桌面客户端，点击访问官网"), 15, RowColours::current().text);
  text->setObjectName(QStringLiteral("zelmoraWelcome"));
  auto* line = new TextMarquee(text, MarqueeTiming{});  // clipped to the room left
  line->setObjectName(QStringLiteral("zelmoraWelcomeMarquee"));
  row->addWidget(line, 1);
  return banner;
}

// By the package's app name: the Wideview banner, the Zelmora banner or nothing.
QWidget* buildBannerCard(const CategoryContext& c) {
  // The name is compared exactly, including upper and lower case. A name that matches none of
  // those below leaves the pointer null, and buildOtherSettings then adds no card.
  const std::string app = shell::AppGlobal::packageInfo().appName;
  QWidget* banner = nullptr;
  if (app == "Ruvo Pro" || app == "Corvane Durud" || app == "Faldor")
    banner = new Wideview;
  else if (app == "Zelmora")
    banner = zelmoraBanner();
  if (!banner) return nullptr;
  // The whole card reacts to the click. If the address cannot be opened, the error text goes to
  // the log and nothing more happens here.
  return myCard(banner, [logic = &c.logic] {
    if (const core::Result<> opened = logic->openBannerUrl(); !opened) KQLog::error(opened.errorMessage);
  });
}

}  // namespace

Rows buildOtherSettings(const CategoryContext& c) {
  auto* logs = new SettingsRow(shell::trKey("程序日志"), shell::trKey("程序运行的日志信息都将保存此目录"));
  logs->setObjectName(QStringLiteral("kqlogRow"));
  // Index 1 puts the size second in the title line, directly behind the first item. The label
  // follows the value on its own, so no listener is needed in this builder.
  logs->titleLine()->insertWidget(1, sizeLabel(c.state.kqlogDirSize));
  logs->addControl(
      textButton(shell::trKey("打开目录"), "openLogDirButton", [logic = &c.logic] { logic->onClickOpenKqlogDir(); }));
  Rows rows{logs};
  // The log row is always present, while the next two depend on the brand. The banner needs both
  // its flag and an app name known to buildBannerCard, which is why the returned pointer is tested
  // as well.
  if (shell::AppGlobal::brandConfig().enableAiCommand) rows.push_back(aiBlock(c));
  if (shell::AppGlobal::brandConfig().showSettingsBanner)
    if (QWidget* card = buildBannerCard(c)) rows.push_back(card);
  return rows;
}

Rows buildAboutSettings(const CategoryContext& c) {
  const RowColours colours = RowColours::current();
  auto* heading = plainLabel(shell::trKey("软件信息"), 15, colours.text);
  // setStyleSheet replaces the whole sheet, so the bold rule is appended to what plainLabel set;
  // assigning it alone would lose that.
  heading->setStyleSheet(heading->styleSheet() + QStringLiteral(" font-weight: bold;"));
  auto* version = new SettingsRow(shell::trKey("版本"), QString());
  version->setObjectName(QStringLiteral("versionRow"));
  auto* number = plainLabel(QString::fromStdString(shell::AppGlobal::softwareVersion()), 14, colours.secondary);
  number->setObjectName(QStringLiteral("versionValue"));
  version->addControl(number);
  auto* update = new SettingsRow(shell::trKey("检查更新"), QString());
  update->setObjectName(QStringLiteral("checkUpdateRow"));
  auto* check = textButton(shell::trKey("检查"), "checkUpdateButton",
                           [logic = &c.logic] { core::launch(logic->onClickCheckAppUpdate(), "checkAppUpdate"); });
  // Must come before the dot is placed, as its position is computed from this minimum width.
  check->setMinimumWidth(48);
  auto* dot = updateBadgeDot(check);
  // The button has not been laid out yet, so its minimum width is used, not its current one. The
  // dot's right edge ends 2 pixels inside that width: a dot 8 pixels wide would stand at x = 48 -
  // 2 - 8 = 38.
  dot->move(check->minimumWidth() - 2 - dot->width(), 4);
  update->addControl(check);
  // Makes one agreement line. The address is passed as a function and called only on the click, so
  // the dialog gets the value valid at that moment. titleKey is kept as a bare pointer, so callers
  // must pass a string literal. It is translated here for the caption, while the dialog receives
  // the key itself. A click after the page is gone does nothing.
  const auto agreementButton = [page = QPointer<QWidget>(c.page)](const char* titleKey, const char* name,
                                                                  std::optional<std::string> (*address)()) {
    auto* button = textButton(shell::trKey(titleKey), name, [page, titleKey, address] {
      if (page) core::launch(showAgreementWebDialog(page, titleKey, address()), "agreement dialog");
    });
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button);
    // The stretch takes the spare width, so the button keeps its own size at the left and is not
    // drawn across the row.
    row->addStretch(1);
    return line;
  };
  // Rows holds plain QWidget pointers, so a bare label and wrapped buttons can stand beside real
  // SettingsRow objects.
  return {heading, version, update,
          agreementButton(shell::trNoop("用户协议"), "userAgreementButton", &shell::AppGlobal::userAgreementUrl),
          agreementButton(shell::trNoop("隐私政策"), "privacyPolicyButton", &shell::AppGlobal::privacyPolicyUrl)};
}

}  // namespace pages::system_settings
