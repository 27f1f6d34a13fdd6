// Steps that several process kinds take in the same way.
#pragma once

#include <functional>

#include <QString>
#include <any>
#include <string>

#include "core/route.h"
#include "shell/startup/process_places.h"
#include "shell/startup/window_metrics.h"

namespace shell {

struct StartupRun;

// Creates the log folder and opens this process's log file, then logs a pending error.
void openKindLog(StartupRun& run, const ProcessPlaces& places);

// Opens the settings box and the preferences in `folder` and attaches the current-user
// holder and the typed preferences to them. Throws std::runtime_error on failure.
void openKindStores(const QString& folder);

// Registers this process's LanguageProvider as ILanguageProvider.
void registerLanguageProvider();

// Registers the theme controller over the settings box and applies the theme.
void applyTheme();

// A child kind's window once its start-up is ready: close requests held back and given
// to `onCloseRequest` (none: a close request ends the process with 0), metrics applied,
// shown, applied again, focused.
void presentChildWindow(StartupRun& run, const QString& title, const AdaptiveWindowMetrics& metrics,
                        std::function<void()> onCloseRequest = {});

// Builds the root view of the run and registers the root's first-frame tasks.
void showRoot(StartupRun& run, core::RouteTable table, const QString& initialRoute, std::any arguments = {});

// After the next frame: hand a pending Store update back (every kind but the live
// extension window).
void resumeStoreUpdateAfterFirstFrame(StartupRun& run);

// The metrics of a child window from its sizes and the stored size under `sizeKey`
// (none: `preferredSize`).
AdaptiveWindowMetrics childWindowMetrics(QSize smallest, QSize preferredMinimum, QSize preferredSize,
                                         bool preferCursorDisplay, const std::string& sizeKey = {});

}  // namespace shell
