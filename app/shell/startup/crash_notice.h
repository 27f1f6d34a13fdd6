// The notice of a crash: the runner's crash reporter writes its reports into
// KQLog/CrashDumps of the app-data folder while the process is going down, where no
// box can be shown. The next main window tells the user, once, where the newest
// report not yet announced is; a mark file in the crash folder names it.
#pragma once

#include <QString>
#include <optional>

namespace shell {

// Not a "Crash_*.*" name, so the reporter's pruning leaves it alone.
inline constexpr const char* kCrashNoticeMark = "last-announced-crash.txt";

// The newest crash report ("Crash_*.txt", by modification time) of `folder` unless the
// mark already names it; the mark is set to it. None when there is nothing new.
std::optional<QString> takeUnannouncedCrashReport(const QString& folder);

// The box's caption and text for a report path.
QString crashNoticeTitle();
QString crashNoticeMessage(const QString& reportPath);

// Main window, after its first frame: the box for a new report, shown without waiting.
void announceNewestCrashReport();

}  // namespace shell
