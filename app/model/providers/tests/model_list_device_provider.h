// A device provider over a list of device models for provider tests: the list and
// the look-up by id answer from `models`; every other operation answers its default.
#pragma once

#include <string>
#include <vector>

#include "model/interface/i_device_provider.h"
#include "model/view_model/device_model.h"

namespace model::testing {

class ModelListDeviceProvider : public IDeviceProvider {
 public:
  std::vector<ModelPtr> models;
  ModelPtr getDeviceModel(const std::string& deviceId) override {
    for (const auto& model : models)
      if (model->id == deviceId) return model;
    return nullptr;
  }
  ModelList getDevices(bool) override { return models; }
  void stopAddressSearch() override {}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define DP_NOW(name, Result, params)
#define DP_TASK(name, Result, params) \
  QCoro::Task<Result> name params override { co_return Result{}; }
#include "model/interface/device_provider_operations.def"
#undef DP_NOW
#undef DP_TASK
#pragma GCC diagnostic pop
};

}  // namespace model::testing
