/*
 * Swaps the start-up services and the exit handler for recording ones, so that a test can check
 * which calls were made and in what order. ScopedRecordingServices saves the installed
 * StartupServices, then puts in recorders that share one ServiceJournal; its destructor puts the
 * saved set back. The recorders append a short name to the journal and take some of their answers
 * from its settable fields, so a test steers and inspects them through the same object.
 * ExitRecorder does the same save, replace and restore with the exit handler. The free functions
 * at the end read log files back and build launch arguments.
 */
#include "startup_test_support.h"

#include <QCoroTask>
#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "logging/log_coder.h"
#include "shell/startup/live_extension_launch_args.h"

namespace shell::testing {
namespace {

class RecordingStoreUpdate final : public IStoreUpdateService {
 public:
  explicit RecordingStoreUpdate(std::shared_ptr<ServiceJournal> j) : j_(std::move(j)) {}
  // QCoro tasks start running when called, so the entry is in the journal before the caller awaits
  // the result. The answer is read from the journal at that moment: a test may set blockForUpdate
  // after installing the services, but before the start-up code asks.
  QCoro::Task<bool> shouldBlockStartupForPendingUpdate() override {
    j_->calls.push_back("store.shouldBlock");
    co_return j_->blockForUpdate;
  }
  void startPackageUpdateListener() override { j_->calls.push_back("store.listen"); }
  QCoro::Task<void> showUpdatingAndExit() override {
    j_->calls.push_back("store.showUpdatingAndExit");
    co_return;
  }
  QCoro::Task<void> resumePendingUpdateProgressIfNeeded() override {
    j_->calls.push_back("store.resume");
    co_return;
  }

 private:
  std::shared_ptr<ServiceJournal> j_;
};

class RecordingClientPolicy final : public IClientPolicyService {
 public:
  explicit RecordingClientPolicy(std::shared_ptr<ServiceJournal> j) : j_(std::move(j)) {}
  QCoro::Task<void> init() override {
    j_->calls.push_back("policy.init");
    co_return;
  }
  QCoro::Task<void> checkStartupPolicy() override {
    j_->calls.push_back("policy.check");
    co_return;
  }

 private:
  std::shared_ptr<ServiceJournal> j_;
};

class RecordingAppProvider final : public IAppProvider {
 public:
  RecordingAppProvider(std::shared_ptr<ServiceJournal> j, std::shared_ptr<IAppProvider> standIn)
      : j_(std::move(j)), standIn_(std::move(standIn)) {}
  void initProviders(std::shared_ptr<ISupportDeviceProvider> provider) override {
    // The null test has to come before the move in the next statement, which leaves provider
    // empty.
    j_->calls.push_back(provider ? "providers.init" : "providers.init-without-catalogue");
    standIn_->initProviders(std::move(provider));
  }

 private:
  std::shared_ptr<ServiceJournal> j_;
  std::shared_ptr<IAppProvider> standIn_;
};

class RecordingPageShareSession final : public IPageShareSessionService {
 public:
  explicit RecordingPageShareSession(std::shared_ptr<ServiceJournal> j) : j_(std::move(j)) {}
  QCoro::Task<void> initialize() override {
    j_->calls.push_back("shareSession.init");
    co_return;
  }
  QCoro::Task<void> stopAllForLifecycle(std::string prefix, PageShareStopReason reason) override {
    // The entry joins the prefix and the reason: prefix "quit" with applicationExit gives
    // "shareSession.stopAll:quit:applicationExit". Tests must look for that whole text, as lookups
    // compare complete entries.
    j_->calls.push_back("shareSession.stopAll:" + prefix +
                        (reason == PageShareStopReason::applicationExit ? ":applicationExit" : ":other"));
    co_return;
  }
  void activateCurrentUser(std::optional<std::string> userId) override {
    j_->calls.push_back("shareSession.activate:" + userId.value_or(""));
  }
  // Returns the journal's own list, so a notice that a test publishes through journal->approvals
  // reaches whoever subscribed through the service.
  core::Subscribers<PageShareApprovalNotice>& pendingApprovalNotices() override { return j_->approvals; }
  void showManagementDialog(PageShareApprovalNotice approval, PageShareLocateAction locate) override {
    j_->calls.push_back("shareSession.manage:" + approval.sessionId + ":" + approval.receiverId);
    // Kept so that the test can call the action itself, as the dialog would; a later dialog
    // replaces it.
    j_->locate = std::move(locate);
  }

