#include "pages/app_device_working_mode/feature_cells.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_plan_common/plan_icons.h"
#include "pages/app_device_working_mode/app_device_working_mode_logic.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace feature_cells {
namespace {

const QColor kRecommended{0x43, 0xA0, 0x47};
const QColor kCostly{0xFB, 0x8C, 0x00};
constexpr int kIconSize = 35;
constexpr int kWakeGlyph = 0xE801;
constexpr int kPersonGlyph = 0xE80F;  // the settings font's person
constexpr int kMotionGlyph = 0xE813;  // the settings font's motion
constexpr int kCardGlyph = 0xE820;    // the settings font's memory card

// A row of the section: an 80-pixel icon area, then the title line and the power line.
class FeatureRow final : public QWidget {
 public:
  FeatureRow(const QString& objectName, int glyph, std::function<void()> onClick)
      : onClick_(std::move(onClick)), lines_(new QVBoxLayout) {
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(objectName, colourOf(currentTheme().cardColor).name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 20, 10, 15);
    QLabel* icon = glyph ? plans::planIcon(glyph, kIconSize, colourOf(currentTheme().primary)) : new QLabel;
    icon->setFixedWidth(80);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    lines_->setSpacing(5);
    row->addLayout(lines_, 1);
    if (onClick_) setCursor(Qt::PointingHandCursor);
  }
  QHBoxLayout* titleLine(const QString& title) {
    auto* line = new QHBoxLayout;
    auto* label = new QLabel(title);
    label->setStyleSheet(QStringLiteral("font-size: 16pt;"));
    line->addWidget(label, 1);
    lines_->addLayout(line);
    return line;
  }
  void note(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 12pt; color: #9E9E9E;"));
    lines_->addWidget(label);
  }
  void powerLine(bool recommended) {
    auto* label = new QLabel(recommended ? shell::trKey("使用了推荐的设置") : shell::trKey("当前设置会消耗较多的电力"));
    label->setObjectName(recommended ? QStringLiteral("recommendedLine") : QStringLiteral("costlyLine"));
    label->setStyleSheet(QStringLiteral("font-size: 14pt; color: %1;").arg((recommended ? kRecommended : kCostly).name()));
    lines_->addWidget(label);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && onClick_ && rect().contains(event->pos())) onClick_();
  }

 private:
  std::function<void()> onClick_;
  QVBoxLayout* lines_;
};

QLabel* valueLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("featureValue"));
  label->setStyleSheet(QStringLiteral("font-size: 15pt;"));
  return label;
}

}  // namespace
}  // namespace feature_cells

using namespace feature_cells;

QWidget* buildFeatureTitle() {
  auto* title = new QLabel(shell::trKey("功能用电量"));
  title->setObjectName(QStringLiteral("featurePowerTitle"));
  title->setContentsMargins(15, 15, 15, 10);
  title->setStyleSheet(QStringLiteral("font-size: 17pt;"));
  return title;
}

QWidget* buildAutoCell(const std::shared_ptr<model::DeviceModel>& device) {
  std::weak_ptr<model::DeviceModel> weak = device;
  auto* row = new FeatureRow(QStringLiteral("AutoCell"), kWakeGlyph, [weak] {
    if (auto held = weak.lock()) core::launch(clickAutoCell(held), "automatic wake-up");
  });
  QHBoxLayout* line = row->titleLine(shell::trKey("自动唤醒设备"));
  const std::optional<bool> wake = device->isAutoWakeUp.value();
  if (!wake) {
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("autoWakeBusy"));
    busy->setRange(0, 0);
    busy->setFixedSize(40, 6);
    busy->setTextVisible(false);
    line->addWidget(busy);
    return row;
  }
  line->addWidget(valueLabel(*wake ? shell::trKey("开启") : shell::trKey("关闭")));
  auto* toggle = new QCheckBox;
  toggle->setObjectName(QStringLiteral("autoWakeSwitch"));
  toggle->setChecked(*wake);
  QObject::connect(toggle, &QCheckBox::toggled, toggle, [weak](bool on) {
    auto held = weak.lock();
    if (!held) return;
    held->isAutoWakeUp.set(on);
    core::launch(clickAutoCell(held), "automatic wake-up");
  });
  line->addWidget(toggle);
  row->powerLine(!*wake);
  return row;
}

QCoro::Task<void> clickAutoCell(std::shared_ptr<model::DeviceModel> device) {
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  if (!provider) co_return;
  const std::string field = "autoWakeup";
  (void)co_await provider->updateDeviceInfo(device, field);
}

QString stayLevelName(std::optional<int64_t> level) {
  switch (level.value_or(0)) {
    case 1: return shell::trKey("逗留通知");
    case 2: return shell::trKey("有人经过");
    case 3: return shell::trKey("立即通知");
    default: return {};
  }
}

void clickStayCell() { widgets::showGetSnackBar(shell::trKey("本客户端暂不支持设置,请使用app配置")); }

