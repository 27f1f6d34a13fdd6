// The stages of the AI command log's lines so far, in order.
#pragma once

#include <QFile>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ai_command/ai_command_logger.h"

namespace ai_command::testing {

inline std::vector<std::string> logStages(const AiCommandLogger& logger) {
  std::vector<std::string> stages;
  QFile file(QString::fromStdString(logger.currentLogPath().value_or("")));
  if (!file.open(QIODevice::ReadOnly)) return stages;
  while (!file.atEnd()) stages.push_back(nlohmann::json::parse(file.readLine().toStdString()).value("stage", ""));
  return stages;
}

}  // namespace ai_command::testing
