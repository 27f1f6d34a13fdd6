// The factory layer of a session: get_factory_param.cgi, asked once successfully per
// session. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "device/camera_device/device_layer.h"
#include "device/listener.h"
#include "device/records/param_result.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace device {

class P2PBasisDevice;

// Listeners of the factory record: (session, record).
using FactoryListener = Listener<P2PBasisDevice&, std::shared_ptr<const FactoryResult>>;

class FactoryCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "FactoryCommand";
  explicit FactoryCommand(CameraDevice& session) : DeviceLayer(session) {}

  // The record once a query succeeded; while one is in flight, none; otherwise asks.
  QCoro::Task<std::shared_ptr<const FactoryResult>> getFactory();

  const std::shared_ptr<const FactoryResult>& factoryResult() const { return _factoryResult; }
  // Stores the record and tells the factory listeners.
  void setFactoryResult(std::shared_ptr<const FactoryResult> result);

 private:
  int64_t _factoryResultTime = 0;
  bool _isFactoryLoading = false;
  std::shared_ptr<const FactoryResult> _factoryResult;
};

}  // namespace device
