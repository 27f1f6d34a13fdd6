#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "widgets/controls/material_colours.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace widgets {

DialogPalette dialogPalette() {
  const shell::AppThemeData theme = currentTheme();
  DialogPalette palette;
  palette.text = colourOf(theme.onSurface);
  palette.secondaryText = colourOf(theme.onSurfaceVariant ? theme.onSurfaceVariant : theme.onSurface);
  palette.primary = colourOf(theme.primary);
  palette.onPrimary = colourOf(theme.onPrimary);
  palette.primaryContainer = theme.primaryContainer ? colourOf(theme.primaryContainer) : palette.primary;
  palette.secondary = colourOf(theme.secondary ? theme.secondary : theme.primary);
  palette.tertiary = palette.secondary;
  palette.surface = colourOf(theme.surface);
  palette.outline = colourOf(theme.outline ? theme.outline : theme.onSurfaceVariant);
  palette.error = colourOf(theme.error);
  palette.onError = colourOf(theme.onError ? theme.onError : 0xFFFFFFFF);
  palette.green = QColor(0x4C, 0xAF, 0x50);
  palette.card = colourOf(theme.dialogBackground ? theme.dialogBackground : theme.surface);
  palette.divider = colourOf(theme.dividerColor);
  return palette;
}

namespace {

// Each glyph drawn on a 24 x 24 grid with round strokes.
void drawGlyph(QPainter& p, DialogGlyph glyph) {
  const auto line = [&](qreal x1, qreal y1, qreal x2, qreal y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); };
  switch (glyph) {
    case DialogGlyph::screenShare:
    case DialogGlyph::cast:
      p.drawRoundedRect(QRectF(3, 5, 18, 12), 2, 2);
      line(8, 20, 16, 20);
      if (glyph == DialogGlyph::screenShare) {
        line(12, 14, 12, 8);
        line(9.5, 10.5, 12, 8);
        line(14.5, 10.5, 12, 8);
      } else {
        p.drawArc(QRectF(5, 11, 6, 6), 0, 90 * 16);
      }
      break;
    case DialogGlyph::globe:
      p.drawEllipse(QRectF(4, 4, 16, 16));
      p.drawEllipse(QRectF(8.5, 4, 7, 16));
      line(4, 12, 20, 12);
      break;
    case DialogGlyph::password:
      for (qreal x : {6.0, 12.0, 18.0}) {
        line(x, 9, x, 15);
        line(x - 2.6, 10.5, x + 2.6, 13.5);
        line(x + 2.6, 10.5, x - 2.6, 13.5);
      }
      break;
    case DialogGlyph::lock:
      p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
      p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
      line(8, 10, 8, 11);
      line(16, 10, 16, 11);
      break;
    case DialogGlyph::shield: {
      QPainterPath path(QPointF(12, 3));
      path.lineTo(19, 6);
      path.cubicTo(19, 13, 16, 18, 12, 21);
      path.cubicTo(8, 18, 5, 13, 5, 6);
      path.closeSubpath();
      p.drawPath(path);
      line(9, 12, 11, 14.5);
      line(11, 14.5, 15, 9.5);
      break;
    }
    case DialogGlyph::power:
      p.drawArc(QRectF(5, 5, 14, 14), 120 * 16, 300 * 16);
      line(12, 3, 12, 11);
      break;
    case DialogGlyph::info:
      p.drawEllipse(QRectF(3, 3, 18, 18));
      line(12, 11, 12, 17);
      line(12, 7.5, 12, 7.6);
      break;
    case DialogGlyph::camera:
      p.drawRoundedRect(QRectF(3, 7, 13, 10), 2, 2);
      line(16, 10.5, 21, 7.5);
      line(21, 7.5, 21, 16.5);
      line(21, 16.5, 16, 13.5);
      break;
    case DialogGlyph::ear: {
      QPainterPath path(QPointF(8, 9));
      path.cubicTo(8, 2, 19, 2, 18, 10);
      path.cubicTo(17.5, 14, 13, 14, 13, 18);
      path.cubicTo(13, 21, 9, 21, 9, 18);
      p.drawPath(path);
      break;
    }
    case DialogGlyph::microphone:
      p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
      p.drawArc(QRectF(6, 6, 12, 11), 180 * 16, 180 * 16);
      line(12, 17, 12, 21);
      break;
    case DialogGlyph::eye:
    case DialogGlyph::eyeOff: {
      QPainterPath path(QPointF(2, 12));
      path.quadTo(12, 2, 22, 12);
      path.quadTo(12, 22, 2, 12);
      p.drawPath(path);
      p.drawEllipse(QRectF(9, 9, 6, 6));
      if (glyph == DialogGlyph::eyeOff) line(4, 4, 20, 20);
      break;
    }
    case DialogGlyph::edit:
      line(5, 19, 6, 15);
      line(6, 15, 16, 5);
      line(16, 5, 19, 8);
      line(19, 8, 9, 18);
      line(9, 18, 5, 19);
      break;
    case DialogGlyph::qrCode:
      for (const QPointF at : {QPointF(3, 3), QPointF(14, 3), QPointF(3, 14)}) p.drawRect(QRectF(at, QSizeF(7, 7)));
      p.drawRect(QRectF(14, 14, 2, 2));
      p.drawRect(QRectF(18, 18, 2, 2));
      break;
    case DialogGlyph::refresh:
    case DialogGlyph::restart:
      p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 300 * 16);
      line(18, 4, 18.1, 8.5);
      line(18.1, 8.5, 13.5, 8.5);
      break;
    case DialogGlyph::copy:
      p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
      line(5, 16, 5, 5);
      line(5, 5, 15, 5);
      break;
    case DialogGlyph::tune:
      for (qreal y : {6.0, 12.0, 18.0}) line(4, y, 20, y);
      for (const QPointF at : {QPointF(15, 6), QPointF(8, 12), QPointF(13, 18)}) p.drawEllipse(at, 2, 2);
      break;
    case DialogGlyph::locate:
      p.drawEllipse(QRectF(6, 6, 12, 12));
      for (const auto& [a, b] : {std::pair{QPointF(12, 2), QPointF(12, 6)}, {QPointF(12, 18), QPointF(12, 22)},
                                 {QPointF(2, 12), QPointF(6, 12)}, {QPointF(18, 12), QPointF(22, 12)}})
        p.drawLine(a, b);
      break;
    case DialogGlyph::stop:
      p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
      break;
    case DialogGlyph::trash:
      line(4, 6, 20, 6);
      line(9, 6, 10, 3);
      line(10, 3, 14, 3);
      line(14, 3, 15, 6);
      p.drawRoundedRect(QRectF(6, 6, 12, 15), 1.5, 1.5);
      break;
    case DialogGlyph::person:
    case DialogGlyph::personSearch:
      p.drawEllipse(QRectF(7, 3, 8, 8));
      p.drawArc(QRectF(3, 13, 16, 14), 0, 180 * 16);
      if (glyph == DialogGlyph::personSearch) {
        p.drawEllipse(QRectF(14, 13, 5, 5));
        line(18.5, 17.5, 21, 20);
      }
      break;
    case DialogGlyph::linkOff:
      p.drawArc(QRectF(2, 8, 9, 8), 90 * 16, 180 * 16);
      p.drawArc(QRectF(13, 8, 9, 8), -90 * 16, 180 * 16);
      line(4, 4, 20, 20);
      break;
    case DialogGlyph::close:
      line(6, 6, 18, 18);
      line(18, 6, 6, 18);
      break;
    case DialogGlyph::check:
      line(5, 12.5, 10, 17.5);
      line(10, 17.5, 19, 7);
      break;
    case DialogGlyph::star:
    case DialogGlyph::starFilled: {
      QPolygonF star;
      for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? 9.5 : 4.2;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
      }
      if (glyph == DialogGlyph::starFilled) p.setBrush(p.pen().color());
      p.drawPolygon(star);
      break;
    }
    case DialogGlyph::login:
      p.drawPolyline(QPolygonF{QPointF(14, 4), QPointF(19, 4), QPointF(19, 20), QPointF(14, 20)});
      p.drawPolyline(QPolygonF{QPointF(10.5, 8.5), QPointF(14, 12), QPointF(10.5, 15.5)});
      line(4, 12, 14, 12);
      break;
    case DialogGlyph::radar:
      p.drawEllipse(QRectF(3, 3, 18, 18));
      p.drawEllipse(QRectF(7.5, 7.5, 9, 9));
      line(12, 12, 18.4, 5.6);
      break;
    case DialogGlyph::history:
      p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -290 * 16);
      p.drawPolyline(QPolygonF{QPointF(2.5, 9), QPointF(4.6, 11.8), QPointF(7.6, 10)});
      p.drawPolyline(QPolygonF{QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)});
      break;
    case DialogGlyph::key:
      p.drawEllipse(QRectF(2.5, 8, 8, 8));
      line(10.5, 12, 21, 12);
      line(17.5, 12, 17.5, 16);
      line(20.5, 12, 20.5, 15);
      break;
  }
}

}  // namespace

