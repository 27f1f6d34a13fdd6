// The empty state of a receiver page's list: the icon at 40 in a muted colour and, 10
// below it, the text, centred; below 72 high only the text on one line, cut with an
// ellipsis.
#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;

namespace pages {

class PageShareGuestEmptyState final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCompactBelow = 72;

  PageShareGuestEmptyState(const QPixmap& icon, const QString& text, QWidget* parent = nullptr);

  bool isCompact() const { return compact_; }
  QString text() const { return text_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  QString text_;
  QLabel* icon_;
  QLabel* label_;
  bool compact_ = false;
};

}  // namespace pages