QWidget* buildHumanCell(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  QPointer<AppDeviceWorkingModeLogic> guarded(&logic);
  auto* row = new FeatureRow(QStringLiteral("HumanCell"), kMotionGlyph, {});
  QHBoxLayout* line = row->titleLine(shell::trKey("运动侦测"));
  const bool on = HumanCellLogic::isOn(*device);
  line->addWidget(valueLabel(on ? shell::trKey("开启") : shell::trKey("关闭")));
  auto* toggle = new QCheckBox;
  toggle->setObjectName(QStringLiteral("motionDetectionSwitch"));
  toggle->setChecked(on);
  QObject::connect(toggle, &QCheckBox::clicked, toggle, [guarded, toggle](bool wanted) {
    toggle->setChecked(!wanted);  // the switch follows the model, not the click
    if (guarded) core::launch(guarded->human().controlAlarmStatus1(wanted), "motion detection");
  });
  line->addWidget(toggle);
  if (device->id.rfind("OR", 0) != 0) row->note(shell::trKey("如果人员活动频繁且不需要进行视频监控，可以选择关闭。"));
  row->powerLine(!on);
  return row;
}

QWidget* buildVideoCell(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  QPointer<AppDeviceWorkingModeLogic> guarded(&logic);
  auto* cell = new QWidget;
  cell->setObjectName(QStringLiteral("VideoCell"));
  auto* column = new QVBoxLayout(cell);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new FeatureRow(QStringLiteral("videoHeader"), kCardGlyph, [guarded] {
    if (guarded) guarded->video().clickVideoCell();
  });
  const bool expanded = logic.state().isExpandedVideoCell.value();
  QHBoxLayout* line = header->titleLine(shell::trKey("视频录制长度"));
  auto* name = valueLabel(VideoCellLogic::lengthName(*device) + (expanded ? QStringLiteral("  ˅") : QStringLiteral("  ›")));
  name->setObjectName(QStringLiteral("videoLengthName"));
  line->addWidget(name);
  header->powerLine(!VideoCellLogic::costsMorePower(*device));
  column->addWidget(header);
  if (!expanded) return cell;
  const auto& choices = logic.state().sampleData.value();
  for (size_t i = 0; i < choices.size(); ++i) {
    auto* row = new FeatureRow(QStringLiteral("videoChoice%1").arg(i), 0, [guarded, i] {
      if (guarded) core::launch(guarded->video().clickDurationCell(i), "record length");
    });
    (void)row->titleLine((choices[i].isSelected ? QStringLiteral("◉  ") : QStringLiteral("○  ")) + choices[i].title);
    row->note(choices[i].subtitle);
    column->addWidget(row);
  }
  return cell;
}

namespace feature_cells {
namespace {

// A frequency-like row: the header (title, current name, hint) toggles the list of
// choices below it.
QWidget* choiceRow(const QString& objectName, const QString& title, const QString& name, bool costly, bool expanded,
                   std::function<void()> onHeader, const std::vector<FrequenModel>& choices,
                   std::function<void(size_t)> onChoice) {
  auto* cell = new QWidget;
  cell->setObjectName(objectName);
  auto* column = new QVBoxLayout(cell);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new FeatureRow(objectName + QStringLiteral("Header"), kMotionGlyph, std::move(onHeader));
  QHBoxLayout* line = header->titleLine(title);
  auto* current = valueLabel(name + (expanded ? QStringLiteral("  ˅") : QStringLiteral("  ›")));
  current->setObjectName(objectName + QStringLiteral("Name"));
  line->addWidget(current);
  header->powerLine(!costly);
  column->addWidget(header);
  if (!expanded) return cell;
  for (size_t i = 0; i < choices.size(); ++i) {
    const FrequenModel& choice = choices[i];
    auto* row = new FeatureRow(objectName + QStringLiteral("Choice%1").arg(i), 0, [onChoice, i] { onChoice(i); });
    QHBoxLayout* top = row->titleLine((choice.isSelected ? QStringLiteral("◉  ") : QStringLiteral("○  ")) + choice.title);
    if (choice.detectionInterval)
      top->addWidget(valueLabel(shell::trKey("间隔") + QString::number(*choice.detectionInterval) + QStringLiteral("S")));
    auto* chip = new QLabel(choice.markTitle);
    chip->setStyleSheet(QStringLiteral("font-size: 11pt; color: %1; border: 1px solid %1; border-radius: 4px; padding: 1px 4px;")
                            .arg(kRecommended.name()));
    top->addWidget(chip);
    if (!choice.detectionInterval && !choice.subtitle.isEmpty()) row->note(choice.subtitle);
    column->addWidget(row);
  }
  return cell;
}

}  // namespace
}  // namespace feature_cells

