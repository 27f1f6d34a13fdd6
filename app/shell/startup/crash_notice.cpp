/*
 * Looks for the newest crash report and shows the user a box about it once. The mark file is
 * compared and rewritten before the box is launched, so a report is not announced again even if
 * its box was never seen.
 */
#include "shell/startup/crash_notice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/coro.h"
#include "logging/kq_log.h"
#include "shell/brand/app_global.h"
#include "shell/startup/cross_platform_paths.h"
#include "shell/startup/system_dialog.h"
#include "translations/tr.h"

namespace shell {
namespace {

constexpr const char* kCrashSaved = trNoop("程序发生崩溃，崩溃日志已保存到：");
constexpr const char* kHandIn = trNoop("如需协助定位底层原生问题，请将该崩溃日志一并提供给我们。");

}  // namespace

std::optional<QString> takeUnannouncedCrashReport(const QString& folder) {
  QDir dir(folder);
  const QFileInfoList reports =
      dir.entryInfoList({QStringLiteral("Crash_*.txt")}, QDir::Files | QDir::NoSymLinks, QDir::Time);
  if (reports.isEmpty()) return std::nullopt;
  // QDir::Time sorts the newest first. Only this report is considered; older ones are passed over
  // even if they were never announced.
  const QFileInfo& newest = reports.front();
  QFile mark(dir.filePath(QString::fromLatin1(kCrashNoticeMark)));
  // A missing mark fails to open, which counts as nothing announced yet.
  if (mark.open(QIODevice::ReadOnly) && QString::fromUtf8(mark.readAll()).trimmed() == newest.fileName()) {
    return std::nullopt;
  }
  // The mark may still be open from the read above, and a QFile must be closed before it is opened
  // in another mode.
  mark.close();
  if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate) || mark.write(newest.fileName().toUtf8()) < 0) {
    // Without the mark the notice would come at every start: better not at all.
    KQLog::warn("crash notice mark cannot be written: " + mark.fileName().toStdString());
    return std::nullopt;
  }
  return newest.filePath();
}

QString crashNoticeTitle() { return QString::fromStdString(AppGlobal::productName()) + QStringLiteral(" crashed"); }

QString crashNoticeMessage(const QString& reportPath) {
  return trKey(kCrashSaved) + QStringLiteral("\n\n") + reportPath + QStringLiteral("\n\n") + trKey(kHandIn);
}

void announceNewestCrashReport() {
  const QString folder = CrossPlatformPaths::getAppDataPath(QStringLiteral("KQLog")) + QStringLiteral("/CrashDumps");
  const std::optional<QString> report = takeUnannouncedCrashReport(folder);
  if (!report) return;
  KQLog::warn("the last run crashed, report: " + report->toStdString());
  core::launch(SystemDialog::showMessageDetached(crashNoticeTitle(), crashNoticeMessage(*report)), "crash notice");
}

}  // namespace shell