QIcon drawnGlyphIcon(const QColor& colour, int side, qreal stroke, const std::function<void(QPainter&)>& draw) {
  constexpr qreal kRatio = 2.0;
  QPixmap pixmap(QSize(side, side) * kRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(side * kRatio / 24.0, side * kRatio / 24.0);
  painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  draw(painter);
  painter.end();
  pixmap.setDevicePixelRatio(kRatio);
  return QIcon(pixmap);
}

QIcon glyphIcon(DialogGlyph glyph, const QColor& colour, int side) {
  return drawnGlyphIcon(colour, side, 1.8, [glyph](QPainter& painter) { drawGlyph(painter, glyph); });
}

QLabel* glyphLabel(DialogGlyph glyph, const QColor& colour, int side) {
  auto* label = new QLabel;
  label->setPixmap(glyphIcon(glyph, colour, side).pixmap(side, side));
  label->setFixedSize(side, side);
  return label;
}

QLabel* elidedLabel(const QString& text, int pixelSize, bool bold, const QColor& colour, const QString& name) {
  class Elided final : public QLabel {
   public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setPen(palette().color(QPalette::WindowText));
      painter.setFont(font());
      painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                       fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

   public:
    QString full_;
  };
  auto* label = new Elided;
  label->full_ = text;
  label->setText(text);
  label->setTextFormat(Qt::PlainText);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

QWidget* dialogTitleRow(DialogGlyph glyph, const QString& title, const DialogPalette& palette) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 6);
  layout->setSpacing(10);
  layout->addWidget(glyphLabel(glyph, palette.primary, 24));
  layout->addWidget(elidedLabel(title, 20, true, palette.text, QStringLiteral("dialogTitle")), 1);
  return row;
}

