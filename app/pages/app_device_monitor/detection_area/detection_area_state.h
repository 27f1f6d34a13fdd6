// The detection-area dialog's state: one grid per image sensor read from the camera one
// sensor after the other, the active grid, paint or erase mode, and the save that writes
// every sensor's row words and stops at the first refusal. A read that failed or brought
// words a camera cannot send is a load error: the dialog shows its error view and cannot
// save, so no grid the camera did not report is ever written back.
#pragma once

#include <QObject>
#include <QCoroTask>
#include <memory>
#include <optional>

#include "model/interface/provider_types.h"
#include "pages/app_device_monitor/detection_area/detection_grid.h"
#include "pages/app_device_monitor/regional_cell_logic.h"

class QWidget;

namespace pages {

class DetectionAreaDialogState : public QObject {
  Q_OBJECT
 public:
  using Cells = detection_grid::Cells;
  using CellsPtr = std::shared_ptr<const Cells>;
  struct Session {
    detection_grid::Sensor sensor;
    CellsPtr blockedCells;
    Cells originalBlockedCells;
  };

  // `host` is the dialog the questions are asked over.
  DetectionAreaDialogState(model::ModelPtr device, CustomAreaType areaType, QWidget* host);

  static std::vector<int64_t> _encodeRecords(const Cells& blocked) { return detection_grid::encodeRows(blocked); }
  static Cells _decodeRecords(const std::vector<int64_t>& rows) { return detection_grid::decodeRows(rows); }

  QCoro::Task<void> _loadAreas();
  QCoro::Task<void> _saveAreas();
  QCoro::Task<void> _clearCurrentArea();
  void _updateCurrentArea(Cells cells);
  void _restoreCurrentArea();
  void chooseSensor(int position);
  void setEraseMode(bool erase);
  // The dialog has closed: nothing is redrawn or shown any more.
  void markClosed() { shown_ = false; }

  const model::ModelPtr& device() const { return device_; }
  CustomAreaType areaType() const { return areaType_; }
  const std::vector<Session>& sessions() const { return sessions_; }
  const Session* activeSession() const;
  int activeIndex() const { return activeIndex_; }
  bool loading() const { return loading_; }
  bool saving() const { return saving_; }
  const std::optional<QString>& errorText() const { return errorText_; }
  bool eraseMode() const { return eraseMode_; }
  bool shown() const { return shown_; }

 signals:
  // Redraw.
  void changed();
  // Every grid was stored: close with the result true.
  void saved();

 private:
  void redraw();
  // Where the active grid is in `sessions_` (not empty).
  size_t activePosition() const;

  model::ModelPtr device_;
  CustomAreaType areaType_;
  QWidget* host_;
  std::vector<Session> sessions_;
  int activeIndex_ = 0;
  bool loading_ = true;
  bool saving_ = false;
  std::optional<QString> errorText_;
  bool eraseMode_ = false;
  bool shown_ = true;
  int loadNumber_ = 0;
};

}  // namespace pages