 private:
  std::shared_ptr<ServiceJournal> j_;
};

// One recording class for the three services that only initialise.
template <typename Interface>
class RecordingInitialize final : public Interface {
 public:
  RecordingInitialize(std::shared_ptr<ServiceJournal> j, std::string name) : j_(std::move(j)), name_(std::move(name)) {}
  QCoro::Task<void> initialize() override {
    j_->calls.push_back(name_);
    co_return;
  }

 private:
  std::shared_ptr<ServiceJournal> j_;
  std::string name_;
};

// Reports the feature as disabled and not started. Only startIfEnabled leaves an entry; the other
// methods give fixed answers without touching the journal.
class RecordingAiCommand final : public IAiCommandService {
 public:
  explicit RecordingAiCommand(std::shared_ptr<ServiceJournal> j) : j_(std::move(j)) {}
  QCoro::Task<void> startIfEnabled() override {
    j_->calls.push_back("ai.startIfEnabled");
    co_return;
  }
  bool isEnabled() override { return false; }
  bool setEnabled(bool) override { return false; }
  QCoro::Task<void> start() override { co_return; }
  QCoro::Task<void> stop() override { co_return; }
  bool isStarted() const override { return false; }
  std::string lastStartFailureMessage() const override { return {}; }
  core::Result<std::string> ensureExported() override { return core::Result<std::string>::failure("none"); }

 private:
  std::shared_ptr<ServiceJournal> j_;
};

class RecordingLiveExtension final : public ILiveExtensionWindowService {
 public:
  explicit RecordingLiveExtension(std::shared_ptr<ServiceJournal> j) : j_(std::move(j)) {}
  void setChildLaunchArgs(const LiveExtensionLaunchArgs& args) override {
    j_->calls.push_back("liveExtension.childArgs");
    j_->childLaunchWindowId = args.windowId;
  }
  QCoro::Task<void> closeAllExtensionWindows() override {
    j_->calls.push_back("liveExtension.closeAll");
    // The entry is written before the wait, so a test sees the call even while the task is
    // pending. With the flag set, a caller that must go on sooner needs a time limit of its own.
    if (j_->closeExtensionWindowsHangs) co_await core::sleepFor(std::chrono::hours(1));
  }
  void scheduleStateSync() override { j_->calls.push_back("liveExtension.stateSync"); }

 private:
  std::shared_ptr<ServiceJournal> j_;
};

class RecordingFileBridge final : public IFilePlayerOpenBridge {
 public:
  explicit RecordingFileBridge(std::shared_ptr<ServiceJournal> j) : j_(std::move(j)) {}
  QCoro::Task<bool> sendRequest(const FilePlayerOpenRequest& request) override {
    // A focus-only request is journaled without its file; any other carries the path, as in
    // "bridge.send:/tmp/a.mp4".
    j_->calls.push_back(request.focusOnly ? "bridge.send:focus" : "bridge.send:" + request.entryFile.toStdString());
    co_return j_->fileBridgeAnswersOk;
  }
  QCoro::Task<void> startServer() override {
    j_->calls.push_back("bridge.startServer");
    co_return;
  }
  QCoro::Task<void> stopServer() override { co_return; }
  // The callback is dropped here and in startOpenedFileListener, so nothing ever arrives through
  // this bridge; only the registration is recorded.
  void listenToRequests(std::function<void()>) override { j_->calls.push_back("bridge.listen"); }
  void startOpenedFileListener(ProcessKind kind, std::function<void()>) override {
    j_->calls.push_back(std::string("bridge.openedFiles:") + std::string(processKindName(kind)));
  }

