/*
 * Carries a child window's start values between the command line, the environment and JSON.
 * Outward, toMap builds an object and toLaunchArgument encodes it; inward, fromCommandLine finds
 * and decodes the argument and hands the object to fromMap. The appearance is read leniently,
 * dropping one bad field at a time, while a missing port, window id or token makes the whole
 * result none.
 */
#include "shell/startup/live_extension_launch_args.h"

#include <nlohmann/json.hpp>

#include "shell/startup/launch_arg_reader.h"

namespace shell {
namespace {

// The member as a trimmed text; none when absent, not a text or blank.
std::optional<std::string> nonBlankText(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  // The type test has to come before get, which throws for a value that is not a text.
  if (it == object.end() || !it->is_string()) return std::nullopt;
  const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text.toStdString();
}

// Only the language is required. {"languageCode":"zh","scriptCode":" "} gives "zh" with an empty
// script and country, whereas a country without a language gives none.
std::optional<UiLocale> readLocale(const nlohmann::json& object) {
  const auto it = object.find("locale");
  if (it == object.end() || !it->is_object()) return std::nullopt;
  const auto language = nonBlankText(*it, "languageCode");
  if (!language) return std::nullopt;
  return UiLocale{*language, nonBlankText(*it, "scriptCode").value_or(""), nonBlankText(*it, "countryCode").value_or("")};
}

// Accepts JSON integers only, so 2.0 is refused, and both bounds are inclusive.
std::optional<int64_t> readInteger(const nlohmann::json& object, const char* key, int64_t min, int64_t max) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // An unsigned number above INT64_MAX would not fit the signed type, so it becomes -1:
  // 9223372036854775808 turns into -1 and fails the range test. This works only while min is 0 or
  // more, as in both calls below.
  const int64_t value = it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX) ? -1 : it->get<int64_t>();
  if (value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace

std::optional<LiveExtensionAppearanceSnapshot> LiveExtensionAppearanceSnapshot::fromMap(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  LiveExtensionAppearanceSnapshot snapshot;
  snapshot.locale = readLocale(value);
  // The upper bound makes the cast to int lossless. Whether the number names a known mode is not
  // tested here, so 7 is kept.
  if (const auto mode = readInteger(value, "themeMode", 0, INT32_MAX)) snapshot.themeMode = int(*mode);
  if (const auto color = readInteger(value, "primaryColor", 0, 0xFFFFFFFFLL)) snapshot.primaryColor = uint32_t(*color);
  // {"themeMode":-1} gives none, while {"themeMode":-1,"primaryColor":0} gives a snapshot with
  // just the colour, because 0 is a set value.
  if (!snapshot.locale && !snapshot.themeMode && !snapshot.primaryColor) return std::nullopt;
  return snapshot;
}

nlohmann::json LiveExtensionAppearanceSnapshot::toMap() const {
  nlohmann::json map = nlohmann::json::object();
  if (locale) {
    nlohmann::json codes{{"languageCode", canonicalLanguage(locale->language)}};
    if (!locale->script.empty()) codes["scriptCode"] = locale->script;
    if (!locale->country.empty()) codes["countryCode"] = canonicalCountry(locale->country);
    map["locale"] = codes;
  }
  if (themeMode) map["themeMode"] = *themeMode;
  if (primaryColor) map["primaryColor"] = *primaryColor;
  return map;
}

// The URL alphabet uses "-" and "_" in place of "+" and "/". dump throws when a text in the map is
// not valid UTF-8.
std::string LiveExtensionAppearanceSnapshot::toLaunchArgument() const {
  return QByteArray::fromStdString(toMap().dump()).toBase64(QByteArray::Base64UrlEncoding).toStdString();
}

std::optional<LiveExtensionLaunchArgs> LiveExtensionLaunchArgs::fromCommandLine(const QStringList& args) {
  return fromCommandLine(args, qEnvironmentVariable(kTokenEnvironment).toStdString());
}

std::optional<LiveExtensionLaunchArgs> LiveExtensionLaunchArgs::fromCommandLine(const QStringList& args,
                                                                                const std::string& environmentToken) {
  if (!hasFlag(args, QLatin1String(kFlag))) return std::nullopt;
  LiveExtensionLaunchArgs launch;
  // Absent and malformed numbers both become 0, which the final check refuses.
  launch.port = readIntArg(args, QLatin1String(kPortPrefix)).value_or(0);
  launch.windowId = readIntArg(args, QLatin1String(kIdPrefix)).value_or(0);
  // A non-empty environment token wins even when the argument is present too.
  launch.token = !environmentToken.empty()
                     ? environmentToken
                     : readStringArg(args, QLatin1String(kTokenPrefix)).value_or(QString()).toStdString();
  if (const auto text = readStringArg(args, QLatin1String(kAppearancePrefix))) {
    // The decoder's error text is not asked for: a broken appearance leaves the field unset and
    // the launch still counts.
    if (const auto json = decodeBase64UrlJson(*text)) launch.appearance = LiveExtensionAppearanceSnapshot::fromMap(*json);
  }
  if (launch.port <= 0 || launch.windowId <= 0 || launch.token.empty()) return std::nullopt;
  return launch;
}

}  // namespace shell
