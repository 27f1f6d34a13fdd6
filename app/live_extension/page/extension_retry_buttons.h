// The retry button of each cell on the page shown whose device is being connected
// again after its stream broke: a press asks the main window to try that device again
// at once. The buttons lie on the video surface above its overlays and follow the
// cells, the page and the surface's size.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <map>

namespace live_extension {

class LiveExtensionWindowPageState;

class ExtensionRetryButtons final : public QObject {
  Q_OBJECT
 public:
  ExtensionRetryButtons(LiveExtensionWindowPageState& state, QWidget* surface);
  // The buttons shown, by local index.
  std::map<int, QPushButton*> buttons() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();

  LiveExtensionWindowPageState& state_;
  QWidget* surface_;
  std::map<int, QPointer<QPushButton>> buttons_;
};

}  // namespace live_extension
