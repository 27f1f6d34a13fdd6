#include "pages/app_device_ai_detection/ai_detection_rows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::ai_detection_rows {

int steppedSeconds(int value, int delta) { return std::clamp(value + delta, kMinSeconds, kMaxSeconds); }

QWidget* _buildSwitchRow(const QString& title, const QString& description, bool value, std::function<void(bool)> onChanged) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  auto* texts = new QVBoxLayout;
  auto* heading = new QLabel(title);
  heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
  texts->addWidget(heading);
  auto* note = new QLabel(description);
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 10pt;"));
  texts->addWidget(note);
  line->addLayout(texts, 1);
  auto* toggle = new QCheckBox;
  toggle->setObjectName(QStringLiteral("aiRowSwitch"));
  toggle->setChecked(value);
  QObject::connect(toggle, &QCheckBox::toggled, toggle, [change = std::move(onChanged)](bool on) { change(on); });
  line->addWidget(toggle);
  return row;
}

QWidget* _buildSegmentedRow(const QString& label, const std::vector<int>& values, int current,
                            const std::function<QString(int)>& labelOf, std::function<void(int)> onChanged) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  line->addWidget(new QLabel(label), 1);
  const QString accent = widgets::colourOf(widgets::currentTheme().primary).name();
  for (int value : values) {
    auto* segment = new QPushButton(labelOf(value));
    segment->setObjectName(QStringLiteral("aiSegment_%1").arg(value));
    const bool chosen = value == current;
    segment->setStyleSheet(chosen ? QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 4px 12px;").arg(accent)
                                  : QStringLiteral("padding: 4px 12px;"));
    QObject::connect(segment, &QPushButton::clicked, segment, [onChanged, value, current] {
      if (value != current) onChanged(value);
    });
    line->addWidget(segment);
  }
  return row;
}

QWidget* _buildStepperRow(const QString& label, int seconds, const QString& suffix, std::function<void(int)> onChanged) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  line->addWidget(new QLabel(label), 1);
  auto* down = new QPushButton(QStringLiteral("\u2212"));
  down->setObjectName(QStringLiteral("aiStepDown"));
  down->setToolTip(shell::trKey("减少"));
  down->setEnabled(seconds > kMinSeconds);
  auto* shown = new QLabel(QString::number(seconds) + suffix);
  shown->setObjectName(QStringLiteral("aiStepValue"));
  shown->setAlignment(Qt::AlignCenter);
  shown->setMinimumWidth(72);
  auto* up = new QPushButton(QStringLiteral("+"));
  up->setObjectName(QStringLiteral("aiStepUp"));
  up->setToolTip(shell::trKey("增加"));
  up->setEnabled(seconds < kMaxSeconds);
  QObject::connect(down, &QPushButton::clicked, down, [onChanged, seconds] { onChanged(steppedSeconds(seconds, -kStepSeconds)); });
  QObject::connect(up, &QPushButton::clicked, up, [onChanged, seconds] { onChanged(steppedSeconds(seconds, kStepSeconds)); });
  line->addWidget(down);
  line->addWidget(shown);
  line->addWidget(up);
  return row;
}

QWidget* _buildCheckChip(const QString& text, bool selected, std::function<void()> onTap) {
  auto* chip = new QPushButton((selected ? QStringLiteral("\u2714 ") : QStringLiteral("\u25CB ")) + text);
  chip->setObjectName(QStringLiteral("aiChip"));
  chip->setCheckable(false);
  const QString accent = widgets::colourOf(widgets::currentTheme().primary).name();
  chip->setStyleSheet(selected ? QStringLiteral("background: %1; color: white; border-radius: 14px; padding: 4px 14px;").arg(accent)
                               : QStringLiteral("border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 14px;"));
  QObject::connect(chip, &QPushButton::clicked, chip, [tap = std::move(onTap)] { tap(); });
  return chip;
}

}  // namespace pages::ai_detection_rows
