/*
 * Picks the model to show from the wrapper's current selections and runs the task lists when the
 * connection changes. Nothing about the choice is cached: device() reads the active play mode and
 * the selected channel on each call. The lists live in one shared Tasks object, and a run holds it
 * by shared pointer, so a run may finish after the wrapper is gone. Tasks are shared objects too,
 * which lets a run's snapshot, the live list and a replacing wrapper refer to the same task and
 * its run count.
 */
#include "model/pc_utils/device_desktop_model.h"

#include <algorithm>
#include <cstdio>

#include "core/coro.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "model/view_model/device_model.h"

namespace model {

namespace {

// One task of a run: its failure stays here.
QCoro::Task<void> runSwallowing(std::shared_ptr<RepeatableTask> task) {
  // The by-value shared pointer keeps the task alive in the coroutine frame even if it leaves its
  // list while suspended. Stopping the exception here lets runTasks await the remaining tasks and
  // reach its clean-up.
  try {
    co_await task->run();
  } catch (...) {
  }
}

}  // namespace

DeviceDesktop::DeviceDesktop(std::shared_ptr<DeviceModel> model) : _device(std::move(model)) {
  // The listener captures the lists weakly and never the wrapper itself, so it neither extends
  // their life nor touches a destroyed wrapper. Once a run is launched, its own strong pointer
  // takes over.
  std::weak_ptr<Tasks> tasks = tasks_;
  connectListener_ = _device->connectState.listen([tasks](const DeviceConnectState& state) {
    const auto held = tasks.lock();
    if (!held) return;
    if (state == DeviceConnectState::connected) {
      core::launch(runTasks(held, &Tasks::connected), "connected tasks");
    } else if (state == DeviceConnectState::disconnect) {
      core::launch(runTasks(held, &Tasks::disconnected), "disconnected tasks");
    }
  });
}

DeviceDesktop::~DeviceDesktop() = default;

std::shared_ptr<DeviceModel> DeviceDesktop::device() const {
  if (!isNvr) return _device;
  // Gives null for -1, for a channel beyond the table and for an empty slot. The NVR itself is
  // then returned below, so a selection left on a vacant channel does no harm.
  auto slot = [&](int64_t channel) -> std::shared_ptr<DeviceModel> {
    if (channel < 0 || channel >= static_cast<int64_t>(nvrList.size())) return nullptr;
    return nvrList[static_cast<size_t>(channel)];
  };
  std::shared_ptr<DeviceModel> selected;
  switch (activePlayMode().value()) {
    case DesktopPlayMode::deviceSetsMode:
      selected = slot(deviceManageSelectedNvrChannel.value());
      break;
    case DesktopPlayMode::livePlayMode:
      selected = slot(deviceLiveSelectedNvrChannel.value());
      break;
    case DesktopPlayMode::recordPlayMode:
      selected = slot(deviceReplaySelectedNvrChannel.value());
      break;
    case DesktopPlayMode::cloudPlayMode:
      break;
  }
  return selected ? selected : _device;
}

std::string DeviceDesktop::getName(int channel) const {
  if (isNvr && channel >= 0 && channel < static_cast<int>(nvrList.size()) && nvrList[static_cast<size_t>(channel)]) {
    char number[16];
    // Channels count from 0 but are shown from 1, padded to two digits: channel 11 gives "12-" and
    // the name.
    std::snprintf(number, sizeof number, "%02d", channel + 1);
    return std::string(number) + "-" + nvrList[static_cast<size_t>(channel)]->name.value();
  }
  return _device->name.value();
}

bool DeviceDesktop::isSelectedMainNvrDeviceOnDeviceManage() const {
  // -1 is also the start value, so an NVR counts as selected until a channel is picked.
  return isNvr && deviceManageSelectedNvrChannel.value() == -1;
}

std::shared_ptr<core::Rx<int64_t>> DeviceDesktop::ensureZoom(int channel) {
  if (channel < 0) return std::make_shared<core::Rx<int64_t>>(0);
  const auto index = static_cast<size_t>(channel);
  // Grows only as far as asked: index 5 on an empty table makes six entries, of which only the
  // last gets a value. Growing moves the pointers and not the values, so those handed out earlier
  // stay valid.
  if (_digZoomLevel.size() < index + 1) _digZoomLevel.resize(index + 1);
  if (!_digZoomLevel[index]) _digZoomLevel[index] = std::make_shared<core::Rx<int64_t>>(0);
  return _digZoomLevel[index];
}

bool DeviceDesktop::addTask(Tasks& tasks, TaskList list, Action action, const std::string& id,
                            std::optional<int> times) {
  auto& tasksOfList = tasks.*list;
  if (std::any_of(tasksOfList.begin(), tasksOfList.end(), [&](const auto& task) { return task->id == id; })) {
    return false;
  }
  tasksOfList.push_back(std::make_shared<RepeatableTask>(RepeatableTask{id, std::move(action), times, 0}));
  return true;
}

bool DeviceDesktop::addConnectedTask(Action action, const std::string& id, std::optional<int> times) {
  return addTask(*tasks_, &Tasks::connected, std::move(action), id, times);
}

bool DeviceDesktop::addDisconnectedTask(Action action, const std::string& id) {
  return addTask(*tasks_, &Tasks::disconnected, std::move(action), id, std::nullopt);
}

bool DeviceDesktop::addCacheDownloadTask(Action action, const std::string& id) {
  // One successful run uses the task up; a failed one is not counted, so the task stays for the
  // next run.
  return addTask(*tasks_, &Tasks::cacheDownload, std::move(action), id, 1);
}

QCoro::Task<void> DeviceDesktop::runTasks(std::shared_ptr<Tasks> tasks, TaskList list) {
  // A snapshot: tasks added during the run wait for the next one.
  const auto snapshot = (*tasks).*list;
  if (snapshot.empty()) co_return;
  std::vector<QCoro::Task<void>> running;
  running.reserve(snapshot.size());
  for (const auto& task : snapshot) running.push_back(runSwallowing(task));  // all start now
  // The tasks already overlap, so this order only collects their ends and does not run them one
  // after another.
  for (auto& run : running) co_await run;
  auto& live = (*tasks).*list;
  // The list may have changed during the awaits, so it is searched again and compared by object. A
  // task added meanwhile under an id from the snapshot is another object and stays.
  std::erase_if(live, [&](const auto& task) {
    return task->usedUp() && std::find(snapshot.begin(), snapshot.end(), task) != snapshot.end();
  });
}

QCoro::Task<void> DeviceDesktop::runCacheDownloadTasks() {
  // This local copy keeps the lists and the flag alive across the await; the wrapper is not used
  // after it. No suspension lies between testing and setting the flag, so a second call cannot
  // slip in between. Both exits clear it, since a flag left set would turn later calls away.
  const auto tasks = tasks_;
  if (tasks->cacheDownloadTaskRunning.value()) co_return;
  tasks->cacheDownloadTaskRunning.set(true);
  try {
    co_await runTasks(tasks, &Tasks::cacheDownload);
  } catch (...) {
    tasks->cacheDownloadTaskRunning.set(false);
    throw;
  }
  tasks->cacheDownloadTaskRunning.set(false);
}

bool DeviceDesktop::isCacheDownloadTaskRunning() const { return tasks_->cacheDownloadTaskRunning.value(); }

int DeviceDesktop::removeTaskById(const std::string& id, TaskType type) {
  auto removeFrom = [&](TaskList list) {
    // Takes the task off the list without stopping it: a run in progress still owns it through its
    // snapshot.
    return static_cast<int>(std::erase_if((*tasks_).*list, [&](const auto& task) { return task->id == id; }));
  };
  switch (type) {
    case TaskType::connected:
      return removeFrom(&Tasks::connected);
    case TaskType::disconnected:
      return removeFrom(&Tasks::disconnected);
    case TaskType::cacheDownload:
      return removeFrom(&Tasks::cacheDownload);
    case TaskType::all:
      return removeFrom(&Tasks::connected) + removeFrom(&Tasks::disconnected) + removeFrom(&Tasks::cacheDownload);
  }
  return 0;
}

void DeviceDesktop::takeTasksFrom(DeviceDesktop& old) {
  // Past this check the two wrappers have separate lists, so one can grow while the other is being
  // erased.
  if (&old == this) return;
  for (TaskList list : {&Tasks::connected, &Tasks::disconnected, &Tasks::cacheDownload}) {
    auto& mine = (*tasks_).*list;
    std::erase_if((*old.tasks_).*list, [&](const std::shared_ptr<RepeatableTask>& task) {
      if (std::any_of(mine.begin(), mine.end(), [&](const auto& held) { return held->id == task->id; })) return false;
      // The object itself moves, run count included: a task limited to 3 runs with 1 behind it has
      // 2 left here.
      mine.push_back(task);
      return true;
    });
  }
}

int DeviceDesktop::clearTasks() {
  const int held = static_cast<int>(tasks_->cacheDownload.size());
  tasks_->cacheDownload.clear();
  return held;
}

}  // namespace model
