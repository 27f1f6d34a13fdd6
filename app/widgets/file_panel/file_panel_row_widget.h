// One row of the replay file panel's list: its look behind the content (card colour
// and border, progress fill, the cloud mark of a cached file), the check box, type
// icon, times and name, the download line, the chip and duration, and the cache and
// export buttons. Taps, long presses and hover go to the logic and the view state.
#pragma once

#include <QTimer>
#include <QWidget>

#include "widgets/file_panel/file_panel_row_state.h"
#include "widgets/file_panel/replay_timeline_file_panel_logic.h"

namespace widgets {

class FilePanelRowWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kLongPress{500};

  FilePanelRowWidget(ReplayTimelineFilePanelLogic& logic, FilePanelDevice device, RecordFileTimeline file,
                     QWidget* parent = nullptr);

  const FilePanelRowState& rowState() const { return row_; }
  const FilePanelRowLook& look() const { return look_; }
  QWidget* cacheButton() const { return cacheButton_; }
  QWidget* exportButton() const { return exportButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QWidget* buildCacheButton(const QColor& deviceColour);
  QWidget* buildExportButton();

  ReplayTimelineFilePanelLogic& logic_;
  FilePanelDevice device_;
  RecordFileTimeline file_;
  std::string deviceId_;
  QColor deviceColour_;
  QColor fileColour_;
  FilePanelRowState row_;
  FilePanelRowLook look_;
  QWidget* cacheButton_ = nullptr;
  QWidget* exportButton_ = nullptr;
  QTimer longPress_;
  bool longPressed_ = false;
};

// A small icon button whose tooltip sits on its place, so a disabled button shows it too.
QWidget* filePanelIconButton(const QPixmap& icon, int side, const QString& tooltip, bool enabled,
                             std::function<void()> press, const char* objectName, QWidget* parent = nullptr);

}  // namespace widgets
