// Fixtures of the start-up tests: a private app-data folder, a recorder of process
// ends, services that record their calls, and the decoded lines of a log file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/scoped_app_data.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/services/startup_services.h"

namespace shell::testing {

using ScopedAppData = testsupport::ScopedAppData;

// Records endProcess calls instead of ending the test process.
class ExitRecorder {
 public:
  ExitRecorder();
  ~ExitRecorder();
  std::vector<int> codes;

 private:
  ExitHandler previous_;
};

// Services that append their calls to one journal; a few answers are settable.
struct ServiceJournal {
  std::vector<std::string> calls;
  bool blockForUpdate = false;
  bool fileBridgeAnswersOk = false;
  bool closeExtensionWindowsHangs = false;
  std::optional<int> childLaunchWindowId;
  core::Subscribers<PageShareApprovalNotice> approvals;  // the session service's notices
  PageShareLocateAction locate;                          // of the last management dialog

  bool called(const std::string& name) const;
  // Index of the first call with that name, or -1.
  int indexOf(const std::string& name) const;
};

// Installs recording services for the life of the object (the previous set returns).
class ScopedRecordingServices {
 public:
  ScopedRecordingServices();
  ~ScopedRecordingServices();
  std::shared_ptr<ServiceJournal> journal = std::make_shared<ServiceJournal>();

 private:
  StartupServices previous_;
};

// The lines of an app log file, decoded.
std::vector<std::string> decodedLogLines(const QString& path);
// The files of `folder` whose names match `pattern` ("KQLog-*.log").
QStringList filesMatching(const QString& folder, const QString& pattern);
bool anyLineContains(const std::vector<std::string>& lines, const std::string& text);

// Unpadded base64url, as launch arguments carry JSON texts.
QString base64Url(const std::string& text);
// "--payload=" and the JSON text in unpadded base64url, as a sub-window is started.
QString payloadArg(const nlohmann::json& payload);

}  // namespace shell::testing
