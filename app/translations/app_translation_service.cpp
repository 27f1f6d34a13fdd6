/*
 * Finds the text for a key in the table of the current UI locale and falls back step by step down
 * to the key itself. The first keys() call registers the codes whose resource file exists; the
 * JSON is parsed later, when tableAt() is asked for an entry of that file. The current and the
 * requested locale are process-wide slots behind one mutex, and setCurrentLocale() fills both. A
 * look-up copies the current locale out first and then searches the tables without holding that
 * mutex.
 */
#include "translations/app_translation_service.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

#include "logging/kq_log.h"

// Resources of a static library are registered by hand.
static void initTranslationResources() { Q_INIT_RESOURCE(translation_tables); }

namespace shell {
namespace {

// Codes that use another code's table instead of their own file.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kSharedTables{{{"zh_TW", "zh_HK"}}};

QString tablePath(std::string_view file);

std::shared_ptr<const TranslationTable> loadTable(std::string_view code) {
  const QString path = tablePath(code);
  QFile file(path);
  if (!file.exists()) return nullptr;  // language not shipped yet
  if (!file.open(QIODevice::ReadOnly)) {
    KQLog::warn("translation table unreadable: " + path.toStdString());
    return nullptr;
  }
  const QByteArray bytes = file.readAll();
  // With exceptions off, broken JSON gives a discarded value, which is not an object and so ends
  // in the same warning as a wrong top level.
  const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!json.is_object()) {
    KQLog::warn("translation table is not a JSON object: " + path.toStdString());
    return nullptr;
  }
  auto table = std::make_shared<TranslationTable>();
  table->reserve(json.size());
  for (const auto& [key, value] : json.items()) {
    // A value that is not a string is skipped, so its key behaves as untranslated in this table.
    if (value.is_string()) table->emplace(key, value.get<std::string>());
  }
  return table;
}

QString tablePath(std::string_view file) {
  return QStringLiteral(":/translations/%1.json").arg(QString::fromUtf8(file.data(), qsizetype(file.size())));
}

TranslationTables loadFromResources() {
  // Must come before the first QFile::exists() below, or no table would be found and no code
  // registered.
  initTranslationResources();
  std::vector<std::pair<std::string, std::string>> codeFiles;
  for (std::string_view code : AppTranslationService::kCodes) {
    std::string_view file = code;
    for (const auto& [shared, source] : kSharedTables) {
      if (code == shared) file = source;
    }
    if (QFile::exists(tablePath(file))) codeFiles.emplace_back(code, file);  // else not shipped yet
  }
  return TranslationTables(codeFiles, [](const std::string& file) { return loadTable(file); });
}

const std::string* lookup(const TranslationTable* table, std::string_view key) {
  if (table == nullptr) return nullptr;
  const auto it = table->find(std::string(key));
  return it == table->end() ? nullptr : &it->second;
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::mutex& localeMutex() {
  static std::mutex mutex;
  return mutex;
}
std::optional<UiLocale>& localeSlot() {
  static std::optional<UiLocale> locale;
  return locale;
}
std::optional<UiLocale>& requestedSlot() {
  static std::optional<UiLocale> locale;
  return locale;
}

}  // namespace

TranslationTables::TranslationTables(std::vector<Entry> entries) : entries_(std::move(entries)) {
  // A later code of the same language overwrites the earlier one: zh_CN, zh_HK, zh_TW leave "zh"
  // at zh_TW. Without a "_", find() gives npos and the whole code is the language.
  for (size_t i = 0; i < entries_.size(); ++i) by_language_[entries_[i].code.substr(0, entries_[i].code.find('_'))] = i;
}

TranslationTables::TranslationTables(const std::vector<std::pair<std::string, std::string>>& codeFiles, Reader read)
    : read_(std::move(read)) {
  for (const auto& [code, file] : codeFiles) {
    const auto known =
        std::find_if(files_.begin(), files_.end(), [&file = file](const auto& f) { return f->name == file; });
    // Computed before the push_back, which can invalidate known. A new file gives files_.size(),
    // the index it is about to get: files zh_CN, zh_HK, zh_HK yield 0, 1, 1.
    fileOf_.push_back(static_cast<size_t>(known - files_.begin()));
    if (known == files_.end()) {
      files_.push_back(std::make_unique<File>());
      files_.back()->name = file;
    }
    by_language_[code.substr(0, code.find('_'))] = entries_.size();
    entries_.push_back({code, nullptr});
  }
}

const TranslationTable* TranslationTables::tableAt(size_t entry) const {
  if (read_) {
    const size_t index = fileOf_[entry];
    File& file = *files_[index];
    // One read fills every entry of the file, so zh_HK and zh_TW get the same table. After
    // construction a table is set only inside call_once, so a thread that returns from it sees the
    // finished pointer. A null result also counts as read and is not tried again.
    std::call_once(file.read, [&] {
      const std::shared_ptr<const TranslationTable> table = read_(file.name);
      for (size_t i = 0; i < entries_.size(); ++i) {
        if (fileOf_[i] == index) entries_[i].table = table;
      }
    });
  }
  return entries_[entry].table.get();
}

std::optional<size_t> TranslationTables::indexOf(std::string_view code) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.code == code; });
  if (it == entries_.end()) return std::nullopt;
  return static_cast<size_t>(it - entries_.begin());
}

