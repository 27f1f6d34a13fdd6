/*
 * Turns the Store's numbers, failures and query results into the text and maps that the channel
 * replies with. Each Make function follows one pattern: it fills its own keys, lets PutError add
 * the error keys and moves the map into an EncodableValue. CaptureStoreError runs a Store call and
 * hands back ErrorFields, which the caller passes on to a Make function; an empty errorCode stands
 * for success throughout. No state is kept between calls.
 */
#include "store/store_results.h"

#include <array>
#include <exception>

#include "store/store_services.h"

namespace runner::store {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// The index is the Store's number, so the order is fixed: 0 is "pending", 3 "completed", 8
// "errorWifiRequired". Inserting or moving an entry would rename the states behind it.
constexpr std::array kPackageUpdateStates = {"pending",  "downloading",     "deploying",
                                             "completed", "canceled",       "otherError",
                                             "errorLowBattery", "errorWifiRecommended", "errorWifiRequired"};
// Same order as the AsyncStatus enumerators; the value started (0) is reported as "running".
constexpr std::array kAsyncStatuses = {"running", "completed", "canceled", "error"};
constexpr std::array kQueueItemStates = {"active", "completed", "canceled", "error", "paused"};
// The header's kExtended constants (4, 5, 10 and 14) are positions in this table, so table and
// constants have to change together.
constexpr std::array kQueueItemExtendedStates = {
    "activePending",       "activeStarting",      "activeAcquiringLicense", "activeDownloading",
    "activeRestoringData", "activeInstalling",    "completed",              "canceled",
    "paused",              "error",               "pausedPackagesInUse",    "pausedLowBattery",
    "pausedWifiRecommended", "pausedWifiRequired", "pausedReadyToInstall"};

// N comes from the table itself, so a longer table widens the accepted range without another edit.
// In the nine-entry update table both -1 and 9 give "unknown".
template <std::size_t N>
std::string NameOf(const std::array<const char*, N>& names, int value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? names[static_cast<std::size_t>(value)] : "unknown";
}

// Without an error both keys are still written, as empty strings, so a receiver can read them
// without testing for their presence.
void PutError(EncodableMap& map, const ErrorFields& error) {
  map[EncodableValue("errorCode")] = EncodableValue(error.errorCode);
  map[EncodableValue("message")] = EncodableValue(error.message);
}

}  // namespace

std::string FormatHResult(std::uint32_t code) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // Takes the lowest four bits each round and puts their digit in front: 0x1A4 grows as "4", "A4",
  // "1A4". The test stands at the end so that 0 still yields one digit, "0x0".
  do {
    digits.insert(digits.begin(), kDigits[code & 0xF]);
    code >>= 4;
  } while (code != 0);
  return "0x" + digits;
}

ErrorFields CaptureStoreError(const std::function<void()>& job) {
  // StoreRuntimeError derives from std::exception, so its handler has to come first; otherwise its
  // code would be lost and replaced by "EXCEPTION".
  try {
    job();
  } catch (const StoreRuntimeError& error) {
    return {FormatHResult(error.code()), error.what()};
  } catch (const std::exception& error) {
    return {"EXCEPTION", error.what()};
  }
  return {};
}

EncodableValue MakeCheckResult(bool supported, bool hasUpdates, int32_t updateCount, const ErrorFields& error) {
  EncodableMap map{{EncodableValue("supported"), EncodableValue(supported)},
                   {EncodableValue("hasUpdates"), EncodableValue(hasUpdates)},
                   {EncodableValue("updateCount"), EncodableValue(updateCount)}};
  PutError(map, error);
  return EncodableValue(std::move(map));
}

EncodableValue MakeInstallResult(bool supported, bool accepted, bool shouldExit, const std::string& state,
                                 const ErrorFields& error) {
  EncodableMap map{{EncodableValue("supported"), EncodableValue(supported)},
                   {EncodableValue("accepted"), EncodableValue(accepted)},
                   {EncodableValue("shouldExit"), EncodableValue(shouldExit)},
                   {EncodableValue("state"), EncodableValue(state)}};
  PutError(map, error);
  return EncodableValue(std::move(map));
}

// Fields the caller left alone go out with their defaults, so a progress of -1.0 tells the
// receiver that there is no figure.
EncodableValue MakeQueueResult(const QueueFields& f) {
  EncodableMap map{{EncodableValue("supported"), EncodableValue(f.supported)},
                   {EncodableValue("updating"), EncodableValue(f.updating)},
                   {EncodableValue("blockingInstall"), EncodableValue(f.blockingInstall)},
                   {EncodableValue("state"), EncodableValue(f.state)},
                   {EncodableValue("extendedState"), EncodableValue(f.extendedState)},
                   {EncodableValue("progress"), EncodableValue(f.progress)},
                   {EncodableValue("packageProgress"), EncodableValue(f.packageProgress)},
                   {EncodableValue("updateState"), EncodableValue(f.updateState)},
                   {EncodableValue("operationStatus"), EncodableValue(f.operationStatus)}};
  PutError(map, f.error);
  return EncodableValue(std::move(map));
}

EncodableValue MakeIdentityResult(bool packaged, const std::string& familyName, const std::string& fullName,
                                  const std::string& version, const ErrorFields& error) {
  EncodableMap map{{EncodableValue("packaged"), EncodableValue(packaged)},
                   {EncodableValue("packageFamilyName"), EncodableValue(familyName)},
                   {EncodableValue("packageFullName"), EncodableValue(fullName)},
                   {EncodableValue("version"), EncodableValue(version)}};
  PutError(map, error);
  return EncodableValue(std::move(map));
}

std::string StorePackageUpdateStateName(int state) { return NameOf(kPackageUpdateStates, state); }
std::string AsyncStatusName(int status) { return NameOf(kAsyncStatuses, status); }
std::string StoreQueueItemStateName(int state) { return NameOf(kQueueItemStates, state); }
std::string StoreQueueItemExtendedStateName(int state) { return NameOf(kQueueItemExtendedStates, state); }

}  // namespace runner::store
