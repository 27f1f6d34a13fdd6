#include "pages/app_device_ai_detection/ai_detection_views.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

#include "core/coro.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_logic.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::ai_detection_views {
namespace ai_detection_views_detail {
namespace {

constexpr QColor kBadgeColour{0x60, 0x7D, 0x8B};  // blue grey
constexpr QColor kDimText{0x9E, 0x9E, 0x9E};

struct IconGlyph {
  AiDetectionIcon icon;
  const char16_t* glyph;
};

// One distinct symbol per entry, from the geometric shapes and symbols the CJK fonts carry.
constexpr std::array<IconGlyph, 14> kGlyphs{{
    {AiDetectionIcon::personSearch, u"\u263A"},
    {AiDetectionIcon::car, u"\u25C6"},
    {AiDetectionIcon::pet, u"\u2663"},
    {AiDetectionIcon::package, u"\u25A3"},
    {AiDetectionIcon::area, u"\u25A2"},
    {AiDetectionIcon::bird, u"\u266A"},
    {AiDetectionIcon::personStay, u"\u25CE"},
    {AiDetectionIcon::parking, u"\uFF30"},
    {AiDetectionIcon::crossLine, u"\u2573"},
    {AiDetectionIcon::offPost, u"\u25B3"},
    {AiDetectionIcon::retrograde, u"\u2194"},
    {AiDetectionIcon::fire, u"\u25B2"},
    {AiDetectionIcon::electricBike, u"\u25D0"},
    {AiDetectionIcon::smoke, u"\u25CB"},
}};

QColor primary() { return widgets::colourOf(widgets::currentTheme().primary); }

// A card that calls `tap` on a press anywhere but its switch.
class TappableCard final : public QWidget {
 public:
  explicit TappableCard(std::function<void()> tap) : tap_(std::move(tap)) { setAttribute(Qt::WA_StyledBackground); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tap_) tap_();
    QWidget::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> tap_;
};

}  // namespace
}  // namespace ai_detection_views_detail

using namespace ai_detection_views_detail;

QString dividerColour() { return widgets::colourOf(widgets::currentTheme().dividerColor).name(QColor::HexArgb); }

QString iconGlyph(AiDetectionIcon icon) {
  for (const IconGlyph& row : kGlyphs)
    if (row.icon == icon) return QString::fromUtf16(row.glyph);
  return QStringLiteral("?");
}

QWidget* _buildSettingCard(const QString& title, QWidget* child) {
  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("aiSettingCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  // By a property, so the frame stays when a card gets a name of its own.
  card->setProperty("aiCard", true);
  card->setStyleSheet(QStringLiteral("QWidget[aiCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: 8px; }")
                          .arg(widgets::colourOf(widgets::currentTheme().cardColor).name(), dividerColour()));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 12, 16, 12);
  auto* heading = new QLabel(title);
  heading->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13pt;"));
  column->addWidget(heading);
  if (child) column->addWidget(child);
  return card;
}

QWidget* _buildBadge(const QString& text, QColor colour) {
  auto* badge = new QLabel(text);
  badge->setObjectName(QStringLiteral("aiBadge"));
  QColor faint = colour;
  faint.setAlpha(30);
  badge->setStyleSheet(
      QStringLiteral("QLabel#aiBadge { color: %1; background: rgba(%2,%3,%4,%5); border: 1px solid %1; border-radius: 9px;"
                     " padding: 1px 8px; font-size: 10pt; }")
          .arg(colour.name())
          .arg(faint.red())
          .arg(faint.green())
          .arg(faint.blue())
          .arg(faint.alpha()));
  badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return badge;
}

QWidget* _buildIconBox(AiDetectionIcon icon, bool selected) {
  auto* tile = new QLabel(iconGlyph(icon));
  tile->setObjectName(QStringLiteral("aiIconBox"));
  tile->setAlignment(Qt::AlignCenter);
  tile->setFixedSize(36, 36);
  const QColor colour = selected ? primary() : QColor(0x75, 0x75, 0x75);
  QColor ground = colour;
  ground.setAlpha(selected ? 36 : 20);
  tile->setStyleSheet(QStringLiteral("QLabel#aiIconBox { color: %1; background: rgba(%2,%3,%4,%5); border-radius: 8px;"
                                     " font-size: 18px; }")
                          .arg(colour.name())
                          .arg(ground.red())
                          .arg(ground.green())
                          .arg(ground.blue())
                          .arg(ground.alpha()));
  return tile;
}

QWidget* _buildSectionTitle(const QString& text) {
  auto* title = new QLabel(text);
  title->setObjectName(QStringLiteral("aiSectionTitle"));
  title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15pt; padding: 4px 0;"));
  return title;
}

QWidget* _buildAreaSummaryCard(AppDeviceAiDetectionLogic& logic, model::AiType type) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 0);
  auto* icon = new QLabel(QStringLiteral("\u25A1"));
  line->addWidget(icon);
  auto* text = new QLabel(shell::trKey("当前区域数量") + QStringLiteral(": ") + QString::number(logic.areaCount(type)));
  text->setObjectName(QStringLiteral("aiAreaCount"));
  line->addWidget(text, 1);
  QWidget* card = _buildSettingCard(shell::trKey("绘制侦测区域"), row);
  card->setObjectName(QStringLiteral("aiAreaSummaryCard"));
  return card;
}

