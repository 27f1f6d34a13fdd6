/*
 * Lays the valid fields of a JSON block over a given set of brand settings. A table ties a JSON
 * name to the settings member it fills and to the form its text must have, and that form selects
 * both the validator and the wording of the problem line. A bad field is reported and skipped
 * without stopping the others, so the caller gets complete settings whatever the block holds.
 */
#include "shell/startup/deployment_block.h"

#include <QRegularExpression>
#include <QUrl>

namespace shell {

namespace {

enum class Form { host, httpsOrigin, webAddress };

struct Field {
  const char* name;
  std::string BrandDeploymentSettings::*member;
  Form form;
};

// A new text setting needs just a row here if one of the forms fits it; the lookup compares names
// exactly, case included.
constexpr Field kFields[] = {
    {"articleHost", &BrandDeploymentSettings::articleHost, Form::host},
    {"documentationHost", &BrandDeploymentSettings::documentationHost, Form::host},
    {"mobileWebHost", &BrandDeploymentSettings::mobileWebHost, Form::host},
    {"wideviewHost", &BrandDeploymentSettings::wideviewHost, Form::httpsOrigin},
    {"zelmoraPartnerUrl", &BrandDeploymentSettings::zelmoraPartnerUrl, Form::webAddress},
};

bool validHost(const QString& text) {
  static const QRegularExpression pattern(
      QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*"
                     "(?::([0-9]{1,5}))?$"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return false;
  const QString port = match.captured(1);
  // The pattern admits up to five digits, so "99999" gets this far and is refused here, as is "0".
  return port.isEmpty() || (port.toInt() >= 1 && port.toInt() <= 65535);
}

bool validAddress(const QString& text, Form form) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
  if (form == Form::webAddress) return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
  return url.scheme() == QLatin1String("https") && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

const char* expected(Form form) {
  switch (form) {
    case Form::host:
      return "a host name or IPv4 address with an optional port";
    case Form::httpsOrigin:
      return "an https address without a path";
    case Form::webAddress:
      return "an http or https address";
  }
  return "";
}

}  // namespace

BrandDeploymentSettings deploymentSettingsFromJson(const nlohmann::json& block, BrandDeploymentSettings base,
                                                   std::vector<std::string>* problems) {
  const auto problem = [&](std::string text) {
    if (problems) problems->push_back(std::move(text));
  };
  if (!block.is_object()) {
    problem("\"deployment\" is not an object");
    return base;
  }
  for (const auto& [name, value] : block.items()) {
    const Field* field = nullptr;
    for (const Field& candidate : kFields)
      if (name == candidate.name) field = &candidate;
    if (!field) {
      problem("\"deployment\": unknown field \"" + name + "\"");
      continue;
    }
    // A number, null or other non-string leaves the text empty, which both validators reject, so
    // the get<std::string>() that stores the value runs on strings alone.
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    const bool valid = field->form == Form::host ? validHost(text) : validAddress(text, field->form);
    if (!valid) {
      problem("\"deployment\": \"" + name + "\" needs " + expected(field->form));
      continue;
    }
    base.*(field->member) = value.get<std::string>();
  }
  return base;
}

}  // namespace shell
