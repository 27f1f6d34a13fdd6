#include "pages/app_device_monitor/monitor_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/coro.h"
#include "core/dialogs.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/app_device_monitor_logic.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace pages {
namespace monitor_dialogs {
namespace {

constexpr int kLeastWidth = 420;
constexpr int kLeastHeight = 480;

QSize dialogSize() {
  const QWidget* window = QApplication::activeWindow();
  const QSize host = window ? window->size() : QSize(1460, 820);
  return {std::max(kLeastWidth, host.width() / 2), std::max(kLeastHeight, host.height() * 8 / 10)};
}

struct Frame {
  QDialog* dialog;
  QVBoxLayout* column;
};

// The dialog with its header (the camera's name, a close button), the heading glyph, the
// title and the remark under it.
Frame frame(const char* name, const QString& deviceName, const QString& glyph, const QString& title,
            const QString& remark) {
  const shell::AppThemeData theme = currentTheme();
  auto* dialog = new QDialog;
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setFixedSize(dialogSize());
  dialog->setStyleSheet(QStringLiteral("QDialog#%1 { background: %2; border-radius: 12px; }")
                            .arg(dialog->objectName(), colourOf(theme.dialogBackground).name()));
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 12, 24, 16);
  auto* header = new QHBoxLayout;
  auto* heading = new QLabel(deviceName);
  heading->setObjectName(QStringLiteral("dialogDeviceName"));
  heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
  header->addWidget(heading, 1);
  auto* close = new QPushButton(QStringLiteral("✕"));
  close->setObjectName(QStringLiteral("dialogClose"));
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setFixedSize(32, 32);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  header->addWidget(close);
  column->addLayout(header);
  auto* icon = new QLabel(glyph);
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(QStringLiteral("color: %1; font-size: 30pt;").arg(colourOf(theme.primary).name()));
  column->addWidget(icon);
  auto* titleLabel = new QLabel(title);
  titleLabel->setAlignment(Qt::AlignCenter);
  titleLabel->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold;"));
  column->addWidget(titleLabel);
  auto* remarkLabel = new QLabel(remark);
  remarkLabel->setAlignment(Qt::AlignCenter);
  remarkLabel->setWordWrap(true);
  remarkLabel->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 11pt;"));
  column->addWidget(remarkLabel);
  column->addSpacing(12);
  return {dialog, column};
}

// One choice: its mark (filled when chosen), its title and subtitle; a tap anywhere picks it.
QPushButton* choiceRow(const QString& name, const QString& title, const QString& subtitle, bool chosen,
                       const QString& tag = {}) {
  const QString primary = colourOf(currentTheme().primary).name();
  auto* row = new QPushButton;
  row->setObjectName(name);
  row->setFlat(true);
  row->setCursor(Qt::PointingHandCursor);
  row->setMinimumHeight(56);
  row->setProperty("chosen", chosen);
  row->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(4, 6, 4, 6);
  auto* mark = new QLabel(chosen ? QStringLiteral("●") : QStringLiteral("○"));
  mark->setObjectName(QStringLiteral("choiceMark"));
  mark->setStyleSheet(QStringLiteral("color: %1; font-size: 18pt;").arg(chosen ? primary : QStringLiteral("#BDBDBD")));
  line->addWidget(mark);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleLabel = new QLabel(title);
  titleLabel->setObjectName(QStringLiteral("choiceTitle"));
  titleLabel->setStyleSheet(chosen ? QStringLiteral("color: %1; font-size: 13pt;").arg(primary)
                                   : QStringLiteral("font-size: 13pt;"));
  if (tag.isEmpty()) {
    texts->addWidget(titleLabel);
  } else {
    auto* heading = new QHBoxLayout;
    heading->addWidget(titleLabel);
    auto* tagLabel = new QLabel(tag);
    tagLabel->setObjectName(QStringLiteral("choiceTag"));
    tagLabel->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 4px; padding: 0 4px; font-size: 9pt;")
                                .arg(primary));
    heading->addWidget(tagLabel);
    heading->addStretch(1);
    texts->addLayout(heading);
  }
  if (!subtitle.isEmpty()) {
    auto* subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setObjectName(QStringLiteral("choiceSubtitle"));
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 11pt;"));
    texts->addWidget(subtitleLabel);
  }
  line->addLayout(texts, 1);
  // A button takes no height from its layout: make room for a wrapped subtitle.
  const int width = dialogSize().width() - 48;
  row->setMinimumHeight(std::max(56, line->totalHeightForWidth(width)));
  return row;
}

void clearRows(QVBoxLayout* rows) {
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace
}  // namespace monitor_dialogs

using namespace monitor_dialogs;

