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

std::shared_ptr<const TranslationTable> loadTable(std::string_view code) {
  const QString path =
      QStringLiteral(":/translations/%1.json").arg(QString::fromUtf8(code.data(), qsizetype(code.size())));
  QFile file(path);
  if (!file.exists()) return nullptr;  // language not shipped yet
  if (!file.open(QIODevice::ReadOnly)) {
    KQLog::warn("translation table unreadable: " + path.toStdString());
    return nullptr;
  }
  const QByteArray bytes = file.readAll();
  const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!json.is_object()) {
    KQLog::warn("translation table is not a JSON object: " + path.toStdString());
    return nullptr;
  }
  auto table = std::make_shared<TranslationTable>();
  table->reserve(json.size());
  for (const auto& [key, value] : json.items()) {
    if (value.is_string()) table->emplace(key, value.get<std::string>());
  }
  return table;
}

TranslationTables loadFromResources() {
  initTranslationResources();
  std::map<std::string_view, std::shared_ptr<const TranslationTable>> files;
  std::vector<TranslationTables::Entry> entries;
  for (std::string_view code : AppTranslationService::kCodes) {
    std::string_view file = code;
    for (const auto& [shared, source] : kSharedTables) {
      if (code == shared) file = source;
    }
    auto it = files.find(file);
    if (it == files.end()) it = files.emplace(file, loadTable(file)).first;
    if (it->second) entries.push_back({std::string(code), it->second});
  }
  return TranslationTables(std::move(entries));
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
  for (const Entry& entry : entries_) {
    by_language_[entry.code.substr(0, entry.code.find('_'))] = entry.table.get();
  }
}

const TranslationTable* TranslationTables::table(std::string_view code) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.code == code; });
  return it == entries_.end() ? nullptr : it->table.get();
}

bool TranslationTables::hasTableFor(const UiLocale& locale) const {
  const UiLocale canonical = canonicalLocale(locale);
  if (!canonical.country.empty() && table(canonical.language + "_" + canonical.country)) return true;
  return by_language_.contains(canonical.language);
}

std::string TranslationTables::translate(std::string_view key, const std::optional<UiLocale>& locale) const {
  if (!locale) return std::string(key);
  const UiLocale canonical = canonicalLocale(*locale);
  if (!canonical.country.empty()) {
    if (const std::string* value = lookup(table(canonical.language + "_" + canonical.country), key)) return *value;
  }
  if (const auto it = by_language_.find(canonical.language); it != by_language_.end()) {
    if (const std::string* value = lookup(it->second, key)) return *value;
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
