/*
 * Fills the guide widget with one panel holding two text blocks, what receiving a share means and
 * how to join one. build() does all of it: it clears the layout, reads the current palette, makes
 * the blocks and hands them to GuideBlocks, which positions them by hand from the width it gets.
 * The constructor runs it once, and a theme or language change runs it again, because colours and
 * translated texts are fixed in the labels when they are made.
 */
#include "pages/page_share_guest/history/page_share_guest_usage_guide.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace pages {

namespace {

using widgets::DialogGlyph;
constexpr int kSideBySideGap = 24;
constexpr int kStackedGap = 10;

// The guide's two blocks, placed by the width they get.
class GuideBlocks final : public QWidget {
 public:
  // Reparenting makes this widget the owner of both blocks. There is no layout here, so
  // resizeEvent() is what gives them their geometry.
  GuideBlocks(QWidget* first, QWidget* second) : first_(first), second_(second) {
    first_->setParent(this);
    second_->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool hasHeightForWidth() const override { return true; }
  // QRect::bottom() is y + height - 1, hence the + 1. Stacked blocks 90 and 120 high lie at 0 to
  // 89 and 100 to 219, which gives 220; side by side they give 120.
  int heightForWidth(int width) const override {
    const Places p = places(width);
    return std::max(p.first.bottom(), p.second.bottom()) + 1;
  }
  QSize sizeHint() const override { return {kUsageGuideSideBySideWidth, heightForWidth(kUsageGuideSideBySideWidth)}; }
  // The zero minimum lets a surrounding layout go below the width sizeHint() asks for, which is
  // how the stacked form is reached.
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const Places p = places(width());
    first_->setGeometry(p.first);
    second_->setGeometry(p.second);
  }

 private:
  struct Places {
    QRect first;
    QRect second;
  };
  // Shared by heightForWidth() and resizeEvent(), so the height asked for and the geometry set
  // follow the same rule. At 680 the first block gets (680 - 24) * 4 / 10 = 262 and the second 680
  // - 24 - 262 = 394, starting at x 286; the second takes the rounding remainder, so the row fills
  // the width exactly.
  Places places(int width) const {
    if (width >= kUsageGuideSideBySideWidth) {
      const int firstWidth = (width - kSideBySideGap) * 4 / 10;
      const int secondWidth = width - kSideBySideGap - firstWidth;
      return {QRect(0, 0, firstWidth, first_->heightForWidth(firstWidth)),
              QRect(firstWidth + kSideBySideGap, 0, secondWidth, second_->heightForWidth(secondWidth))};
    }
    const int firstHeight = first_->heightForWidth(width);
    return {QRect(0, 0, width, firstHeight),
            QRect(0, firstHeight + kStackedGap, width, second_->heightForWidth(width))};
  }

  QWidget* first_;
  QWidget* second_;
};

// The returned block has no parent yet and the caller must place it. The layout passed back
// through `column` belongs to the block and already holds the title, so further lines go below it.
QWidget* guideBlock(const QString& name, const QString& title, const widgets::DialogPalette& palette,
                    QVBoxLayout** column) {
  auto* block = new QWidget;
  block->setObjectName(name);
  *column = new QVBoxLayout(block);
  (*column)->setContentsMargins(0, 0, 0, 0);
  (*column)->setSpacing(6);
  (*column)->addWidget(
      widgets::styledLabel(title, {14, true, palette.text}, Qt::AlignLeft | Qt::AlignVCenter));
  return block;
}

}  // namespace

PageShareGuestUsageGuide::PageShareGuestUsageGuide(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("usageGuide"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  build();
  widgets::rebuildOnThemeChange(this, [this] { build(); });
}

PageShareGuestUsageGuide::~PageShareGuestUsageGuide() = default;

void PageShareGuestUsageGuide::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Rebuilt after the event: the language change reaches the old children too.
  if (event->type() == QEvent::LanguageChange) QMetaObject::invokeMethod(this, [this] { build(); }, Qt::QueuedConnection);
}

void PageShareGuestUsageGuide::build() {
  // takeAt() hands the item to the caller, and deleting a layout item leaves its widget alive, so
  // both are deleted. On the first build the layout is empty and the loop does nothing.
  while (QLayoutItem* old = layout()->takeAt(0)) {
    delete old->widget();
    delete old;
  }
  const widgets::DialogPalette palette = widgets::dialogPalette();
  QVBoxLayout* column = nullptr;
  QWidget* panel = widgets::makeGuidePanel(palette, &column);

  QVBoxLayout* about = nullptr;
  QWidget* aboutBlock = guideBlock(QStringLiteral("guideAbout"), shell::trKey("功能说明"), palette, &about);
  about->addWidget(widgets::styledLabel(
      shell::trKey("无需登录即可接收其他电脑分享的实时布局画面。公开分享可通过局域网发现，非公开分享需使用发送端提供的分享码连接。"),
      {12, false, palette.secondaryText}, Qt::AlignLeft | Qt::AlignVCenter));
  about->addStretch();

  QVBoxLayout* steps = nullptr;
  QWidget* stepsBlock = guideBlock(QStringLiteral("guideSteps"), shell::trKey("使用说明"), palette, &steps);
  steps->addWidget(widgets::guideLine(DialogGlyph::radar,
                                  shell::trKey("公开分享：开启局域网发现后，从下方列表选择可用分享。"), palette));
  steps->addWidget(widgets::guideLine(DialogGlyph::key,
                                  shell::trKey("分享码加入：粘贴发送端提供的长分享码，然后点击“加入”。"), palette));
  steps->addWidget(widgets::guideLine(
      DialogGlyph::shield, shell::trKey("部分分享需要密码或发送端允许；监听和对讲能力以发送端授权为准。"), palette));
  steps->addStretch();

  auto* blocks = new GuideBlocks(aboutBlock, stepsBlock);
  blocks->setObjectName(QStringLiteral("guideBlocks"));
  column->addWidget(blocks);
  layout()->addWidget(panel);
}

}  // namespace pages
