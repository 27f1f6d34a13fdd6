// The video panel's second toolbar row: layout switcher, sub render window button and
// its help, the page-share controls (only where the edition offers page share), the
// video UI button, the live extension window controls, the page selector and, at the
// right end, full screen and the save button. It rebuilds itself when the layout, the
// page, the page's scene or the video UI flag changes.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/subscription.h"

namespace pages {

class AppVideoPreviewLogic;

class LiveToolbarBottom final : public QWidget {
  Q_OBJECT
 public:
  LiveToolbarBottom(AppVideoPreviewLogic& logic, bool enablePageShare, QWidget* parent = nullptr);

  // Builds the row again after the current event (page-share and window services say
  // nothing when they change; their owners call this).
  void scheduleRebuild();

 protected:
  // A language change builds the row again (it holds no state of its own).
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  QWidget* buildPageShareControls(QWidget* parent);
  QWidget* buildFullscreenButton(QWidget* parent);

  AppVideoPreviewLogic& logic_;
  // The row may outlive its controller for a moment when the page closes.
  QPointer<AppVideoPreviewLogic> alive_;
  bool enablePageShare_;
  bool rebuildPending_ = false;
  core::Subscription shares_;  // the share count and the shared pages follow the shares
  QPointer<QWidget> content_;
};

// The second row for the page's toolbar slot; page share as the running edition says.
QWidget* buildLiveToolbarBottom(AppVideoPreviewLogic& logic, QWidget* parent = nullptr);
QWidget* buildLiveToolbarBottom(AppVideoPreviewLogic& logic, bool enablePageShare, QWidget* parent = nullptr);

}  // namespace pages