QCoro::Task<void> showSwitchVideoTimeDialog(AppDeviceMonitorLogic& logic) {
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  if (!device) co_return;
  VideoTimeLogic& time = logic.videoTime();
  // The marks follow the length the model holds now (read by the load).
  co_await time.initVideoTimeSelectModel(false);
  Frame shown = frame("videoTimeDialog", QString::fromStdString(device->name.value()), QStringLiteral("◷"),
                      shell::trKey("视频录制长度"), shell::trKey("设置时间越长，电池的续航时间将会越短"));
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  shown.column->addWidget(list);
  shown.column->addStretch(1);
  const auto rebuild = [rows, &time](const auto&) {
    clearRows(rows);
    for (const VideoDurationModel& choice : time._sampleData) {
      QPushButton* row = choiceRow(QStringLiteral("durationOption%1").arg(choice.duration), choice.title,
                                   choice.subtitle, choice.isSelected);
      const int duration = choice.duration;
      QObject::connect(row, &QPushButton::clicked, row, [&time, duration] {
        core::launch(time._clickDurationCell(duration), "record length");
      });
      rows->addWidget(row);
    }
  };
  rebuild(0);
  time._videoDuration.listen(list, rebuild);
  (void)co_await core::execDialog(shown.dialog);
}

QCoro::Task<void> showSwitchFrequencyDialog(AppDeviceMonitorLogic& logic) {
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  if (!device) co_return;
  FrequencyLevelLogic& frequency = logic.frequencyLevel();
  FrequencyDetectionLogic& interval = logic.frequencyDetection();
  frequency.initSelectFrequenModel();
  interval.initFrequency2SampleData();
  const bool intervals = FrequencyDetectionLogic::showsIntervalList(*device);
  Frame shown = frame("frequencyDialog", QString::fromStdString(device->name.value()), QStringLiteral("≋"),
                      shell::trKey("运动检测频率"), shell::trKey("设置设备检查运动的频率"));
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  shown.column->addWidget(list);
  shown.column->addStretch(1);
  // One row of either list; an interval choice shows "间隔" and its seconds instead of the subtitle.
  const auto addChoice = [rows](size_t index, const FrequenModel& choice, std::function<void()> chosen) {
    const QString subtitle = choice.detectionInterval
                                 ? shell::trKey("间隔") + QString::number(*choice.detectionInterval) + QStringLiteral("S")
                                 : choice.subtitle;
    QPushButton* row = choiceRow(QStringLiteral("frequencyOption%1").arg(index), choice.title, subtitle,
                                 choice.isSelected, choice.markTitle);
    row->setMinimumHeight(100);
    QObject::connect(row, &QPushButton::clicked, row, std::move(chosen));
    rows->addWidget(row);
  };
  const auto rebuild = [rows, intervals, addChoice, &frequency, &interval](const auto&) {
    clearRows(rows);
    if (intervals) {
      for (size_t index = 0; index < interval.sampleData2.size(); ++index)
        addChoice(index, interval.sampleData2[index], [&interval, index] {
          core::launch(interval.cells().clickFrequenCell(index), "detection interval");
        });
      return;
    }
    for (size_t index = 0; index < frequency.sampleData.size(); ++index)
      addChoice(index, frequency.sampleData[index], [&frequency, index] {
        core::launch(frequency.clickFrequenCell(index), "detection frequency");
      });
  };
  rebuild(0);
  frequency.selectedLevel.listen(list, rebuild);
  interval.selectedLevel2.listen(list, rebuild);
  interval.sampleData2.listen(list, rebuild);
  (void)co_await core::execDialog(shown.dialog);
}

QCoro::Task<void> showSirenDialog(AppDeviceMonitorLogic& logic) {
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  if (!device) co_return;
  AlarmLightLogic& lights = logic.alarmLights();
  Frame shown = frame("sirenDialog", QString::fromStdString(device->name.value()), QStringLiteral("⚠"),
                      shell::trKey("警笛"), shell::trKey("当触发报警的时候警笛会响起"));
  auto* line = new QHBoxLayout;
  auto* label = new QLabel(shell::trKey("警笛"));
  label->setStyleSheet(QStringLiteral("font-size: 13pt;"));
  line->addWidget(label, 1);
  auto* toggle = new QCheckBox;
  toggle->setObjectName(QStringLiteral("sirenSwitch"));
  line->addWidget(toggle);
  shown.column->addLayout(line);
  shown.column->addStretch(1);
  const auto follow = [toggle](const std::optional<bool>& on) {
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(on.value_or(false));
  };
  follow(device->alarmSirenMode.value());
  device->alarmSirenMode.listen(toggle, follow);
  QObject::connect(toggle, &QCheckBox::toggled, toggle,
                   [&lights](bool on) { core::launch(lights.controlSirenMode(on), "siren"); });
  (void)co_await core::execDialog(shown.dialog);
}

}  // namespace pages