QWidget* _buildLoading() {
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("aiLoading"));
  block->setFixedHeight(kBlockHeight);
  auto* line = new QHBoxLayout(block);
  line->addStretch(1);
  line->addWidget(new widgets::ProgressSpinner(36));
  line->addStretch(1);
  return block;
}

QWidget* _buildEmpty() {
  auto* text = new QLabel(shell::trKey("暂无数据"));
  text->setObjectName(QStringLiteral("aiEmpty"));
  text->setAlignment(Qt::AlignCenter);
  text->setFixedHeight(kBlockHeight);
  text->setStyleSheet(QStringLiteral("color: %1;").arg(kDimText.name()));
  return text;
}

QWidget* _buildEnableSwitch(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item, const QString& name) {
  if (logic.isDetectionSaving(item)) {
    auto* spinner = new widgets::ProgressSpinner(20);
    spinner->setObjectName(name + QStringLiteral("Busy"));
    return spinner;
  }
  auto* toggle = new QCheckBox;
  toggle->setObjectName(name);
  toggle->setChecked(logic.isDetectionEnabled(item));
  QObject::connect(toggle, &QCheckBox::toggled, toggle, [&logic, item](bool on) {
    core::launch(logic.setDetectionEnabled(item, on), "AI detection switch");
  });
  return toggle;
}

QWidget* _buildDetectionListItem(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item, bool shown) {
  auto* card = new TappableCard([&logic, item] { logic.selectDetection(item); });
  card->setObjectName(QStringLiteral("aiItem_") + QString::fromStdString(item.id));
  const QColor accent = primary();
  QColor tint = accent;
  tint.setAlpha(20);
  const QString border = shown ? accent.name() : dividerColour();
  const QString ground = shown ? QStringLiteral("rgba(%1,%2,%3,%4)").arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alpha())
                               : widgets::colourOf(widgets::currentTheme().cardColor).name();
  card->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                          .arg(card->objectName(), ground, border));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  auto* first = new QHBoxLayout;
  first->addWidget(_buildIconBox(item.icon, shown));
  auto* title = new QLabel;
  const QString full = shell::trKey(item.title);
  title->setText(title->fontMetrics().elidedText(full, Qt::ElideRight, kListWidth - 150));
  title->setToolTip(full);
  title->setStyleSheet(QStringLiteral("font-weight: 600;"));
  first->addWidget(title, 1);
  first->addWidget(_buildEnableSwitch(logic, item, QStringLiteral("aiItemSwitch_") + QString::fromStdString(item.id)));
  column->addLayout(first);
  auto* description = new QLabel(shell::trKey(item.description));
  description->setWordWrap(true);
  description->setMaximumHeight(2 * description->fontMetrics().lineSpacing() + 2);
  description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  description->setStyleSheet(QStringLiteral("color: %1; font-size: 10pt;").arg(kDimText.name()));
  column->addWidget(description);
  if (item.kind == DesktopAiDetectionKind::legacy && item.aiType && *item.aiType != model::AiType::birdDetect) {
    auto* badgeLine = new QHBoxLayout;
    badgeLine->addWidget(_buildBadge(shell::trKey("侦测时间") + QStringLiteral(": ") + logic.planText(item.aiType), kBadgeColour));
    badgeLine->addStretch(1);
    column->addLayout(badgeLine);
  }
  return card;
}

QWidget* _buildDetectionList(AppDeviceAiDetectionLogic& logic, const std::optional<DesktopAiDetectionItem>& shown) {
  auto* pane = new QWidget;
  pane->setObjectName(QStringLiteral("aiDetectionList"));
  pane->setFixedWidth(kListWidth);
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_buildSectionTitle(shell::trKey("智能检测")));
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("aiDetectionListScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* entries = new QWidget;
  auto* rows = new QVBoxLayout(entries);
  rows->setContentsMargins(0, 0, 6, 0);
  rows->setSpacing(8);
  for (const DesktopAiDetectionItem& item : logic.state().detectionItems.value())
    rows->addWidget(_buildDetectionListItem(logic, item, shown && shown->id == item.id));
  rows->addStretch(1);
  scroll->setWidget(entries);
  scroll->viewport()->setAutoFillBackground(false);
  entries->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  if (logic.state().aiLoading.value()) {
    auto* busy = new QWidget;
    busy->setObjectName(QStringLiteral("aiReloading"));
    auto* line = new QHBoxLayout(busy);
    line->setContentsMargins(0, 4, 0, 4);
    line->addWidget(new widgets::ProgressSpinner(16));
    auto* text = new QLabel(shell::trKey("状态获取中，请稍后再试"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(kDimText.name()));
    line->addWidget(text, 1);
    column->addWidget(busy);
  }
  return pane;
}

}  // namespace pages::ai_detection_views
