#include "pages/app_device_monitor/baby_care_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/dialogs.h"
#include "pages/app_device_monitor/monitor_dialog_parts.h"
#include "pages/chrome/theme_access.h"

namespace pages {
namespace baby_care_dialog {
namespace {

constexpr int kCareDialogMostWidth = 360;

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
  const QWidget* window = QApplication::activeWindow();
  if (!window) co_return std::nullopt;
  auto* dialog = new QDialog;
  dialog->setObjectName(QStringLiteral("careChoiceDialog"));
  dialog->setStyleSheet(QStringLiteral("QDialog#careChoiceDialog { background: %1; border-radius: 12px; }")
                            .arg(colourOf(currentTheme().dialogBackground).name()));
  dialog->setMaximumWidth(kCareDialogMostWidth);
  dialog->setFixedWidth(std::min(kCareDialogMostWidth, window->width()));
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(0, 8, 0, 12);
  column->setSpacing(0);
  QHBoxLayout* header = dialogHeader(dialog, title, QStringLiteral("careChoiceTitle"));
  header->setContentsMargins(16, 0, 8, 4);
  column->addLayout(header);
  column->addWidget(dialogDivider());
  auto picked = std::make_shared<std::optional<int64_t>>();
  for (const CareChoice& choice : choices) {
    QPushButton* row = careChoiceRow(choice, current == choice.key);
    const int64_t key = choice.key;
    QObject::connect(row, &QPushButton::clicked, dialog, [dialog, picked, key] {
      *picked = key;
      dialog->accept();
    });
    column->addWidget(row);
  }
  dialog->adjustSize();
  const int result = co_await core::execDialog(dialog);
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return *picked;
}

}  // namespace pages
