// A live cover in a row: the picture file, clipped to a circle or a rounded rectangle
// and fitted by height, loaded again only when its key changes (path, modification time
// and the entry's refresh tick). Without a file, or when the file cannot be read, the
// fallback the owner paints.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

namespace pages {

class LiveCoverPicture final : public QWidget {
  Q_OBJECT
 public:
  enum class Shape { circle, rounded };
  using Fallback = std::function<void(QPainter& painter, const QRect& box)>;

  LiveCoverPicture(QSize size, Shape shape, int radius, Fallback fallback, QWidget* parent = nullptr);

  // The first existing file of `candidates` is shown; `tick` is the entry's refresh tick.
  void showCover(const std::vector<QString>& candidates, int64_t tick);
  bool hasPicture() const { return !image_.isNull(); }
  const QString& key() const { return key_; }
  QPixmap picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Shape shape_;
  int radius_;
  Fallback fallback_;
  QString key_;
  QImage image_;
};

}  // namespace pages
