// The Store channel's reply maps (every key always present), the error fields, and
// the name tables of the Store's numeric states.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/encodable_value.h"

namespace runner::store {

inline constexpr const char* kNotPackagedCode = "NOT_PACKAGED";
inline constexpr const char* kNotPackagedMessage = "Store updates require an MSIX packaged app.";

struct ErrorFields {
  std::string errorCode;
  std::string message;
};
inline ErrorFields NotPackagedError() { return {kNotPackagedCode, kNotPackagedMessage}; }

// "0x" and the code in upper-case hexadecimal without leading zeros.
std::string FormatHResult(std::uint32_t code);

// Runs `job`; a StoreRuntimeError becomes its code text and message, any other
// std::exception "EXCEPTION" and its description. Empty fields when nothing threw.
ErrorFields CaptureStoreError(const std::function<void()>& job);

engine::EncodableValue MakeCheckResult(bool supported, bool hasUpdates, int32_t updateCount, const ErrorFields& error);
engine::EncodableValue MakeInstallResult(bool supported, bool accepted, bool shouldExit, const std::string& state,
                                         const ErrorFields& error);

struct QueueFields {
  bool supported = false;
  bool updating = false;
  bool blockingInstall = false;
  std::string state;
  std::string extendedState;
  ErrorFields error;
  double progress = -1.0;
  double packageProgress = -1.0;
  std::string updateState;
  std::string operationStatus;
};
engine::EncodableValue MakeQueueResult(const QueueFields& fields);

engine::EncodableValue MakeIdentityResult(bool packaged, const std::string& familyName, const std::string& fullName,
                                          const std::string& version, const ErrorFields& error);

// Name tables; a value outside a table gives "unknown".
std::string StorePackageUpdateStateName(int state);
std::string AsyncStatusName(int status);
std::string StoreQueueItemStateName(int state);
std::string StoreQueueItemExtendedStateName(int state);

// The queue item's numbers the channel reads.
inline constexpr int kQueueActive = 0;
inline constexpr int kQueuePaused = 4;
inline constexpr int kExtendedActiveRestoringData = 4;
inline constexpr int kExtendedActiveInstalling = 5;
inline constexpr int kExtendedPausedPackagesInUse = 10;
inline constexpr int kExtendedPausedReadyToInstall = 14;

}  // namespace runner::store
