// The message of a log line: UTF-8 text taken from any string type the app uses.
#pragma once

#include <string>
#include <string_view>

class QString;

class KQLogMessage {
 public:
  KQLogMessage(const char* text) : text_(text ? text : "") {}
  KQLogMessage(std::string_view text) : text_(text) {}
  KQLogMessage(const std::string& text) : text_(text) {}
  KQLogMessage(std::string&& text) : text_(std::move(text)) {}
  KQLogMessage(const QString& text);

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};
