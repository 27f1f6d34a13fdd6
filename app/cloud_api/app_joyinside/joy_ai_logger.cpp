#include "cloud_api/app_joyinside/joy_ai_logger.h"

#include <cstdio>

namespace cloud_api::joy {

std::string JoyAiLogger::line(const JoyAiException& exception, const std::optional<std::string>& request,
                              const std::optional<std::string>& context) {
  const auto& status = exception.statusCode();
  std::string text = "[JoyAI ERROR] code=" + exception.code +
                     " statusCode=" + (status ? std::to_string(*status) : std::string("null")) +
                     " message=" + exception.message();
  if (context) text += " context=" + *context;
  if (request) text += " request=" + *request;
  return text;
}

void JoyAiLogger::error(const JoyAiException& exception, bool enabled, const std::optional<std::string>& request,
                        const std::optional<std::string>& context) {
  if (!enabled) return;
  const std::string text = line(exception, request, context) + "\n";
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

JoyAiException JoyAiLogger::throwException(JoyAiException exception, const std::string& context, bool enabled) {
  error(exception, enabled, std::nullopt, context);
  return exception;
}

}  // namespace cloud_api::joy
