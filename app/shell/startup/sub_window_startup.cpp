// The sub render window: one page of the main window's live layout in a window of its
// own, described by the launch payload.
#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>

#include "core/json_util.h"
#include "logging/kq_log.h"
#include "shell/brand/app_global.h"
#include "shell/startup/app_pages.h"
#include "shell/startup/launch_arg_reader.h"
#include "shell/startup/process_exit.h"
#include "shell/startup/startup_locale.h"
#include "shell/startup/startup_run.h"
#include "shell/startup/startup_steps.h"
#include "translations/tr.h"

namespace shell {
namespace {

// Converts recursively, so nested arrays and objects become nested QVariantList and QVariantMap
// values.
QVariant toVariant(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
      return QVariant::fromValue(value.get<qint64>());
    case nlohmann::json::value_t::number_unsigned:
      // Kept apart from signed numbers because a value such as 18446744073709551615 fits quint64
      // but not qint64.
      return QVariant::fromValue(value.get<quint64>());
    case nlohmann::json::value_t::number_float:
      return value.get<double>();
    case nlohmann::json::value_t::string:
      return QString::fromStdString(value.get<std::string>());
    case nlohmann::json::value_t::array: {
      QVariantList list;
      for (const auto& item : value) list << toVariant(item);
      return list;
    }
    case nlohmann::json::value_t::object: {
      QVariantMap map;
      for (const auto& [key, item] : value.items()) map.insert(QString::fromStdString(key), toVariant(item));
      return map;
    }
    default:
      // Null ends here as an invalid QVariant; inside an object its key still appears in the map.
      return {};
  }
}

// The payload's "MultiScreenVideoArgs": an empty map when absent; a failure when it is
// not a map.
nlohmann::json multiScreenVideoArgs(const SubWindowPayload& payload) {
  const auto it = payload.map.find(SubWindowPayload::kArgsKey);
  if (it == payload.map.end() || it->is_null()) return nlohmann::json::object();
  // Caught in startSubWindow, which logs the message and ends the process.
  if (!it->is_object()) throw std::runtime_error("MultiScreenVideoArgs is not a map");
  return *it;
}

QString windowTitle(const nlohmann::json& args) {
  const auto it = args.find(SubWindowPayload::kTitleKey);
  if (it == args.end() || it->is_null()) return trKey("View");
  if (const auto text = core::json::toString(*it)) return QString::fromStdString(*text);
  // A title that toString cannot turn into text is shown as its JSON text instead.
  return QString::fromStdString(core::json::dump(*it));
}

}  // namespace

// Needs run.choice.subWindowPayload to be set. The steps that can fail sit in one try block that
// ends the process, and the root view is built only after all of them have succeeded.
QCoro::Task<void> startSubWindow(StartupRun& run) {
  const SubWindowPayload& payload = *run.choice.subWindowPayload;
  const ProcessPlaces places = placesFor(ProcessKind::subWindow);
  // Comes first so that the arguments and any failure below land in this kind's log.
  openKindLog(run, places);
  KQLog::error("subwindow args: " + argumentsForLog(run.arguments));
  if (!payload.isMultiScreenVideo()) {
    // A payload for another kind of window: nothing for this process to do.
    endProcess(0);
    co_return;
  }
  try {
    const nlohmann::json args = multiScreenVideoArgs(payload);
    // Stored before showRoot builds the page, so the arguments are in place by then.
    AppGlobal::multiScreenVideoArgs() = toVariant(args).toMap();
    const QString title = windowTitle(args);
    // Must precede the provider and the theme, which take their stores from AppStores.
    openKindStores(places.folder);
    // No size key is passed, so 1550 x 900 is the preferred size whatever the settings hold.
    const auto metrics = childWindowMetrics({640, 360}, {800, 450}, {1550, 900}, false);
    registerLanguageProvider();
    // Looks up the ILanguageProvider registered just above, so the two calls cannot be swapped.
    applySyncedLanguageForSubWindow();
    applyTheme();
    // Last in the block, so a failure in an earlier step ends the process before the window is
    // presented. With no close handler given, closing the window ends the process with 0.
    presentChildWindow(run, title, metrics);
  } catch (const std::exception& error) {
    KQLog::error(std::string("start subwindow failed: ") + error.what());
    endProcess(0);
    // Keeps the coroutine from going on to showRoot should endProcess return.
    co_return;
  }
  showRoot(run, AppPages::subPages(), QString::fromLatin1(AppPages::kMultiScreenVideoRoute));
  resumeStoreUpdateAfterFirstFrame(run);
}

}  // namespace shell
