// One line of bold text with a dark outline and a shadow, readable on any picture.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QString>
#include <QWidget>
#include <optional>

namespace video_grid {

// Draws through the shared pictures of outlined text when the painter only moves by
// whole pixels, else paints the outline directly.
void drawOutlinedText(QPainter& painter, QPoint topLeft, const QString& text, int pixelSize, bool bold,
                      const QColor& color);
// Paints the shadow, outline and fill of `text` in `font` with its top left at `topLeft`.
void paintOutlinedText(QPainter& painter, QPoint topLeft, const QString& text, const QFont& font, const QColor& color);
// The same in two steps: the text's outline, then its shadow, outline and fill.
QPainterPath outlinedTextPath(QPoint topLeft, const QString& text, const QFont& font);
void paintOutlinedPath(QPainter& painter, const QPainterPath& path, const QColor& color);
// The font outlined text of `pixelSize` uses, from the painter's or widget's font.
QFont outlinedTextFont(const QFont& base, int pixelSize, bool bold);

class OutlinedText : public QWidget {
  Q_OBJECT
 public:
  OutlinedText(QString text, int pixelSize, QColor color, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont font() const;
  mutable std::optional<QSize> sizeHint_;  // until the font changes
  QString text_;
  int pixelSize_;
  QColor color_;
};

}  // namespace video_grid
