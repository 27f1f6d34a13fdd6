// The two questions of the cloud tab's batch cache: the data use of a 4G camera each
// time the downloaded total passes another 100 MiB, and a failed file ("重试",
// "继续下一个", "取消任务"). Neither closes on a click beside it. The controller holds
// them as functions so that its tests can answer them.
#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "widgets/file_panel/file_panel_batch_run.h"

namespace pages::cloud_play {

struct CloudBatchQuestions {
  std::function<QCoro::Task<std::optional<bool>>(int64_t total, int64_t threshold)> confirmTrafficUsage;
  std::function<QCoro::Task<widgets::ReplayBatchFileFailureAction>(bool isExport, std::string fileName)> confirmFileFailure;
};

CloudBatchQuestions defaultCloudBatchQuestions();
// The texts of the two questions (each word translated on its own).
QString cloudTrafficUsageText(int64_t total, int64_t threshold);
QString cloudBatchFailureTitle(bool isExport);
QString cloudBatchFailureText(bool isExport, const std::string& fileName);

}  // namespace pages::cloud_play
