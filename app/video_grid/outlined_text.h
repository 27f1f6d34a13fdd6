// One line of bold text with a dark outline and a shadow, readable on any picture.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace video_grid {

void drawOutlinedText(QPainter& painter, QPoint topLeft, const QString& text, int pixelSize, bool bold,
                      const QColor& color);

class OutlinedText : public QWidget {
  Q_OBJECT
 public:
  OutlinedText(QString text, int pixelSize, QColor color, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont font() const;
  QString text_;
  int pixelSize_;
  QColor color_;
};

}  // namespace video_grid
