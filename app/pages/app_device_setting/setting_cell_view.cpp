/*
 * Keeps a settings row in step with the shown device and supplies the tappable widgets that rows
 * are built from. The base view holds two sets of subscriptions: those on the selection last as
 * long as the view, those on the device's values are replaced at each rebind. A derived view fills
 * the second set in watchDevice() and draws in refresh(). Option cards and check rows do not
 * change their own state on a tap; they run the callback and wait for setSelected() or
 * setChecked().
 */
#include "pages/app_device_setting/setting_cell_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::app_device_setting {

using widgets::colourOf;
using widgets::currentTheme;

SettingCellView::SettingCellView(AppDeviceSettingState& state, const char* objectName, QWidget* parent)
    : QWidget(parent), state_(state) {
  setObjectName(QString::fromLatin1(objectName));
}

// rebind() calls the pure virtual methods of the derived view, which do not exist yet while the
// base constructor runs; that is why following is a separate step at the end of the derived
// constructor.
void SettingCellView::follow() {
  selection_.push_back(state_.deviceModel.listen([this](const auto&) { rebind(); }));
  selection_.push_back(state_.manage().selectedDeviceRevision.listen([this](const auto&) { rebind(); }));
  rebind();
}

void SettingCellView::rebind() {
  // The old subscriptions go first, otherwise changes of the previous device would still refresh
  // this row and each rebind would add another set.
  device_.clear();
  if (auto device = state_.device()) watchDevice(*device, device_);
  // Runs even when no device is shown, so a derived refresh() must cope with a missing device and
  // clear what it displayed.
  refresh();
}

QLabel* cellTitle(const char* key, QWidget* parent) {
  auto* title = new QLabel(shell::trKey(key), parent);
  title->setObjectName(QStringLiteral("cellTitle"));
  QFont font = title->font();
  font.setPixelSize(16);
  font.setBold(true);
  title->setFont(font);
  QPalette palette = title->palette();
  palette.setColor(QPalette::WindowText, colourOf(currentTheme().onSurface));
  title->setPalette(palette);
  return title;
}

// The painted square that takes the taps. Its selected field is plain data, so whoever changes it
// must also request a repaint.
class OptionCard::Card final : public QWidget {
 public:
  Card(QString glyph, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), glyph_(std::move(glyph)), onTap_(std::move(onTap)) {
    setFixedSize(80, 80);
    setCursor(Qt::PointingHandCursor);
  }
  bool selected = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = colourOf(currentTheme().primary);
    // The outline is 1.5 wide and drawn centred on the path; without the inset of 1 its outer half
    // would be cut off at the widget's edge. The 80 by 80 card thus has a 78 by 78 box.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(primary, 1.5));
    painter.setBrush(selected ? primary : QColor(Qt::transparent));
    painter.drawRoundedRect(box, 10, 10);
    QFont font = painter.font();
    font.setPixelSize(34);
    painter.setFont(font);
    painter.setPen(selected ? QColor(Qt::white) : primary);
    painter.drawText(box, Qt::AlignCenter, glyph_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt delivers the release to the widget that got the press even when the pointer has left it,
    // so this test lets a user cancel a tap by dragging away.
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  QString glyph_;
  std::function<void()> onTap_;
};

OptionCard::OptionCard(QString glyph, const char* titleKey, const char* descriptionKey, std::function<void()> onTap,
                       QWidget* parent)
    : QWidget(parent), card_(new Card(std::move(glyph), std::move(onTap), this)) {
  // The untranslated key serves as the object name, which therefore stays the same in every
  // language.
  setObjectName(QString::fromUtf8(titleKey));
  setFixedWidth(210);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(card_, 0, Qt::AlignHCenter);
  auto* title = new QLabel(shell::trKey(titleKey));
  title->setAlignment(Qt::AlignCenter);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* description = new QLabel(shell::trKey(descriptionKey));
  description->setAlignment(Qt::AlignCenter);
  description->setWordWrap(true);
  QPalette grey = description->palette();
  grey.setColor(QPalette::WindowText, colourOf(currentTheme().onSurfaceVariant));
  description->setPalette(grey);
  QPalette text = title->palette();
  text.setColor(QPalette::WindowText, colourOf(currentTheme().onSurface));
  title->setPalette(text);
  column->addWidget(title);
  column->addWidget(description);
}

QWidget* OptionCard::card() const { return card_; }

// The state is kept twice: here for isSelected() and in the card for painting. Both must change
// together.
void OptionCard::setSelected(bool selected) {
  selected_ = selected;
  card_->selected = selected;
  card_->update();
}

CheckRow::CheckRow(const char* labelKey, const char* hintKey, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), mark_(new QLabel), onTap_(std::move(onTap)) {
  setObjectName(QString::fromUtf8(labelKey));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(10);
  mark_->setFixedWidth(22);
  QFont markFont = mark_->font();
  markFont.setPixelSize(18);
  mark_->setFont(markFont);
  row->addWidget(mark_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* label = new QLabel(shell::trKey(labelKey));
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  QPalette text = label->palette();
  text.setColor(QPalette::WindowText, colourOf(currentTheme().onSurface));
  label->setPalette(text);
  auto* hint = new QLabel(shell::trKey(hintKey));
  hint->setWordWrap(true);
  QPalette grey = hint->palette();
  grey.setColor(QPalette::WindowText, colourOf(currentTheme().onSurfaceVariant));
  hint->setPalette(grey);
  texts->addWidget(label);
  texts->addWidget(hint);
  row->addLayout(texts, 1);
  // The mark was created without text; this call gives it the empty box and its colour.
  setChecked(false);
}

void CheckRow::setChecked(bool checked) {
  checked_ = checked;
  mark_->setText(checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
  QPalette palette = mark_->palette();
  // The colour is read from the theme at the moment of the call, so a later theme change shows
  // only after the next setChecked().
  palette.setColor(QPalette::WindowText,
                   colourOf(checked ? currentTheme().primary : currentTheme().onSurface));
  mark_->setPalette(palette);
}

TapArea::TapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
}

void TapArea::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void CheckRow::mouseReleaseEvent(QMouseEvent* event) {
  // Clicks on the mark and the texts arrive here too, since a plain label passes mouse events it
  // does not handle to its parent.
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

}  // namespace pages::app_device_setting