QWidget* buildPeopleCell(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  QPointer<AppDeviceWorkingModeLogic> guarded(&logic);
  AppDeviceWorkingModeState& state = logic.state();
  auto* cell = new QWidget;
  cell->setObjectName(QStringLiteral("PeopleCell"));
  auto* column = new QVBoxLayout(cell);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new FeatureRow(QStringLiteral("PeopleCellHeader"), kPersonGlyph, [guarded] {
    if (guarded) guarded->people().clickPeopleCell();
  });
  const std::optional<bool> judging = device->humanSwitch.value();
  const bool expanded = state.isExpandedPeopleCell.value();
  QHBoxLayout* line = header->titleLine(shell::trKey("人形判断"));
  const QString value = judging ? (*judging ? shell::trKey("开启") : shell::trKey("关闭")) : QString();
  line->addWidget(valueLabel(value + (expanded ? QStringLiteral("  ˅") : QStringLiteral("  ›"))));
  if (judging) header->powerLine(*judging);
  column->addWidget(header);
  if (!expanded) return cell;
  const auto switchRow = [&](const QString& name, const QString& title, bool onNow, bool busy, bool greyed,
                             std::function<void(bool)> changed, const QString& noteText) {
    auto* row = new FeatureRow(name, 0, {});
    QHBoxLayout* top = row->titleLine(greyed ? QStringLiteral("<span style=\"color:#BDBDBD\">%1</span>").arg(title) : title);
    if (busy) {
      auto* progress = new QProgressBar;
      progress->setRange(0, 0);
      progress->setFixedSize(40, 6);
      progress->setTextVisible(false);
      top->addWidget(progress);
    } else {
      auto* toggle = new QCheckBox;
      toggle->setObjectName(name + QStringLiteral("Switch"));
      toggle->setChecked(onNow);
      QObject::connect(toggle, &QCheckBox::clicked, toggle, [toggle, changed](bool wanted) {
        toggle->setChecked(!wanted);  // the switch follows the model
        changed(wanted);
      });
      top->addWidget(toggle);
    }
    row->note(noteText);
    column->addWidget(row);
  };
  switchRow(QStringLiteral("humanoidJudgement"), shell::trKey("人形判断"), judging.value_or(false),
            state.huamJudgeLoading.value(), false,
            [guarded](bool on) {
              if (guarded) core::launch(guarded->people().humanoidSwitch(on), "humanoid judgement");
            },
            shell::trKey("检测精准度可能根据一天中的时间和相机角度的因素而变化"));
  if (PeopleCellLogic::framingOffered(*device)) {
    const bool judgingOn = judging.value_or(false);
    switchRow(QStringLiteral("humanoidFraming"), shell::trKey("人形框定"), device->humanFrame.value() == 1,
              state.humanFramLoading.value(), !judgingOn,
              [guarded, judgingOn](bool on) {
                if (!judgingOn) {
                  widgets::showGetSnackBar(shell::trKey("请先开启“人形判断”"));
                  return;
                }
                if (guarded) core::launch(guarded->people().setHumanFraming(on), "humanoid framing");
              },
              shell::trKey("在实时视频里面会自动框出人"));
  }
  return cell;
}

QWidget* buildFrequencyCell(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  QPointer<AppDeviceWorkingModeLogic> guarded(&logic);
  return choiceRow(
      QStringLiteral("FrequencyCell"), shell::trKey("运动检测频率"), FrequencyCellLogic::getCurrentFrequencyName(*device),
      FrequencyCellLogic::costsMorePower(*device), logic.state().isExpandedFre.value(),
      [guarded] {
        if (guarded) guarded->frequency().clickMotionCellFrequency();
      },
      logic.state().sampleFrequenData.value(),
      [guarded](size_t i) {
        if (guarded) core::launch(guarded->frequency().clickFrequenCell(i), "detection frequency");
      });
}

QWidget* buildMotionCell(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  QPointer<AppDeviceWorkingModeLogic> guarded(&logic);
  return choiceRow(
      QStringLiteral("MotionCell"), shell::trKey("运动侦测频率"), MotionCellLogic::getLevelName1(device->alarmLevel.value()),
      device->alarmLevel.value() == 3, logic.state().isExpandedMotion.value(),
      [guarded] {
        if (guarded) guarded->motion().clickMotionCell();
      },
      logic.state().sampleFrequenData.value(),
      [guarded](size_t i) {
        if (guarded) core::launch(guarded->motion().clickMotionFrequenCell(i), "motion level");
      });
}

QWidget* buildStayCell(const std::shared_ptr<model::DeviceModel>& device) {
  auto* row = new FeatureRow(QStringLiteral("StayCell"), kPersonGlyph, [] { clickStayCell(); });
  QHBoxLayout* line = row->titleLine(shell::trKey("逗留判断"));
  const std::optional<int64_t> level = device->alarmLevel.value();
  line->addWidget(valueLabel(stayLevelName(level) + QStringLiteral("  ›")));
  row->powerLine(level != 3);
  return row;
}

}  // namespace pages