QWidget* labelledField(const QString& label, QLineEdit* field, const DialogPalette& palette, QToolButton* trailing) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(styledLabel(label, {13, false, palette.secondaryText}, Qt::AlignLeft | Qt::AlignVCenter));
  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("fieldFrame"));
  frame->setAttribute(Qt::WA_StyledBackground);
  frame->setStyleSheet(QStringLiteral("#fieldFrame { border: 1px solid %1; border-radius: 6px; }").arg(palette.outline.name()));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(8, 2, 4, 2);
  field->setFrame(false);
  field->setMinimumHeight(32);
  QFont font = field->font();
  font.setPixelSize(15);
  field->setFont(font);
  field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }").arg(palette.text.name()));
  row->addWidget(field, 1);
  if (trailing) row->addWidget(trailing);
  column->addWidget(frame);
  return box;
}

QLabel* errorLabel(const QString& name, const DialogPalette& palette) {
  auto* label = styledLabel({}, {12, false, palette.error}, Qt::AlignLeft | Qt::AlignVCenter);
  label->setObjectName(name);
  label->hide();
  return label;
}

QCheckBox* dialogSwitch(QBoxLayout* into, DialogGlyph glyph, const QString& text, const QString& name,
                        const DialogPalette& palette, const QString& subtitle) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 2, 0, 2);
  layout->setSpacing(10);
  layout->addWidget(glyphLabel(glyph, palette.secondaryText), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(styledLabel(text, {14, false, palette.text}, Qt::AlignLeft | Qt::AlignVCenter));
  if (!subtitle.isEmpty()) {
    texts->addWidget(styledLabel(subtitle, {12, false, palette.secondaryText}, Qt::AlignLeft | Qt::AlignVCenter));
  }
  layout->addLayout(texts, 1);
  auto* box = new QCheckBox;
  box->setObjectName(name);
  box->setAccessibleName(text);
  box->setCursor(Qt::PointingHandCursor);
  box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 36px; height: 20px; border-radius: 10px;"
                                    " background: %1; }"
                                    "QCheckBox::indicator:checked { background: %2; }")
                         .arg(palette.outline.name(), palette.primary.name()));
  layout->addWidget(box, 0, Qt::AlignVCenter);
  into->addWidget(row);
  return box;
}

QPushButton* filledButton(DialogGlyph glyph, const QString& text, const QString& name, const DialogPalette& palette,
                          const QColor& fill, const QColor& onFill) {
  const QColor background = fill.isValid() ? fill : palette.primary;
  const QColor foreground = onFill.isValid() ? onFill : palette.onPrimary;
  auto* button = new QPushButton(glyphIcon(glyph, foreground, 18), text);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(36);
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                                       " padding: 0 18px; font-size: 14px; font-weight: 600; }")
                            .arg(background.name(), foreground.name()));
  return button;
}

QToolButton* glyphButton(DialogGlyph glyph, const QString& tooltip, const QString& name, const QColor& colour) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setIcon(glyphIcon(glyph, colour));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QHBoxLayout* actionRow(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 8, 0, 0);
  row->setSpacing(8);
  row->addStretch();
  for (QWidget* button : buttons) row->addWidget(button);
  return row;
}

QWidget* guideLine(DialogGlyph glyph, const QString& text, const DialogPalette& palette) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(glyphLabel(glyph, palette.secondaryText, 16), 0, Qt::AlignTop);
  layout->addWidget(styledLabel(text, {12, false, palette.secondaryText}, Qt::AlignLeft | Qt::AlignVCenter), 1);
  return row;
}

QWidget* makeGuidePanel(const DialogPalette& palette, QVBoxLayout** column) {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("createShareGuide"));
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(QStringLiteral("#createShareGuide { background: %1; border-left: 3px solid %2;"
                                      " border-radius: 4px; }")
                           .arg(withOpacity(palette.primary, 0.08).name(QColor::HexArgb), palette.primary.name()));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  row->addWidget(glyphLabel(DialogGlyph::info, palette.primary, 20), 0, Qt::AlignTop);
  *column = new QVBoxLayout;
  (*column)->setSpacing(4);
  row->addLayout(*column, 1);
  return panel;
}

}  // namespace widgets
