// A layout that places its items left to right and starts a new line when the next
// one would not fit, `spacing` pixels apart both ways (the file player's toolbar).
#pragma once

#include <QLayout>
#include <vector>

namespace file_player {

class FilePlayerFlowLayout final : public QLayout {
 public:
  explicit FilePlayerFlowLayout(QWidget* parent, int spacing);
  ~FilePlayerFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // The height the items take in `rect`; places them when `place`.
  int arrange(const QRect& rect, bool place) const;

  std::vector<QLayoutItem*> items_;
  int gap_;
};

}  // namespace file_player
