// What a command takes from a reply's map, read at once or, when the reply is large, on
// the thread pool: there the map is made and also freed (a map of a few MiB of
// statements takes about as long to free as to read), and only what was taken comes
// back to the UI thread.
#pragma once

#include <QCoroTask>
#include <functional>
#include <optional>
#include <utility>

#include "core/pool_task.h"
#include "device/command_result.h"
#include "device/commands/command_request.h"
#include "device/reply_map.h"

namespace device {

namespace reply_reading {

// Built here, not as a lambda in the coroutine below: GCC 12 destroys the captures of
// lambda temporaries in coroutines twice.
template <typename T>
std::function<T()> jobOf(CommandResult reply, std::function<T(ReplyMap)> take) {
  return [reply = std::move(reply), take = std::move(take)] { return take(reply.getMap()); };
}

}  // namespace reply_reading

// What `take` makes of the reply's map; none when the pool refused the work.
template <typename T>
QCoro::Task<std::optional<T>> readReply(CommandResult reply, std::function<T(ReplyMap)> take) {
  if (!reply.data || reply.data->size() <= kLargeReplyBytes) co_return take(reply.getMap());
  auto read = core::runOnPool<T>("device reply", reply_reading::jobOf<T>(std::move(reply), std::move(take)));
  co_return co_await std::move(read);
}

}  // namespace device
