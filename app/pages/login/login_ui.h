// What the login controller shows and asks outside its page: snack messages, its
// dialogs, the region dialog, the registration tips, the OS version line and the
// memory status. The process defaults show the real dialogs; tests record.
#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "services/system/windows_memory_status.h"

namespace pages {

struct DeleteAccountConfirmResult {
  bool confirm = false;
  bool skipNextTime = false;
};

// Physical memory as the system reports it (the desktop services' reader).
using MemoryStatus = services::WindowsMemoryStatus;

struct LoginUi {
  std::function<void(const QString& message)> snack;
  // The daily lock dialog ("我知道了"); not awaited.
  std::function<void()> lockDialog;
  // "删除记录": none when there is no window to show it in.
  std::function<QCoro::Task<std::optional<DeleteAccountConfirmResult>>(QString account)> confirmDelete;
  // "内存不足警告": completes when the user continues ("退出应用" ends the process).
  std::function<QCoro::Task<void>(int64_t freeMegabytes)> lowMemoryDialog;
  // The region dialog: the two-letter code chosen, or none.
  std::function<QCoro::Task<std::optional<QString>>()> regionDialog;
  std::function<void()> registrationTips;
  std::function<QString()> platformVersion;
  std::function<std::optional<MemoryStatus>()> memoryStatus;

  static LoginUi& instance();
  static LoginUi processDefaults();
};

}  // namespace pages
