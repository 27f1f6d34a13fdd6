// The records of adding devices that the add-device page keeps and the device log
// dialog shows: one line of the log (made with the current time of core::Clock, never
// changed afterwards) and the result of one device. Ids, names and messages come from
// devices on the local network and from the cloud: they are shown as plain text.
#pragma once

#include <QDateTime>
#include <string>

namespace widgets {

struct DeviceLogEntry {
  // The id is the summary text on the page's summary line; any of the texts may be empty.
  DeviceLogEntry(std::string deviceId, std::string deviceName, std::string message, bool isSuccess);

  std::string deviceId;
  std::string deviceName;
  std::string message;  // already translated
  bool isSuccess;
  QDateTime timestamp;
};

struct DeviceProcessResult {
  std::string deviceId;
  std::string deviceName;
  std::string errorMessage;  // empty when none was given
};

// "name (id)" with a name, else the id alone.
std::string deviceTitle(const std::string& deviceId, const std::string& deviceName);

}  // namespace widgets
