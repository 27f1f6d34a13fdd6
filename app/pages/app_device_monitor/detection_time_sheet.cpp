#include "pages/app_device_monitor/detection_time_sheet.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "core/coro.h"
#include "core/dialogs.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/app_device_monitor_logic.h"
#include "pages/chrome/theme_access.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages {
namespace detection_time_sheet {
namespace {

constexpr int kSheetWidth = 520;
constexpr int kCancelled = 2;  // the dialog result of "取消"

struct Option {
  const char* code;
  const char* title;
};
constexpr std::array<Option, 4> kOptions{{{"0", "全天侦测"}, {"1", "仅白天侦测"}, {"2", "仅夜间侦测"}, {"3", "自定义时间段"}}};

std::string sheetLanguage() {
  return shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language;
}

QString subtitleOf(const QString& code) {
  if (code == QStringLiteral("0")) return shell::trKey("全天24小时启用智能侦测");
  if (code == QStringLiteral("3")) return shell::trKey("自定义侦测报警的时间段");
  return DetectionTimeLogic::rangeText(code, sheetLanguage());
}

QPushButton* flatButton(const QString& text, const QString& name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace
}  // namespace detection_time_sheet

using namespace detection_time_sheet;

QCoro::Task<std::optional<bool>> showCustomModalBottomSheet(AppDeviceMonitorLogic& logic) {
  QPointer<AppDeviceMonitorLogic> alive(&logic);
  DetectionTimeLogic& time = logic.detectionTime();
  time.initSelect();
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  if (!device) co_return std::nullopt;
  const shell::AppThemeData theme = currentTheme();
  const QString primary = colourOf(theme.primary).name();

  auto* sheet = new QDialog;
  sheet->setObjectName(QStringLiteral("detectionTimeSheet"));
  sheet->setFixedSize(kSheetWidth, DetectionTimeLogic::sheetHeight(sheetLanguage()));
  sheet->setStyleSheet(QStringLiteral("QDialog#detectionTimeSheet { background: %1; border-radius: 16px; }")
                           .arg(colourOf(theme.cardColor).name()));
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(20, 12, 20, 16);
  auto* header = new QHBoxLayout;
  auto* heading = new QLabel(shell::trKey("选择侦测模式"));
  heading->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold;"));
  header->addWidget(heading, 1);
  QPushButton* cancel = flatButton(shell::trKey("取消"), QStringLiteral("sheetCancel"));
  header->addWidget(cancel);
  column->addLayout(header);

  const bool hasPlans = !device->actionPlans.value().empty();
  for (const Option& option : kOptions) {
    const QString code = QString::fromLatin1(option.code);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("detectionOption%1").arg(code));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    auto* texts = flatButton({}, QStringLiteral("optionTexts"));
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(shell::trKey(option.title));
    title->setObjectName(QStringLiteral("optionTitle"));
    auto* subtitle = new QLabel(subtitleOf(code));
    subtitle->setObjectName(QStringLiteral("optionSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    textColumn->addWidget(title);
    textColumn->addWidget(subtitle);
    texts->setMinimumHeight(52);
    line->addWidget(texts, 1);
    if (code == QStringLiteral("3")) {
      auto* status = new QLabel(hasPlans ? shell::trKey("开启") : shell::trKey("关闭"));
      status->setObjectName(QStringLiteral("customStatus"));
      status->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
      line->addWidget(status);
      line->addWidget(new QLabel(QStringLiteral("›")));
    }
    auto* mark = flatButton({}, QStringLiteral("optionMark"));
    mark->setFixedSize(28, 28);
    line->addWidget(mark);
    const auto follow = [title, mark, code, primary](const std::optional<QString>& chosen) {
      const bool on = chosen == code;
      mark->setText(on ? QStringLiteral("●") : QStringLiteral("○"));
      mark->setProperty("chosen", on);
      mark->setStyleSheet(QStringLiteral("color: %1; font-size: 18pt; border: none;").arg(on ? primary : QStringLiteral("#BDBDBD")));
      title->setStyleSheet(on ? QStringLiteral("color: %1; font-size: 13pt;").arg(primary) : QStringLiteral("font-size: 13pt;"));
    };
    follow(time.detectionSelect.value());
    time.detectionSelect.listen(mark, follow);
    const bool custom = code == QStringLiteral("3");
    QObject::connect(texts, &QPushButton::clicked, sheet, [&time, code, custom] {
      if (custom) return core::launch(time.jump(), "plan list");
      time.detectionSelect.set(code);
    });
    QObject::connect(mark, &QPushButton::clicked, sheet, [&time, code, custom, device] {
      if (custom && device->actionPlans.value().empty()) return core::launch(time.jump(), "plan list");
      time.detectionSelect.set(code);
    });
    column->addWidget(row);
  }
  column->addStretch(1);
  QPushButton* ok = flatButton(shell::trKey("确定"), QStringLiteral("sheetOk"));
  ok->setMinimumHeight(44);
  ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 22px; font-size: 14pt; }").arg(primary));
  column->addWidget(ok);
  QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->done(kCancelled); });
  QObject::connect(ok, &QPushButton::clicked, sheet, [sheet, &time] {
    core::launch(time._ok(), "detection-time choice");
    sheet->accept();
  });
  const int result = co_await core::execDialog(sheet);
  if (!alive) co_return std::nullopt;
  if (result == QDialog::Accepted) co_return true;
  if (result == kCancelled) co_return false;
  co_return std::nullopt;
}

}  // namespace pages
