// The signed-in window's own title bar: brand logo, title, the AI command status icon
// (editions with AI commands), settings (with the Store update badge), minimise,
// maximise/restore and close. A double click toggles maximise; a drag moves the window;
// a move of the window saves its "home" place.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "core/subscription.h"

class QLabel;

namespace pages {

class WindowButton;

class CustomTitleBar : public QWidget {
  Q_OBJECT
 public:
  CustomTitleBar(const QString& title, QColor backgroundColor, QWidget* parent = nullptr);
  ~CustomTitleBar() override;

  bool isMaximized() const { return is_maximized_; }
  WindowButton* settingsButton() const { return settings_; }
  WindowButton* maximizeButton() const { return maximize_; }
  WindowButton* closeButton() const { return close_; }
  QColor foreground() const { return foreground_; }
  QColor background() const { return background_; }

  void toggleMaximize();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followWindow();
  void setMaximizedState(bool maximized);

  QColor background_;
  QColor foreground_;
  bool is_maximized_ = false;
  QPointer<QWidget> watched_window_;
  WindowButton* settings_ = nullptr;
  WindowButton* maximize_ = nullptr;
  WindowButton* close_ = nullptr;
  core::Subscription badge_;
};

// Opens the title-bar menu ("AppSetting") over the root navigator's window.
void openTitleBarMenu();

}  // namespace pages
