// The set-up of a device whose agent runs at the outside AI-agent service: its bot
// there (registered once, the id kept per device), the signed-in user's binding of the
// bot and the bot's role, which becomes the model's `joyInsideAgent`. The client is
// configured from the cloud settings (key pair, vendor id, addresses; 1500 ms
// time-outs). UI thread only; two runs for one device may overlap, and a run stops
// when another has set the role meanwhile.
#pragma once

#include <QCoroTask>

#include "cloud_api/app_joyinside/joy_ai_config.h"
#include "core/result.h"
#include "model/interface/provider_types.h"

namespace cloud_api {
struct CloudSettings;
}

namespace model::services {

class JoyInsideSetup {
 public:
  // Completes with the failure of the first service call that failed ("no_app_id"
  // when the device's AI status has not stored an app id yet: the next load or
  // connect tries again; "invalid_record" for a stored role that is not JSON).
  static QCoro::Task<core::Result<>> run(ModelPtr model);
  // The client configuration: the settings' service values, error lines on, debug
  // output when asked.
  static cloud_api::joy::JoyAiConfig clientConfig(const cloud_api::CloudSettings& settings, bool debug);
};

}  // namespace model::services
