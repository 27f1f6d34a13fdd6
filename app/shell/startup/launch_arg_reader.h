// Reading values out of the command line: "--name=value" arguments and the Base64url
// JSON that some of them carry.
#pragma once

#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace shell {

// True when one argument is exactly `flag`.
bool hasFlag(const QStringList& args, const QString& flag);

// The text after `prefix` of the first argument that starts with it; none when there is
// no such argument or the text is empty.
std::optional<QString> readStringArg(const QStringList& args, const QString& prefix);

// readStringArg parsed as a decimal integer; none when absent or not a number.
std::optional<int> readIntArg(const QStringList& args, const QString& prefix);

// Base64url (padded or not) -> UTF-8 -> JSON. None with `error` set when any step
// fails.
std::optional<nlohmann::json> decodeBase64UrlJson(const QString& text, std::string* error = nullptr);

// The argument list as the log shows it, "[a, b]", with the values of secret arguments
// (the live extension token) replaced by "***".
std::string argumentsForLog(const QStringList& args);

}  // namespace shell
