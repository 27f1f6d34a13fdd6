/*
 * Shows a message box at a time when the app may have no window yet, or prints the message to the
 * console when no box could be seen. The texts are looked up in the translation tables by the
 * system's locale name, trying one candidate after another. Each way of showing a message makes
 * the headless check before it creates a widget.
 */
#include "shell/startup/system_dialog.h"

#include <QCoroTask>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <array>

#include "core/dialogs.h"
#include "shell/startup/console.h"
#include "translations/app_translation_service.h"

namespace shell {
namespace {

// Qt platforms that draw nowhere a user could look.
constexpr std::array<const char*, 2> kHeadlessPlatforms{"offscreen", "minimal"};

// The box has no parent and deletes itself on close, so a caller must neither delete it nor use
// the pointer afterwards.
QMessageBox* makeBox(const QString& title, const QString& message) {
  auto* box = new QMessageBox(QMessageBox::Information, title, message, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // In front of other windows: no window of ours may be on screen yet.
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  return box;
}

void printMessage(const QString& title, const QString& message) { consoleError(title + QStringLiteral(": ") + message); }

bool& boxesWhenHeadless() {
  static bool on = false;
  return on;
}

}  // namespace

// Lists table names from most to least specific. "zh-Hant-HK" gives zh_Hant_HK, zh_TW, en, zh_CN;
// "de_DE" gives de_DE, de, en, zh_CN. Repeats can occur, as "en" yields en three times, and only
// cost another lookup.
std::vector<std::string> SystemDialog::preAppLocaleCandidates(const QString& localeName) {
  std::vector<std::string> candidates;
  QString name = localeName;
  name.replace(QLatin1Char('-'), QLatin1Char('_'));
  if (!name.isEmpty()) candidates.push_back(name.toStdString());
  const QString lower = name.toLower();
  const QString language = lower.section(QLatin1Char('_'), 0, 0);
  if (language == QLatin1String("zh")) {
    // Script or region marks decide: "zh_MO" counts as traditional, while "zh_SG" has none of them
    // and gets zh_CN.
    const bool traditional = lower.contains(QLatin1String("hant")) || lower.contains(QLatin1String("hk")) ||
                             lower.contains(QLatin1String("mo")) || lower.contains(QLatin1String("tw"));
    candidates.push_back(traditional ? "zh_TW" : "zh_CN");
  } else if (!language.isEmpty()) {
    candidates.push_back(language.toStdString());
  }
  candidates.push_back("en");
  candidates.push_back("zh_CN");
  return candidates;
}

QString SystemDialog::trBeforeApp(const std::string& text) { return trBeforeApp(text, QLocale::system().name()); }

QString SystemDialog::trBeforeApp(const std::string& text, const QString& localeName) {
  const TranslationTables& tables = AppTranslationService::keys();
  for (const std::string& candidate : preAppLocaleCandidates(localeName)) {
    const TranslationTable* table = tables.table(candidate);
    if (!table) continue;
    const auto it = table->find(text);
    // An empty translation counts as missing, so the next candidate is tried; when none has the
    // text, the key itself is returned.
    if (it != table->end() && !it->second.empty()) return QString::fromStdString(it->second);
  }
  return QString::fromStdString(text);
}

bool SystemDialog::isHeadless() {
  // Tested before the override, because widgets need a QApplication: setBoxesWhenHeadless cannot
  // force a box in a process without one.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
  if (boxesWhenHeadless()) return false;
  const QString platform = QGuiApplication::platformName();
  return std::any_of(kHeadlessPlatforms.begin(), kHeadlessPlatforms.end(),
                     [&](const char* name) { return platform == QLatin1String(name); });
}

QCoro::Task<void> SystemDialog::showMessage(const QString& title, const QString& message) {
  if (isHeadless()) {
    printMessage(title, message);
    co_return;
  }
  // Completes when the box closes, even though it deletes itself on close.
  co_await core::execTopLevelDialog(makeBox(title, message));
}

QCoro::Task<void> SystemDialog::showMessageDetached(const QString& title, const QString& message) {
  if (isHeadless()) {
    printMessage(title, message);
    co_return;
  }
  // Returns at once and leaves the box open; it needs a running event loop to be answered, and
  // closing it frees it.
  makeBox(title, message)->show();
}

QCoro::Task<void> SystemDialog::showAlreadyRunningDialog() {
  co_await showMessage(trBeforeApp(kTitle), trBeforeApp(kAlreadyRunningMessage));
}

void SystemDialog::setBoxesWhenHeadless(bool on) { boxesWhenHeadless() = on; }

}  // namespace shell
