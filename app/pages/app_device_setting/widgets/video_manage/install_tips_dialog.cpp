/*
 * Builds a dialog with a title, a close button and one picture loaded from the Qt resources, or a
 * text when loading fails. All sizes derive from the host's rectangle, so the card fits the window
 * it opens over. They are computed once, in the constructor.
 */
#include "pages/app_device_setting/widgets/video_manage/install_tips_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {

InstallTipsDialog::InstallTipsDialog(QWidget* host, const std::string& picture)
    : AnswerDialog(host, Outside::closes) {
  setObjectName(QStringLiteral("installTipsDialog"));
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  // Without a host an area of 800 by 600 stands in, which gives a card 640 wide.
  const QRect area = host ? host->rect() : QRect(0, 0, 800, 600);
  const int width = cardWidth(area);
  auto* content = new QWidget;
  content->setFixedWidth(width);
  // For a window 600 high this is 540; the picture's minimum height is capped at 480, leaving
  // kHeaderHeight for the header.
  content->setMaximumHeight(area.height() * 9 / 10);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 8, 8, 8);
  header->addWidget(widgets::styledLabel(shell::trKey("安装小技巧"), {18, true, styles.bodyLarge.colour}, Qt::AlignLeft),
                    1);
  auto* close = widgets::flatButton(QStringLiteral("\u2715"), {18, false, styles.mediumLabel});
  close->setObjectName(QStringLiteral("close"));
  header->addWidget(close);
  column->addLayout(header);
  column->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));

  const QPixmap image(QStringLiteral(":/") + QString::fromStdString(picture));
  // A null pixmap is how Qt reports a missing or unreadable image.
  loaded_ = !image.isNull();
  QWidget* shown = nullptr;
  if (loaded_) {
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("tipsPicture"));
    // Scaling to the width keeps the aspect ratio, so a tall picture exceeds the card's height and
    // is scrolled.
    const QPixmap fitted = image.scaledToWidth(width - 2, Qt::SmoothTransformation);
    label->setPixmap(fitted);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(label);
    // Keeps the label at the picture's size; a resizable widget would follow the viewport.
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As high as the picture, within 90 % of the window with the header.
    scroll->setMinimumHeight(std::min(fitted.height(), area.height() * 9 / 10 - kHeaderHeight));
    shown = scroll;
  } else {
    auto* missing = widgets::styledLabel(shell::trKey("无法加载图片"), styles.bodyLarge);
    missing->setObjectName(QStringLiteral("tipsMissing"));
    missing->setMinimumHeight(200);
    shown = missing;
  }
  column->addWidget(shown, 1);
  // The tips ask no question, so closing answers false.
  connect(close, &QPushButton::clicked, this, [this] { choose(false); });
  setContent(content, styles.dialog, 16);
}

// Takes 80 % of the window up to the limit: 800 gives 640, while 1000 would give 800 and is cut to
// 700.
int InstallTipsDialog::cardWidth(const QRect& area) const { return std::min(area.width() * 8 / 10, kMaxWidth); }

}  // namespace pages
