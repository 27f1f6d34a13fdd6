#include "pages/app_device_monitor/detection_area/detection_area_state.h"

#include <QWidget>
#include <algorithm>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/confirm_dialogs.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

DetectionAreaDialogState::DetectionAreaDialogState(model::ModelPtr device, CustomAreaType areaType, QWidget* host)
    : QObject(host), device_(std::move(device)), areaType_(areaType), host_(host) {}

size_t DetectionAreaDialogState::activePosition() const {
  return std::min(static_cast<size_t>(std::max(activeIndex_, 0)), sessions_.size() - 1);
}

const DetectionAreaDialogState::Session* DetectionAreaDialogState::activeSession() const {
  return sessions_.empty() ? nullptr : &sessions_[activePosition()];
}

void DetectionAreaDialogState::redraw() {
  if (shown_) emit changed();
}

QCoro::Task<void> DetectionAreaDialogState::_loadAreas() {
  auto self = core::guard(this);
  const int load = ++loadNumber_;
  loading_ = true;
  errorText_.reset();
  sessions_.clear();
  redraw();
  const model::ModelPtr device = device_;
  const auto sensors = device ? detection_grid::sensorsOf(*device) : std::vector<detection_grid::Sensor>{};
  const int readCode = detection_grid::areaKindOf(areaType_).readCode;
  std::vector<Session> loaded;
  std::optional<QString> error;
  try {
    auto* provider = core::tryFind<model::IDeviceSettingProvider>();
    if (!provider || !device) throw std::runtime_error("no settings provider");
    for (const auto& sensor : sensors) {
      const model::IntList rows = co_await provider->getAlarmCustomeZone(device, readCode, sensor.index);
      CORE_GUARD_OR_RETURN(self);
      // An empty answer is a failed read: the provider always gives 18 words otherwise.
      if (rows.empty() || !detection_grid::rowsReadable(rows)) {
        error = sensor.label + QStringLiteral(": ") + shell::trKey("读取侦测区域失败");
        break;
      }
      loaded.push_back({sensor, std::make_shared<const Cells>(_decodeRecords(rows)), _decodeRecords(rows)});
    }
  } catch (const std::exception& failure) {
    error = QString::fromStdString(failure.what());
  }
  CORE_GUARD_OR_RETURN(self);
  if (load != loadNumber_ || !shown_) co_return;
  sessions_ = std::move(loaded);
  errorText_ = error;
  activeIndex_ = 0;
  loading_ = false;
  redraw();
}

QCoro::Task<void> DetectionAreaDialogState::_saveAreas() {
  auto self = core::guard(this);
  if (saving_ || loading_ || errorText_ || sessions_.empty()) co_return;
  const bool anyPainted =
      std::any_of(sessions_.begin(), sessions_.end(), [](const Session& s) { return !s.blockedCells->empty(); });
  if (anyPainted) {
    const auto answer = co_await widgets::showBoolDialog(
        host_, shell::trKey("保存"), shell::trKey("被涂盖的区域，摄像机不再进行运动侦测和报警推送，确定保存吗？"));
    CORE_GUARD_OR_RETURN(self);
    if (answer != std::optional<bool>(true) || !shown_ || saving_ || errorText_) co_return;
  }
  saving_ = true;
  redraw();
  // What goes out is fixed here, so the writes go on one by one if the dialog closes.
  struct Write {
    int sensor;
    std::vector<int64_t> rows;
  };
  std::vector<Write> writes;
  for (const Session& session : sessions_) writes.push_back({session.sensor.index, _encodeRecords(*session.blockedCells)});
  const model::ModelPtr device = device_;
  const int writeCode = detection_grid::areaKindOf(areaType_).writeCode;
  size_t stored = 0;
  for (const Write& write : writes) {
    bool ok = false;
    try {
      auto* provider = core::tryFind<model::IDeviceSettingProvider>();
      if (provider) ok = co_await provider->setAlarmCustomeZone(device, write.rows, writeCode, write.sensor);
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) break;
    ++stored;
  }
  CORE_GUARD_OR_RETURN(self);
  if (!shown_) co_return;
  saving_ = false;
  if (stored == writes.size()) {
    for (Session& session : sessions_) session.originalBlockedCells = *session.blockedCells;
    widgets::showGetSnackBar(shell::trKey("设置保存成功"));
    redraw();
    emit saved();
    co_return;
  }
  widgets::showGetSnackBar(shell::trKey("设置失败"));
  redraw();
}

QCoro::Task<void> DetectionAreaDialogState::_clearCurrentArea() {
  auto self = core::guard(this);
  if (sessions_.empty() || saving_) co_return;
  const auto answer = co_await widgets::showBoolDialog(host_, shell::trKey("全部清除"), shell::trKey("是否全部清除？"));
  CORE_GUARD_OR_RETURN(self);
  if (answer != std::optional<bool>(true) || !shown_ || sessions_.empty() || saving_) co_return;
  sessions_[activePosition()].blockedCells = std::make_shared<const Cells>();
  redraw();
}

void DetectionAreaDialogState::_updateCurrentArea(Cells cells) {
  if (sessions_.empty() || saving_) return;
  sessions_[activePosition()].blockedCells = std::make_shared<const Cells>(std::move(cells));
  redraw();
}

void DetectionAreaDialogState::_restoreCurrentArea() {
  if (sessions_.empty() || saving_) return;
  Session& session = sessions_[activePosition()];
  session.blockedCells = std::make_shared<const Cells>(session.originalBlockedCells);
  redraw();
}

void DetectionAreaDialogState::chooseSensor(int position) {
  if (saving_ || position < 0 || static_cast<size_t>(position) >= sessions_.size() || position == activeIndex_) return;
  activeIndex_ = position;
  redraw();
}

void DetectionAreaDialogState::setEraseMode(bool erase) {
  if (saving_ || erase == eraseMode_) return;
  eraseMode_ = erase;
  redraw();
}

}  // namespace pages
