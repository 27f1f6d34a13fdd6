#include "pages/chrome/ai_command_records_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "ai_command/ai_command_service.h"
#include "pages/chrome/ai_command_labels.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/message_dialog/alert_dialog.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {
namespace {

using ai_command::AiCommandReceivedRecord;
using shell::trKey;

constexpr int kRecordsDialogPadding = 24;

// One line of plain text cut with an ellipsis at the width it gets.
class RecordElidedLabel final : public QLabel {
 public:
  RecordElidedLabel(QString text, QColor colour, int pixelSize, bool bold) : full_(std::move(text)) {
    QFont font = this->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    setFont(font);
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(full_);
    setText(full_);
  }
  const QString& fullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    QLabel::resizeEvent(event);
  }

 private:
  QString full_;
};

QString recordIdentity(const AiCommandReceivedRecord& record) {
  return QString::fromStdString(record.requestId) + QLatin1Char('_') +
         QString::number(record.receivedAt.toMSecsSinceEpoch());
}

QLabel* recordStatusChip(const AiCommandReceivedRecord& record) {
  const QColor colour = AiCommandLabels::_statusColor(record.status);
  QColor fill = colour;
  fill.setAlphaF(0.12f);
  auto* chip = new QLabel(AiCommandLabels::_statusLabel(record.status));
  chip->setObjectName(QStringLiteral("aiCommandRecordStatus"));
  chip->setTextFormat(Qt::PlainText);
  chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 8px; font-size: 12px;")
                          .arg(colour.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
  return chip;
}

QLabel* recordDetailLine(const QString& label, const QString& value, const widgets::DialogStyles& styles) {
  auto* line = new QLabel(label + QStringLiteral(": ") + value);
  line->setTextFormat(Qt::PlainText);
  line->setTextInteractionFlags(Qt::TextSelectableByMouse);
  line->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(styles.mediumLabel.name(QColor::HexArgb)));
  return line;
}

// A dense expandable row of one record; `onToggle` tells the view the row's new state.
QWidget* recordRow(const AiCommandReceivedRecord& record, bool expanded, std::function<void(bool)> onToggle,
                   const widgets::DialogStyles& styles) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("aiCommandRecordRow"));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(16, 6, 8, 6);
  column->setSpacing(2);

  const QString operation = AiCommandLabels::_operationLabel(record.action);
  auto* header = new QHBoxLayout;
  header->setSpacing(0);
  auto* title = new RecordElidedLabel(QString::fromStdString(record.action) + QStringLiteral(" · ") + operation,
                                styles.bodyLarge.colour, 14, true);
  title->setObjectName(QStringLiteral("aiCommandRecordTitle"));
  header->addWidget(title, 1);
  header->addWidget(recordStatusChip(record));
  header->addSpacing(8);
  auto* time = new QLabel(AiCommandLabels::_formatRecordTime(record.receivedAt));
  time->setObjectName(QStringLiteral("aiCommandRecordTime"));
  time->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(styles.mediumLabel.name(QColor::HexArgb)));
  header->addWidget(time);
  auto* toggle = new QToolButton;
  toggle->setObjectName(QStringLiteral("aiCommandRecordExpand"));
  toggle->setAutoRaise(true);
  toggle->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
  toggle->setCursor(Qt::PointingHandCursor);
  header->addSpacing(4);
  header->addWidget(toggle);
  column->addLayout(header);

  auto* subtitle = new RecordElidedLabel(trKey("操作") + QStringLiteral(": ") + operation + QStringLiteral("  ·  ") +
                                       trKey("结果") + QStringLiteral(": ") +
                                       AiCommandLabels::_statusLabel(record.status),
                                   styles.mediumLabel, 12, false);
  subtitle->setObjectName(QStringLiteral("aiCommandRecordSubtitle"));
  column->addWidget(subtitle);

  if (expanded) {
    auto* message = new RecordElidedLabel(AiCommandLabels::recordMessage(record.message), styles.bodyLarge.colour, 13, false);
    message->setObjectName(QStringLiteral("aiCommandRecordMessage"));
    column->addWidget(message);
    column->addWidget(recordDetailLine(QStringLiteral("requestId"), QString::fromStdString(record.requestId), styles));
    QString code = QString::fromStdString(record.code);
    if (record.elapsedMs) code += QStringLiteral(" · ") + QString::number(*record.elapsedMs) + QStringLiteral("ms");
    auto* codeLine = recordDetailLine(QStringLiteral("code"), code, styles);
    codeLine->setObjectName(QStringLiteral("aiCommandRecordCode"));
    column->addWidget(codeLine);
  }
  QObject::connect(toggle, &QToolButton::clicked, row, [onToggle, expanded] { onToggle(!expanded); });
  return row;
}

}  // namespace

AiCommandRecordsView::AiCommandRecordsView(ai_command::AiCommandService* service, QWidget* parent)
    : QWidget(parent), service_(service) {
  setObjectName(QStringLiteral("aiCommandRecordsView"));
  setMinimumSize(0, kHeight);
  resize(kWidth, kHeight);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("aiCommandRecordsScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget;
  list->setAutoFillBackground(false);
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  scroll->setWidget(list);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);
  if (service_) service_->receivedRecords.listen(this, [this](const auto&) { rebuild(); });
  rebuild();
}

void AiCommandRecordsView::rebuild() {
  while (QLayoutItem* item = rows_->takeAt(0)) {
    // A row's own button may be what asked for the rebuild: let it finish first.
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
  const widgets::DialogStyles styles = widgets::dialogStyles(currentTheme());
  const auto& records = service_ ? service_->receivedRecords.value() : std::vector<AiCommandReceivedRecord>{};
  if (records.empty()) {
    auto* none = widgets::styledLabel(trKey("暂无 AI 指令记录"), styles.bodyLarge);
    none->setObjectName(QStringLiteral("aiCommandRecordsEmpty"));
    none->setMinimumHeight(kHeight - 4);
    rows_->addWidget(none, 1);
    return;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0) rows_->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));
    const std::string identity = recordIdentity(records[i]).toStdString();
    QPointer<AiCommandRecordsView> self(this);
    rows_->addWidget(recordRow(
        records[i], expanded_.count(identity) != 0,
        [self, identity](bool open) {
          if (!self) return;
          if (open)
            self->expanded_.insert(identity);
          else
            self->expanded_.erase(identity);
          self->rebuild();
        },
        styles));
  }
  rows_->addStretch(1);
}

QCoro::Task<void> showCommandRecordsDialog(QWidget* context, ai_command::AiCommandService* service) {
  widgets::AlertDialogSpec spec;
  spec.title = trKey("AI 指令记录");
  spec.content = new AiCommandRecordsView(service);
  spec.actions.push_back({trKey("确定"), QColor()});
  spec.width = AiCommandRecordsView::kWidth + 2 * kRecordsDialogPadding;
  const std::optional<int> answer = co_await widgets::showAlertDialog(context, std::move(spec));
  (void)answer;
}

}  // namespace pages
