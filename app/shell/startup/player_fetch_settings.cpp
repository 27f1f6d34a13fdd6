/*
 * Edits a single key of an INI file as a list of text lines, so comments, order and unrelated
 * sections survive. The whole file is read, changed in memory and written back through QSaveFile.
 * Each failure returns false before the commit takes effect, leaving the previous file in place,
 * and fills `error` only when the caller passed one.
 */
#include "shell/startup/player_fetch_settings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace shell {
namespace {

constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

// The player's own folder names for a company or product name it will not use (an
// empty company is the usual case): the settings file must be the one it reads.
constexpr const char* kPlayerDefaultCompany = "com.tolmek";
constexpr const char* kPlayerDefaultProduct = "Corvane Durud";

// The name becomes one path component: a separator or a dot name would lead to another folder.
// "a/b" or ".." therefore gives way to the fallback. The limit of 255 counts bytes, not
// characters.
bool plainFolderName(const std::string& name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string playerFolderName(const std::string& name, const char* fallback) {
  return plainFolderName(name) ? name : fallback;
}

bool isSectionLine(const QString& line) { return line.trimmed().startsWith('['); }
bool isSection(const QString& line, const char* name) { return line.trimmed() == QString("[%1]").arg(name); }
// Spaces around the key are ignored and case matters: " ExtraCaFile = x" matches, "extracafile=x"
// does not. A line with no key before the equals sign is refused.
bool isKey(const QString& line, const char* key) {
  const QString trimmed = line.trimmed();
  const int equals = trimmed.indexOf('=');
  return equals > 0 && trimmed.left(equals).trimmed() == key;
}

}  // namespace

std::optional<std::filesystem::path> playerSettingsFile(const std::string& company, const std::string& product) {
  const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (root.isEmpty()) return std::nullopt;
  return std::filesystem::path(root.toStdString()) / playerFolderName(company, kPlayerDefaultCompany) /
         playerFolderName(product, kPlayerDefaultProduct) / "osconfig" / "basic.ini";
}

bool writeCloudFetchExtraCaFile(const std::filesystem::path& settingsFile, const std::string& caFile, std::string* error) {
  const QString path = QString::fromStdString(settingsFile.string());
  // A line break in the value would start a new line in the file, which could then be read as
  // another key or section.
  if (caFile.find('\n') != std::string::npos || caFile.find('\r') != std::string::npos) {
    if (error) *error = "the CA file name holds a line break";
    return false;
  }
  QStringList lines;
  QFile existing(path);
  if (existing.exists()) {
    if (!existing.open(QIODevice::ReadOnly) || existing.size() > kMaxSettingsBytes) {
      if (error) *error = "cannot read " + settingsFile.string();
      return false;
    }
    lines = QString::fromUtf8(existing.readAll()).split('\n');
    // Text that ends in a newline splits into a last empty element. Dropping it keeps the file
    // from growing by one blank line per write, since the join below adds the newline again.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  }
  const QString entry = "ExtraCaFile=" + QString::fromStdString(caFile);
  int section = -1;
  for (int i = 0; i < lines.size(); ++i)
    if (isSection(lines[i], "CloudFetch")) section = i;
  if (section < 0 && caFile.empty()) return true;  // nothing to remove
  if (section < 0) {
    lines << "[CloudFetch]" << entry;
  } else {
    int end = section + 1;
    while (end < lines.size() && !isSectionLine(lines[end])) ++end;
    bool written = false;
    for (int i = end - 1; i > section; --i) {
      if (!isKey(lines[i], "ExtraCaFile")) continue;
      if (caFile.empty() || written) {
        lines.removeAt(i);
      } else {
        lines[i] = entry;
        written = true;
      }
    }
    if (!written && !caFile.empty()) lines.insert(section + 1, entry);
  }
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    if (error) *error = "cannot make the folder of " + settingsFile.string();
    return false;
  }
  QSaveFile out(path);
  const QByteArray text = (lines.join('\n') + '\n').toUtf8();
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
    if (error) *error = "cannot write " + settingsFile.string();
    return false;
  }
  return true;
}

}  // namespace shell
