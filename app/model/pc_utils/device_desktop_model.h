// The desktop's wrapper of one DeviceModel: for an NVR the table of its channel models
// and the channel selected on the live, replay and management pages; the channel masks
// of live play, main-stream play and replay; the four NVR replay slots; zoom state;
// and the task lists run when the device connects, when it disconnects, and for cache
// downloads. UI thread only.
#pragma once

#include <QCoroTask>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "model/pc_utils/bit_field.h"
#include "model/pc_utils/packed_values64.h"
#include "model/pc_utils/repeatable_task.h"

namespace model {

class DeviceModel;

class DeviceDesktop {
 public:
  static constexpr int kNvrSlots = 64;

  // Runs the connected tasks whenever the model's connectState changes to connected,
  // the disconnected tasks whenever it changes to disconnect.
  explicit DeviceDesktop(std::shared_ptr<DeviceModel> model);
  ~DeviceDesktop();
  DeviceDesktop(const DeviceDesktop&) = delete;
  DeviceDesktop& operator=(const DeviceDesktop&) = delete;

  // ---- fields, in the wrapper's order ----
  bool isNvr = false;
  core::Rx<int64_t> currentMotorId{0};
  core::Rx<std::optional<int64_t>> currentZoomType;
  core::Rx<std::optional<int64_t>> currentZoomTypeLoading;
  core::Rx<std::optional<int64_t>> opticalZoomDraft;
  core::Rx<bool> opticalZoomLoading{false};
  // Slot n: channel n of the NVR, or none.
  std::vector<std::shared_ptr<DeviceModel>> nvrList = std::vector<std::shared_ptr<DeviceModel>>(kNvrSlots);
  core::Rx<bool> isExpandedNvr{false};
  BitField livePlayMaskNvr;
  BitField livePlayResolutionMaskNvr;
  core::Rx<bool> liveNvrPlayAll{false};
  core::Rx<double> nvrListHeight{0.0};
  core::Rx<double> nvrListHeightReplay{0.0};
  core::Rx<int64_t> deviceManageSelectedNvrChannel{-1};  // -1: the NVR itself
  core::Rx<int64_t> deviceLiveSelectedNvrChannel{-1};
  core::Rx<int64_t> deviceReplaySelectedNvrChannel{-1};
  core::Rx<bool> isNvrRecordListFold{true};
  BitField replayPlayMaskNvr;
  std::optional<std::string> coverDirLive;
  core::Rx<int64_t> liveCoverRefreshTick{0};
  PackedValues64 pindexs;  // replay slot k in byte k; -1 free
  std::function<void()> deviceManageSelectedNvrChannelChangeAction;

  // ---- operations ----
  // The model the pages show: the wrapped model, or for an NVR the channel selected
  // for the active play mode (the NVR itself in cloud replay or without a selection).
  std::shared_ptr<DeviceModel> device() const;
  // The model the wrapper was built for (the NVR itself for an NVR).
  DeviceModel& ownDevice() const { return *_device; }
  const std::shared_ptr<DeviceModel>& ownDeviceModel() const { return _device; }
  // "05-Door" for channel 4 of an NVR whose slot 4 holds "Door"; else the model's name.
  std::string getName(int channel = -1) const;
  bool isSelectedMainNvrDeviceOnDeviceManage() const;
  // The digital zoom level of a channel, made on first use; a new unkept value for an
  // index below 0.
  std::shared_ptr<core::Rx<int64_t>> ensureZoom(int channel);

  using Action = std::function<QCoro::Task<void>()>;
  // False when the list already holds a task of that id.
  bool addConnectedTask(Action action, const std::string& id, std::optional<int> times = std::nullopt);
  bool addDisconnectedTask(Action action, const std::string& id);
  bool addCacheDownloadTask(Action action, const std::string& id);
  // Runs the cache-download list unless a run is going on.
  QCoro::Task<void> runCacheDownloadTasks();
  bool isCacheDownloadTaskRunning() const;
  // Removes every task with the id from the named list (all: the three); how many.
  int removeTaskById(const std::string& id, TaskType type);
  // Empties the cache-download list only; how many it held.
  int clearTasks();
  // A wrapper built again for the same device (a reload of the list) takes over the
  // waiting tasks of the one it replaces, which keeps none: a start waiting for the
  // connection is not lost with the old wrapper, nor run twice. Tasks of an id this
  // one already holds stay with the old one.
  void takeTasksFrom(DeviceDesktop& old);

  // The task lists and the run flag; shared with the runs, which may outlast the wrapper.
  struct Tasks {
    std::vector<std::shared_ptr<RepeatableTask>> connected;
    std::vector<std::shared_ptr<RepeatableTask>> disconnected;
    std::vector<std::shared_ptr<RepeatableTask>> cacheDownload;
    core::Rx<bool> cacheDownloadTaskRunning{false};
  };
  const Tasks& tasks() const { return *tasks_; }

 private:
  using TaskList = std::vector<std::shared_ptr<RepeatableTask>> Tasks::*;
  static QCoro::Task<void> runTasks(std::shared_ptr<Tasks> tasks, TaskList list);
  static bool addTask(Tasks& tasks, TaskList list, Action action, const std::string& id, std::optional<int> times);

  std::shared_ptr<DeviceModel> _device;
  std::vector<std::shared_ptr<core::Rx<int64_t>>> _digZoomLevel;
  std::shared_ptr<Tasks> tasks_ = std::make_shared<Tasks>();
  core::Subscription connectListener_;  // ends with the wrapper
};

}  // namespace model
