// The join workspace's progress row: while a join connects or waits for the sender, a
// small spinner, its text and "取消", which cancels the join; empty otherwise.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace services {
class PageShareGuestService;
}

namespace pages {

class PageShareGuestSpinner;

class PageShareGuestJoinProgress final : public QWidget {
  Q_OBJECT

 public:
  explicit PageShareGuestJoinProgress(services::PageShareGuestService& service, QWidget* parent = nullptr);

  QLabel* text() const { return text_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void refreshView();

  services::PageShareGuestService& service_;
  QWidget* row_;
  PageShareGuestSpinner* spinner_;
  QLabel* text_;
  QPushButton* cancel_;
};

}  // namespace pages
