#include "pages/app_device_setting/nvr_select_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "pages/app_device_setting/nvr_channel_pictures.h"
#include "pages/app_device_setting/nvr_time_zone_logic.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {
namespace nvr_select_sheet {


// One row: the text and, on the marked row, a check in the primary colour.
class SheetRow final : public QPushButton {
 public:
  SheetRow(const QString& text, bool marked, const widgets::DialogStyles& styles) {
    setFixedHeight(kNvrSheetRowHeight);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    auto* label = widgets::styledLabel(text, {16, false, styles.bodyLarge.colour}, Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label, 1);
    if (marked) {
      auto* check = widgets::styledLabel(QStringLiteral("\u2713"), {18, true, styles.primary});
      check->setObjectName(QStringLiteral("sheetRowCheck"));
      check->setAttribute(Qt::WA_TransparentForMouseEvents);
      layout->addWidget(check);
    }
  }
};

// The sheet's body, as high as the sheet whatever its rows' own heights say.
class SheetBody final : public QWidget {
 public:
  explicit SheetBody(int height) : height_(height) { setFixedHeight(height); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override { return height_; }

 private:
  int height_;
};

}  // namespace nvr_select_sheet


NvrSelectSheet::NvrSelectSheet(QWidget* host, const QString& title, const std::vector<QString>& rows, int marked,
                               int height, Pick onPick)
    : AnswerDialog(host, Outside::closes, Placement::bottom) {
  setObjectName(QStringLiteral("nvrSelectSheet"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  auto* content = new nvr_select_sheet::SheetBody(height);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, kNvrSheetTopSpace, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget;
  header->setFixedHeight(kNvrSheetHeader);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 0, 12, 0);
  auto* heading = widgets::styledLabel(title, {18, true, styles.bodyLarge.colour}, Qt::AlignLeft | Qt::AlignVCenter);
  heading->setObjectName(QStringLiteral("sheetTitle"));
  headerRow->addWidget(heading, 1);
  auto* close = new QPushButton;
  close->setObjectName(QStringLiteral("sheetClose"));
  const QPixmap mark = nvr_channel_pictures::closeMark(20, styles.bodyLarge.colour);
  close->setIcon(QIcon(mark));
  close->setIconSize(mark.size());
  close->setFixedSize(mark.size() + QSize(8, 8));
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
  headerRow->addWidget(close);
  column->addWidget(header);
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(styles.divider.name()));
  column->addWidget(divider);

  list_ = new QScrollArea;
  list_->setObjectName(QStringLiteral("sheetList"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* rowsLayout = new QVBoxLayout(body);
  rowsLayout->setContentsMargins(0, kNvrSheetListTop, 0, 0);
  rowsLayout->setSpacing(0);
  auto pick = std::make_shared<Pick>(std::move(onPick));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    auto* row = new nvr_select_sheet::SheetRow(rows[static_cast<size_t>(i)], i == marked, styles);
    row->setObjectName(QStringLiteral("sheetRow%1").arg(i));
    connect(row, &QPushButton::clicked, this, [this, i, pick] {
      QPointer<NvrSelectSheet> sheet(this);
      (*pick)(i, [sheet, i] {
        if (sheet) sheet->choose(i);
      });
    });
    rowsLayout->addWidget(row);
  }
  rowsLayout->addStretch(1);
  list_->setWidget(body);
  body->setStyleSheet(QStringLiteral("background: transparent;"));
  list_->viewport()->setAutoFillBackground(false);
  column->addWidget(list_, 1);
  openingOffset_ = initialNvrSelectOffset(static_cast<int>(rows.size()), marked, height);
  setContent(content, styles.card, 16);
}

int NvrSelectSheet::cardWidth(const QRect& area) const { return std::min(area.width(), 520); }

void NvrSelectSheet::showEvent(QShowEvent* event) {
  AnswerDialog::showEvent(event);
  if (opened_) return;
  opened_ = true;
  // Laid out by now, so the list's range holds the offset.
  list_->widget()->adjustSize();
  list_->verticalScrollBar()->setValue(static_cast<int>(openingOffset_));
}

QCoro::Task<void> showNvrSelectSheet(QWidget* context, const QString& title, const std::vector<QString>& rows,
                                     int marked, int height, NvrSelectSheet::Pick onPick) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return;
  (void)co_await widgets::askDialog<int>(new NvrSelectSheet(host, title, rows, marked, height, std::move(onPick)),
                                         context);
}

}  // namespace pages
