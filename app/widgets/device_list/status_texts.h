// The status texts of the device-list rows and the short status that decides whether
// a device counts as on line, as tables of translation keys. Every function returns a
// key; the empty text stays empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/view_model/device_enums.h"

namespace widgets::status_texts {

// The short status of an on-line state and a connection state.
std::string deviceStatusKey(model::DeviceOnLineState onLine, model::DeviceConnectState connect);

// What the row text is made of; read from a device model by the controller.
struct StatusInputs {
  model::DeviceOnLineState onLine = model::DeviceOnLineState::none;
  model::DeviceConnectState connect = model::DeviceConnectState::none;
  model::DeviceWakeState wake = model::DeviceWakeState::none;
  bool isBK = false;
  bool isUnknownSimCard = false;
  int64_t remoteCloseCount = 0;
  bool aovActive = false;
  std::optional<std::string> supportVuid;
  bool chinese = false;  // the interface language is Chinese
};

// The row text before the SIM data rules.
std::string rowTextKey(const StatusInputs& in);

// True when the AOV working mode is supported (bit 16) and current (mode 2).
bool aovActive(std::optional<int64_t> supportWorkModeV2, std::optional<int64_t> currWorkModeV2);

// -1 cut off for the plan or the data volume, -2 no data left, 0 otherwise.
int simCardOffLine(std::optional<double> remaining, const std::optional<std::string>& status,
                   std::optional<int64_t> code);

// The final row text: the data-plan notice replaces any text of a SIM device whose plan
// expired; an "离线" text with a data problem becomes "没有流量了".
struct SimInputs {
  bool isSupportSIMCard = false;
  int64_t dataExpired4G = 0;
  bool lowPowerOff = false;
  std::optional<double> remaining;
  std::optional<std::string> status;
  std::optional<int64_t> code;
};
std::string applySimRules(const std::string& text, const std::string& offlineText, const SimInputs& sim);

}  // namespace widgets::status_texts
