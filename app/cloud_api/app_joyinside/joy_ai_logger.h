// The AI-agent client's error line: written to standard output (the debug console,
// not the app log) only when the configuration's `debug` is set. It carries the code,
// status, message, context and "METHOD path", never a token, key, signature or body.
#pragma once

#include <optional>
#include <string>

#include "cloud_api/app_joyinside/joy_ai_exception.h"

namespace cloud_api::joy {

class JoyAiLogger {
 public:
  // "[JoyAI ERROR] code=… statusCode=… message=…[ context=…][ request=…]".
  static std::string line(const JoyAiException& exception, const std::optional<std::string>& request,
                          const std::optional<std::string>& context);
  static void error(const JoyAiException& exception, bool enabled, const std::optional<std::string>& request,
                    const std::optional<std::string>& context = std::nullopt);
  // Writes the line with the context and no request, then hands the failure back for
  // the caller to return (failures are values, not thrown).
  static JoyAiException throwException(JoyAiException exception, const std::string& context, bool enabled);
};

}  // namespace cloud_api::joy
