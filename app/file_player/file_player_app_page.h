// The file player's one page: the toolbar, the render area and the bottom bar in the
// player column; the file panel pinned at its right or floating over it (sliding in and
// out over 240 ms, with a scrim that hides it on a click); the switching overlay that
// takes every pointer event while files change; and the shared full-screen view while
// full screen is on. The page holds no state: it reads the controller's.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/clock_animation.h"
#include "core/page_view.h"

class QLabel;

namespace file_player {

class FilePlayerAppLogic;
class FilePlayerBottomBar;
class FilePlayerFilePanel;
class FilePlayerRenderArea;
class FilePlayerToolbar;

class FilePlayerPageView final : public QWidget {
  Q_OBJECT
 public:
  explicit FilePlayerPageView(FilePlayerAppLogic& logic, QWidget* parent = nullptr);

  FilePlayerToolbar* toolbar() const { return toolbar_; }
  FilePlayerRenderArea* renderArea() const { return render_; }
  FilePlayerBottomBar* bottomBar() const { return bottom_; }
  FilePlayerFilePanel* filePanel() const { return panel_; }
  QWidget* scrim() const { return scrim_; }
  QWidget* switchingOverlay() const { return overlay_; }
  QWidget* fullscreenView() const { return fullscreen_; }
  int panelWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void arrange(bool animate);
  void refreshOverlay();
  void refreshFullscreen();

  QPointer<FilePlayerAppLogic> logic_;
  QWidget* column_ = nullptr;
  FilePlayerToolbar* toolbar_ = nullptr;
  FilePlayerRenderArea* render_ = nullptr;
  FilePlayerBottomBar* bottom_ = nullptr;
  FilePlayerFilePanel* panel_ = nullptr;
  QWidget* scrim_ = nullptr;
  QWidget* overlay_ = nullptr;
  QWidget* card_ = nullptr;
  QLabel* overlayText_ = nullptr;
  QWidget* fullscreen_ = nullptr;
  core::ClockAnimation slide_;
  double panelShown_ = 1.0;  // 1 on screen, 0 off to the right
};

class FilePlayerAppPage final : public core::PageView {
  Q_OBJECT
 public:
  // The entry file and the further paths; the start-up's launch arguments when none.
  explicit FilePlayerAppPage(QWidget* parent = nullptr);
  FilePlayerAppPage(QString initialFile, QStringList initialPlaylist, QWidget* parent = nullptr);

  // "file-player-" followed by the entry file.
  QString tag() const { return QStringLiteral("file-player-") + initialFile_; }
  // The page's controller, registered under tag() on first use.
  FilePlayerAppLogic& logic();
  FilePlayerPageView* view() const { return view_; }

 protected:
  QWidget* buildLayout() override;

 private:
  QString initialFile_;
  QStringList initialPlaylist_;
  FilePlayerPageView* view_ = nullptr;
};

// Gives the file-player start-up's home row this page.
void registerFilePlayerPage();

}  // namespace file_player
