// The records of the runner's "app_store_update" replies, the decisions taken on a
// queue reply (terminal, paused, queue start timed out) and the progress display's
// number and message. Pure functions of the replies; no state.
#pragma once

#include <optional>
#include <string>

#include "engine/encodable_value.h"

namespace services::store_update {

struct StorePackageIdentityResult {
  bool packaged = false;
  std::string packageFamilyName;
  std::string version;
  std::string errorCode;
  std::string message;
  static StorePackageIdentityResult fromMap(const engine::EncodableValue& value);
};

struct StoreUpdateCheckResult {
  bool supported = false;
  bool hasUpdates = false;
  std::string errorCode;
  std::string message;
  static StoreUpdateCheckResult fromMap(const engine::EncodableValue& value);
};

struct StoreUpdateInstallResult {
  bool supported = false;
  bool accepted = false;
  bool shouldExit = false;
  std::string state;
  std::string errorCode;
  std::string message;
  static StoreUpdateInstallResult fromMap(const engine::EncodableValue& value);
};

struct StoreUpdateQueueResult {
  bool supported = false;
  bool updating = false;
  bool blockingInstall = false;
  std::string state;
  std::string extendedState;
  double progress = -1;
  double packageProgress = -1;
  std::string updateState;
  std::string operationStatus;
  std::string errorCode;
  std::string message;
  static StoreUpdateQueueResult fromMap(const engine::EncodableValue& value);
};

// A floating value as is, other numbers converted, text parsed, else -1.
double readDouble(const engine::EncodableValue* value);
// Numbers truncated, text parsed, else 0.
long long readInt(const engine::EncodableValue* value);
// The event's "progress" when the event is a map, else none.
std::optional<double> readEventProgress(const engine::EncodableValue& event);

bool isStoreUpdateTerminal(const StoreUpdateQueueResult& result);
bool shouldHandoffPausedUpdate(const StoreUpdateQueueResult& result);
// Whether a queue reply after the 45-second queue start time-out hands off.
bool queueStartTimeoutHandsOff(const StoreUpdateQueueResult& result);
// What the display shows: `progress` when known, else `packageProgress`, else none.
std::optional<double> displayedProgress(const StoreUpdateQueueResult& result);

// 0..1, or -1 for none, not a number, an infinity or a negative value; above 1 is a
// percentage.
double normalizeProgress(std::optional<double> value);
// The dialog's main line for a queue reply (an untranslated table key).
const char* queueProgressMessage(const StoreUpdateQueueResult& result);
// The percentage the dialog shows for a normalised value; none for an unknown one.
std::optional<int> progressPercent(double normalized);

}  // namespace services::store_update
