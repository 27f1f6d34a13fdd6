// Reference values from the openssl command line, for cross-checks.
#pragma once

#include <QProcess>
#include <string>

namespace cloud_api::testing {

// Runs openssl with `arguments`, `input` on its standard input; its trimmed output.
inline std::string openssl(const QStringList& arguments, const std::string& input) {
  QProcess process;
  process.start("openssl", arguments);
  process.write(QByteArray::fromStdString(input));
  process.closeWriteChannel();
  process.waitForFinished(10000);
  return process.readAllStandardOutput().trimmed().toStdString();
}

// Lower-case hex MD5 by `openssl dgst -md5`.
inline std::string opensslMd5(const std::string& text) {
  const std::string line = openssl({"dgst", "-md5", "-r"}, text);
  return line.substr(0, line.find(' '));
}

inline std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace cloud_api::testing
