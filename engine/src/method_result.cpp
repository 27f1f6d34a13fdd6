/*
 * Passes only the first answer on to its Internal hook; the atomic exchange picks one winner even
 * when threads race to answer.
 */
#include "engine/method_result.h"

namespace engine {

void MethodResult::Success(const EncodableValue& result) {
  if (!answered_.exchange(true)) SuccessInternal(result);
}

void MethodResult::Error(const std::string& code, const std::string& message, const EncodableValue& details) {
  if (!answered_.exchange(true)) ErrorInternal(code, message, details);
}

void MethodResult::NotImplemented() {
  if (!answered_.exchange(true)) NotImplementedInternal();
}

}  // namespace engine