const std::vector<TranslationTables::Entry>& TranslationTables::entries() const {
  // Forces the remaining files to be read, since callers get the entries themselves and could not
  // trigger a read through them.
  for (size_t i = 0; i < entries_.size(); ++i) tableAt(i);
  return entries_;
}

const TranslationTable* TranslationTables::table(std::string_view code) const {
  const std::optional<size_t> index = indexOf(code);
  return index ? tableAt(*index) : nullptr;
}

bool TranslationTables::hasTableFor(const UiLocale& locale) const {
  const UiLocale canonical = canonicalLocale(locale);
  if (!canonical.country.empty() && table(canonical.language + "_" + canonical.country)) return true;
  const auto it = by_language_.find(canonical.language);
  return it != by_language_.end() && tableAt(it->second) != nullptr;
}

std::string TranslationTables::translate(std::string_view key, const std::optional<UiLocale>& locale) const {
  if (!locale) return std::string(key);
  const UiLocale canonical = canonicalLocale(*locale);
  if (!canonical.country.empty()) {
    if (const std::string* value = lookup(table(canonical.language + "_" + canonical.country), key)) return *value;
  }
  // Also reached when the country table exists but lacks the key, so a gap in zh_CN is filled from
  // the last zh table.
  if (const auto it = by_language_.find(canonical.language); it != by_language_.end()) {
    if (const std::string* value = lookup(tableAt(it->second), key)) return *value;
  }
  return std::string(key);
}

const TranslationTables& AppTranslationService::keys() {
  static const TranslationTables tables = loadFromResources();
  return tables;
}

std::string AppTranslationService::translate(std::string_view key) { return translate(key, currentLocale()); }

std::string AppTranslationService::translate(std::string_view key, const std::optional<UiLocale>& locale) {
  return keys().translate(key, locale);
}

std::string AppTranslationService::translate(std::string_view key, const Params& params) {
  return substitute(translate(key), params);
}

std::string AppTranslationService::substitute(std::string_view text, const Params& params) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '@') {
      out += text[i++];
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && isNameChar(text[end])) ++end;
    // The name is the longest run of name characters, so "@nameOne" does not match a param "name".
    // In "@@x" the first "@" has an empty name and is copied as it is.
    const std::string_view name = text.substr(i + 1, end - i - 1);
    const auto param = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
    if (!name.empty() && param != params.end()) {
      out += param->second;
    } else {
      out.append(text.substr(i, end - i));
    }
    i = end;
  }
  return out;
}

void AppTranslationService::setCurrentLocale(std::optional<UiLocale> locale) {
  std::optional<UiLocale> requested = locale;
  // Checked before the lock is taken, because it may read a table file. With nl_NL the current
  // locale becomes en while the requested one stays nl_NL; nullopt passes through to both slots.
  if (locale && !keys().hasTableFor(*locale)) locale = UiLocale{"en", "", ""};
  std::lock_guard lock(localeMutex());
  localeSlot() = std::move(locale);
  requestedSlot() = std::move(requested);
}

std::optional<UiLocale> AppTranslationService::requestedLocale() {
  std::lock_guard lock(localeMutex());
  return requestedSlot();
}

std::optional<UiLocale> AppTranslationService::currentLocale() {
  std::lock_guard lock(localeMutex());
  return localeSlot();
}

}  // namespace shell
