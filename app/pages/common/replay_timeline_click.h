// A click on a recording in a replay tab's day timeline (cloud and device recordings):
// one at a time, under the busy layer; the offset into the file is resolved, the
// device's position set and its cells resumed, then the start awaited. A start that
// says no pauses the cells again and puts the old position back; a throw also says
// "播放失败". Nothing of it runs on once the controller closed or the panel went.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "core/rx.h"

namespace pages {

struct ReplayTimelineClick {
  std::string tab;  // "cloud" or "local", for the log lines
  std::string deviceId;
  std::string fileName;
  int startTime = 0;  // the file's start, second of the day
  int second = 0;     // the clicked second of the day
  // Whether the controller is still there and open; checked after every await.
  std::function<bool()> open;
  // The device's positions (second of the day) in the controller's state.
  core::RxMap<std::string, int>* progress = nullptr;
  std::function<QCoro::Task<std::optional<int>>(int requested)> resolveOffset;
  std::function<QCoro::Task<bool>(int offset)> start;
  std::function<void(bool play)> switchPause;  // started without waiting
  // A start that says no also says "播放失败" unless a snack message shows.
  bool sayWhenRefused = false;
};

// Runs the click while `busy` is false, setting it for the click's time; `panel` owns
// `busy`, and the click stops at once when it goes.
QCoro::Task<void> runReplayTimelineClick(ReplayTimelineClick click, core::Rx<bool>& busy, QPointer<QObject> panel);

}  // namespace pages
