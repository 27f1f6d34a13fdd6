// The parameter layer of a session: get_params.cgi read into ParamResult, and the
// boot-sound switch (cmd 4102 of trans_cmd_string.cgi). UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "device/camera_device/device_layer.h"
#include "device/records/param_result.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace platform {
template <typename T>
class SharedReply;
}

namespace device {

class ParamsCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "ParamsCommand";
  explicit ParamsCommand(CameraDevice& session) : DeviceLayer(session) {}

  // The cached record when useCache; otherwise the cached record while the last success
  // is younger than timeInterval, else a query. A caller that comes while a query is out
  // waits for that query's answer (every caller gets it, a success or the failure at the
  // query's time-out). A failed query answers an unfilled record; paramResult keeps the
  // last good one.
  QCoro::Task<std::optional<ParamResult>> getParams(bool useCache,
                                                    std::chrono::seconds timeInterval = std::chrono::seconds(1));
  // 0 boot sound on, 1 off; true when the device answered (whatever its verdict).
  QCoro::Task<bool> setBootSound(int ctrl);

  std::optional<ParamResult> paramResult;
  bool isLoading() const { return inFlight_ != nullptr; }

 private:
  using Answer = platform::SharedReply<std::optional<ParamResult>>;
  QCoro::Task<std::optional<ParamResult>> query();

  int64_t _paramResultTime = 0;
  std::shared_ptr<Answer> inFlight_;  // the query out, which later callers wait for
};

}  // namespace device
