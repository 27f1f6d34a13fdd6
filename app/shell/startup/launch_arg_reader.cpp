/*
 * Turns raw arguments into typed values with functions that keep no state. readIntArg builds on
 * readStringArg, and decodeBase64UrlJson takes text that a caller has already cut out of an
 * argument. Absent and malformed values both come back as none, so a caller can apply its own
 * default but cannot tell the two apart, except through the error text of the JSON decoder.
 */
#include "shell/startup/launch_arg_reader.h"

#include <QByteArray>
#include <array>

#include "core/json_util.h"

namespace shell {
namespace {

// Arguments whose value must never reach a log file.
constexpr std::array<const char*, 1> kSecretArgPrefixes{"--live-extension-token="};

}  // namespace

// Compares the whole argument: "--x=1" does not count as the flag "--x".
bool hasFlag(const QStringList& args, const QString& flag) { return args.contains(flag); }

std::optional<QString> readStringArg(const QStringList& args, const QString& prefix) {
  for (const QString& arg : args) {
    if (!arg.startsWith(prefix)) continue;
    const QString value = arg.mid(prefix.size());
    // The first match decides even when it is empty: "--p=" followed by "--p=5" gives none, not
    // "5".
    if (value.isEmpty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::optional<int> readIntArg(const QStringList& args, const QString& prefix) {
  const auto text = readStringArg(args, prefix);
  if (!text) return std::nullopt;
  bool ok = false;
  const int value = text->toInt(&ok, 10);
  // "12a", "0x10" and numbers outside the range of int all end here.
  if (!ok) return std::nullopt;
  return value;
}

std::optional<nlohmann::json> decodeBase64UrlJson(const QString& text, std::string* error) {
  // Without AbortOnBase64DecodingErrors, Qt would skip invalid characters and decode what remains.
  const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                            QByteArray::AbortOnBase64DecodingErrors);
  // Empty text decodes without an error to no bytes, so it needs its own test.
  if (!decoded || text.isEmpty()) {
    if (error) *error = "invalid Base64url text";
    return std::nullopt;
  }
  // The JSON parser refuses malformed UTF-8, so a successful parse is also the UTF-8 check.
  std::string parseError;
  const QByteArray& bytes = decoded.decoded;
  auto value = core::json::parse(std::string_view(bytes.constData(), size_t(bytes.size())), &parseError);
  if (!value) {
    if (error) *error = parseError;
    return std::nullopt;
  }
  return value;
}

std::string argumentsForLog(const QStringList& args) {
  QStringList shown;
  shown.reserve(args.size());
  for (const QString& arg : args) {
    QString line = arg;
    // "--live-extension-token=abc" becomes "--live-extension-token=***". Other arguments are shown
    // as they are, so a new secret argument needs its prefix in kSecretArgPrefixes.
    for (const char* prefix : kSecretArgPrefixes) {
      if (arg.startsWith(QLatin1String(prefix))) line = QLatin1String(prefix) + QLatin1String("***");
    }
    shown << line;
  }
  return ("[" + shown.join(QStringLiteral(", ")) + "]").toStdString();
}

}  // namespace shell
