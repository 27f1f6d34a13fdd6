#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <functional>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_language_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_plan_common/plan_icons.h"
#include "pages/chrome/dialog_page_title.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace monitor_judge_page {
namespace {

using namespace std::chrono_literals;

constexpr int kJudgePersonGlyph = 0xE80F;  // the settings font's person
constexpr int kJudgeIconSize = 40;

bool polishInterface() {
  auto* languages = core::tryFind<model::ILanguageProvider>();
  const auto code = languages ? languages->getCurrentLanguageCode() : std::nullopt;
  return code && code->substr(0, 2) == "pl";
}

QFrame* divider(const shell::AppThemeData& theme) {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(colourOf(theme.dividerColor).name(QColor::HexArgb)));
  return line;
}

QLabel* note(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("font-size: 12pt; color: #9E9E9E;"));
  return label;
}

// A label and, at its end, a progress mark while busy or else a switch that follows the
// device (a click asks for the change; the device's answer moves the switch).
QWidget* switchRow(const QString& name, const QString& title, bool greyed, bool on, bool busy,
                   std::function<void(bool)> changed) {
  auto* row = new QWidget;
  row->setObjectName(name);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 12, 0, 12);
  auto* label = new QLabel(title);
  label->setStyleSheet(greyed ? QStringLiteral("font-size: 15pt; color: #BDBDBD;") : QStringLiteral("font-size: 15pt;"));
  line->addWidget(label, 1);
  if (busy) {
    auto* progress = new QProgressBar;
    progress->setObjectName(name + QStringLiteral("Busy"));
    progress->setRange(0, 0);
    progress->setFixedSize(40, 6);
    progress->setTextVisible(false);
    line->addWidget(progress);
    return row;
  }
  auto* toggle = new QCheckBox;
  toggle->setObjectName(name + QStringLiteral("Switch"));
  toggle->setChecked(on);
  QObject::connect(toggle, &QCheckBox::clicked, toggle, [toggle, changed = std::move(changed)](bool wanted) {
    toggle->setChecked(!wanted);  // the switch follows the model
    changed(wanted);
  });
  line->addWidget(toggle);
  return row;
}

}  // namespace
}  // namespace monitor_judge_page

using namespace monitor_judge_page;

QWidget* AppDoorbellMonitorJudgePage::buildLayout() {
  AppDoorbellMonitorJudgeLogic& logic = controller();
  AppDoorbellMonitorJudgeState& state = logic.state();
  const model::ModelPtr device = state.deviceModel;
  const shell::AppThemeData theme = currentTheme();
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("monitorJudgePage"));
  root->setAttribute(Qt::WA_StyledBackground);
  root->setStyleSheet(QStringLiteral("QWidget#monitorJudgePage { background: %1; }").arg(colourOf(theme.cardColor).name()));
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QString name = device ? QString::fromStdString(device->name.value()) : QString();
  column->addLayout(makeDialogPageTitle(name, QStringLiteral("monitorJudgeTitle"), QStringLiteral("monitorJudgeClose")));

  auto* body = new QWidget;
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(24, 10, 24, 10);
  auto* heading = new QHBoxLayout;
  heading->addWidget(plans::planIcon(kJudgePersonGlyph, kJudgeIconSize, colourOf(theme.primary)), 0, Qt::AlignTop);
  auto* headingText = new QVBoxLayout;
  auto* title = new QLabel(polishInterface() ? shell::trKey("人形判断：") : shell::trKey("人形判断"));
  title->setObjectName(QStringLiteral("monitorJudgeHeading"));
  title->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
  headingText->addWidget(title);
  headingText->addWidget(note(shell::trKey("仅有人出现时触发报警，此功能可以有效提高报警准确度")));
  heading->addLayout(headingText, 1);
  rows->addLayout(heading);
  rows->addWidget(divider(theme));

  // The switches' part, rebuilt whenever what it shows changes.
  auto* switches = new QWidget;
  auto* switchColumn = new QVBoxLayout(switches);
  switchColumn->setContentsMargins(0, 0, 0, 0);
  rows->addWidget(switches);
  rows->addStretch();
  if (device) {
    QPointer<AppDoorbellMonitorJudgeLogic> guarded(&logic);
    auto fill = [switches, switchColumn, device, guarded, &state, theme] {
      while (QLayoutItem* item = switchColumn->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
          widget->hide();
          widget->setParent(nullptr);  // gone from the page at once, deleted after this turn
          widget->deleteLater();
        }
        delete item;
      }
      const bool judging = device->humanSwitch.value().value_or(false);
      switchColumn->addWidget(switchRow(QStringLiteral("humanoidJudgement"), shell::trKey("人形判断"), false, judging,
                                        state.huamJudgeLoading.value(), [guarded](bool on) {
                                          if (guarded) core::launch(guarded->switches().humanoidSwitch(on), "humanoid judgement");
                                        }));
      switchColumn->addWidget(divider(theme));
      switchColumn->addWidget(note(shell::trKey("检测精准度可能根据一天中的时间和相机角度的因素而变化")));
      if (!PeopleCellLogic::framingOffered(*device)) return;
      switchColumn->addWidget(divider(theme));
      switchColumn->addWidget(switchRow(QStringLiteral("humanoidFraming"), shell::trKey("人形框定"), !judging,
                                        device->humanFrame.value() == 1, state.humanFramLoading.value(),
                                        [guarded, judging, switches](bool on) {
                                          if (!judging) {
                                            widgets::showAppSnackBar(switches, shell::trKey("请先开启“人形判断”"), 2s);
                                            return;
                                          }
                                          if (guarded) core::launch(guarded->switches().setHumanFraming(on), "humanoid framing");
                                        }));
      switchColumn->addWidget(divider(theme));
      switchColumn->addWidget(note(shell::trKey("在实时视频里面会自动框出人")));
    };
    // Several values change in one turn: the part is filled once after them.
    auto* pending = new QTimer(switches);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, switches, fill);
    const auto changed = [pending](const auto&) { pending->start(); };
    device->humanSwitch.listen(switches, changed);
    device->humanFrame.listen(switches, changed);
    device->supportHumanoidFrame.listen(switches, changed);
    state.huamJudgeLoading.listen(switches, changed);
    state.humanFramLoading.listen(switches, changed);
    fill();
  }
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(body);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  column->addWidget(scroll, 1);
  return root;
}

}  // namespace pages
