/*
 * Builds the card's widget tree under one parentless box and hands back pointers to its parts. The
 * box owns what its layout holds, so those pointers live no longer than `content`, which the
 * caller has to own or give a parent.
 */
#include "widgets/webview/web_page_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace widgets {

namespace {

constexpr int kSideMargin = 20;

// Answers height-for-width itself, so a parent layout gets the same height at any width instead of
// one worked out from the children.
class FixedHeightBox final : public QWidget {
 public:
  explicit FixedHeightBox(int height) : height_(height) { setFixedHeight(height); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override { return height_; }

 private:
  int height_;
};

}  // namespace

WebPageCard makeWebPageCard(const QString& name, int height, const QString& url, WebviewTrust trust,
                            const WebPageCardLook& look) {
  WebPageCard card;
  card.content = new FixedHeightBox(std::max(0, height));
  card.content->setObjectName(name + QStringLiteral("Content"));
  auto* column = new QVBoxLayout(card.content);
  column->setContentsMargins(kSideMargin, 12, kSideMargin, kSideMargin);
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  card.title = new QLabel;
  card.title->setObjectName(name + QStringLiteral("Title"));
  card.title->setTextFormat(Qt::PlainText);
  card.title->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: bold;").arg(look.title.name()));
  card.close = new QToolButton;
  card.close->setObjectName(name + QStringLiteral("Close"));
  card.close->setText(QStringLiteral("✕"));
  card.close->setAutoRaise(true);
  card.close->setCursor(Qt::PointingHandCursor);
  top->addWidget(card.title, 1);
  top->addWidget(card.close);
  // The title and the cross get their parent here, when the row joins the box's column.
  column->addLayout(top);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(look.divider.name()));
  column->addWidget(divider);
  card.view = new AppWebview(url, nullptr, std::move(trust));
  card.view->setObjectName(name + QStringLiteral("View"));
  // The stretch gives the page what is left: at height 400, margins of 12 and 20, two gaps of 8
  // and the divider's 1 leave 351 for title row and page.
  column->addWidget(card.view, 1);
  return card;
}

}  // namespace widgets