 private:
  std::shared_ptr<ServiceJournal> j_;
};

}  // namespace

// setExitHandler hands back the handler it replaces. The new one captures this, so the recorder
// must stay at its address while installed. codes is declared before previous_ and therefore
// exists before the handler can be called.
ExitRecorder::ExitRecorder() : previous_(setExitHandler([this](int code) { codes.push_back(code); })) {}

// Recorders that overlap must end in reverse order, or an older handler is put back too early.
ExitRecorder::~ExitRecorder() { setExitHandler(previous_); }

bool ServiceJournal::called(const std::string& name) const { return indexOf(name) >= 0; }

// For calls {"policy.init", "store.listen"}, "store.listen" gives 1. A missing call gives -1,
// which is smaller than any real index, so a test that compares two indexes to prove an order
// should also check that the earlier call was made.
int ServiceJournal::indexOf(const std::string& name) const {
  const auto it = std::find(calls.begin(), calls.end(), name);
  return it == calls.end() ? -1 : int(it - calls.begin());
}

// previous_ is copied in the initialiser list, before the body overwrites the shared instance
// through a reference. Services not assigned below stay as they were.
ScopedRecordingServices::ScopedRecordingServices() : previous_(StartupServices::instance()) {
  const StartupServices standIns = StartupServices::standIns();
  StartupServices& services = StartupServices::instance();
  services.storeUpdate = std::make_shared<RecordingStoreUpdate>(journal);
  services.clientPolicy = std::make_shared<RecordingClientPolicy>(journal);
  services.appProvider = std::make_shared<RecordingAppProvider>(journal, standIns.appProvider);
  services.pageShareSession = std::make_shared<RecordingPageShareSession>(journal);
  services.pageShareLanHost = std::make_shared<RecordingInitialize<IPageShareLanHostService>>(journal, "lanHost.init");
  services.pageShareGuestMedia =
      std::make_shared<RecordingInitialize<IPageShareGuestMediaService>>(journal, "guestMedia.init");
  services.pageShareGuest = std::make_shared<RecordingInitialize<IPageShareGuestService>>(journal, "guest.init");
  services.aiCommand = std::make_shared<RecordingAiCommand>(journal);
  services.liveExtension = std::make_shared<RecordingLiveExtension>(journal);
  services.filePlayerBridge = std::make_shared<RecordingFileBridge>(journal);
}

// Code that kept a shared_ptr to a recorder can still call it after this: the recorder shares
// ownership of the journal.
ScopedRecordingServices::~ScopedRecordingServices() { StartupServices::instance() = previous_; }

std::vector<std::string> decodedLogLines(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::vector<std::string> lines;
  // A line that cannot be decoded keeps its place as "<undecodable>", so the number and order of
  // lines match the file. A file that cannot be opened gives an empty list.
  for (std::string line; std::getline(in, line);) lines.push_back(logDecode(line).value_or("<undecodable>"));
  return lines;
}

QStringList filesMatching(const QString& folder, const QString& pattern) {
  QStringList files;
  const QDir dir(folder);
  // entryList returns bare names, so the folder is joined on again. Subfolders are left out, and a
  // missing folder gives an empty list.
  for (const QString& name : dir.entryList({pattern}, QDir::Files)) files << dir.filePath(name);
  return files;
}

// Plain, case-sensitive search within single lines; a text that spans two lines is not found.
bool anyLineContains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The text {} is "e30=" in padded base64 and "e30" here. The URL alphabet uses - and _ in place of
// + and /.
QString base64Url(const std::string& text) {
  return QString::fromLatin1(QByteArray::fromStdString(text).toBase64(QByteArray::Base64UrlEncoding |
                                                                       QByteArray::OmitTrailingEquals));
}

// An empty JSON object becomes "--payload=e30".
QString payloadArg(const nlohmann::json& payload) { return "--payload=" + base64Url(payload.dump()); }

}  // namespace shell::testing
