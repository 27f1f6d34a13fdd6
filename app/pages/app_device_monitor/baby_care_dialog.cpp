#include "pages/app_device_monitor/baby_care_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "pages/app_device_monitor/monitor_dialog_parts.h"
#include "pages/chrome/theme_access.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {
namespace baby_care_dialog {
namespace {

constexpr int kCareDialogMostWidth = 360;

// A card over the window's barrier, at most 360 wide; a click beside it closes it without
// a choice.
class CareChoiceDialog final : public widgets::AnswerDialog<int64_t> {
 public:
  explicit CareChoiceDialog(QWidget* host) : AnswerDialog(host, Outside::closes) {
    setObjectName(QStringLiteral("careChoiceDialog"));
  }
  void put(QWidget* content) { setContent(content, colourOf(currentTheme().dialogBackground), 12); }

 protected:
  int cardWidth(const QRect& area) const override { return std::min(kCareDialogMostWidth, area.width()); }
};

QPushButton* careChoiceRow(const CareChoice& choice, bool marked) {
  const QString accent = colourOf(currentTheme().primary).name();
  auto* row = new QPushButton;
  row->setObjectName(QStringLiteral("careChoice%1").arg(choice.key));
  row->setProperty("chosen", marked);
  row->setFlat(true);
  row->setCursor(Qt::PointingHandCursor);
  row->setMinimumHeight(48);
  row->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 4, 16, 4);
  auto* text = new QLabel(choice.text);
  text->setObjectName(QStringLiteral("careChoiceText"));
  text->setStyleSheet(marked ? QStringLiteral("color: %1; font-size: 13pt;").arg(accent)
                             : QStringLiteral("font-size: 13pt;"));
  line->addWidget(text, 1);
  auto* mark = new QLabel(marked ? QStringLiteral("✔") : QString());
  mark->setObjectName(QStringLiteral("careChoiceMark"));
  mark->setAlignment(Qt::AlignCenter);
  mark->setFixedSize(22, 22);
  // A filled check circle on the marked choice, an empty circle on the others.
  mark->setStyleSheet(marked ? QStringLiteral("background: %1; color: white; border-radius: 11px; font-size: 10pt;").arg(accent)
                             : QStringLiteral("border: 2px solid #BDBDBD; border-radius: 11px;"));
  line->addWidget(mark);
  return row;
}

}  // namespace
}  // namespace baby_care_dialog

using namespace baby_care_dialog;

QCoro::Task<std::optional<int64_t>> showCareChoiceDialog(QString title, std::vector<CareChoice> choices,
                                                         std::optional<int64_t> current) {
  QWidget* host = widgets::dialogHostOf(QApplication::activeWindow());
  if (!host) co_return std::nullopt;
  auto* dialog = new CareChoiceDialog(host);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("careChoiceContent"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 8, 0, 12);
  column->setSpacing(0);
  QHBoxLayout* header = dialogHeader(dialog, title, QStringLiteral("careChoiceTitle"));
  header->setContentsMargins(16, 0, 8, 4);
  column->addLayout(header);
  column->addWidget(dialogDivider());
  for (const CareChoice& choice : choices) {
    QPushButton* row = careChoiceRow(choice, current == choice.key);
    const int64_t key = choice.key;
    QObject::connect(row, &QPushButton::clicked, dialog, [dialog, key] { dialog->choose(key); });
    column->addWidget(row);
  }
  dialog->put(content);
  auto asked = widgets::askDialog<int64_t>(dialog, host);
  co_return co_await std::move(asked);
}

}  // namespace pages
