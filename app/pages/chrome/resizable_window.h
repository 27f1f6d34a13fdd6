// The frame around the home page: the child inside an invisible border of 1, and while
// the window is not maximised four 8 x 8 corner areas; a drag that starts in one asks
// the window manager to resize from that corner. No areas along the sides.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

namespace pages {

class ResizableWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBorder = 1;
  static constexpr int kAreaSize = 8;

  explicit ResizableWindow(QWidget* child, QWidget* parent = nullptr);
  ~ResizableWindow() override;

  bool isMaximized() const { return is_maximized_; }
  // The corner areas shown now (none while maximised).
  int visibleAreaCount() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setMaximizedState(bool maximized);
  void placeAreas();

  std::array<QWidget*, 4> areas_{};
  bool is_maximized_ = false;
  QPointer<QWidget> watched_window_;
};

}  // namespace pages
