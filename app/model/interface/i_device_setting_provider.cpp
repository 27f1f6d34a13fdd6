#include "model/interface/i_device_setting_provider.h"

namespace model {

// The trailing return type finds the Result aliases in the class.
#define DSP_OP(name, Result, failure, params, vparams, args)                                           \
  auto IDeviceSettingProvider::name(ModelPtr model MODEL_UNPAREN vparams) -> QCoro::Task<Result> { \
    if (!holdsDeviceInfo(model.get())) co_return failure;                                              \
    co_return co_await do_##name(std::move(model) MODEL_UNPAREN args);                                 \
  }
#define DSP_NOW_MODEL(name)
#define DSP_FREE(name, Result, params)
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE

}  // namespace model
