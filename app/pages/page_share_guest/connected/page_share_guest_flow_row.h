// A layout that places its items left to right and starts a new line where the next
// one no longer fits, its height following its width.
#pragma once

#include <QLayout>
#include <vector>

namespace pages {

class PageShareGuestFlowRow final : public QLayout {
 public:
  PageShareGuestFlowRow(int horizontalGap, int verticalGap, QWidget* parent = nullptr);
  ~PageShareGuestFlowRow() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;

 private:
  int arrange(const QRect& rect, bool place) const;

  std::vector<QLayoutItem*> items_;
  int horizontalGap_;
  int verticalGap_;
};

}  // namespace pages
