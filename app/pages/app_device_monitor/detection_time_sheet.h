// The detection-time sheet: "全天侦测", "仅白天侦测", "仅夜间侦测" and "自定义时间段",
// each with its subtitle and a mark that follows the pending choice; "确定" applies the
// choice (nothing reaches the camera before it), "取消" closes with false. The custom
// entry's texts open the plan list; its mark too while the camera has no plans.
#pragma once

#include <QCoroTask>
#include <optional>

namespace pages {

class AppDeviceMonitorLogic;

// Completes with true after "确定", false after "取消", none when closed otherwise.
QCoro::Task<std::optional<bool>> showCustomModalBottomSheet(AppDeviceMonitorLogic& logic);

}  // namespace pages
