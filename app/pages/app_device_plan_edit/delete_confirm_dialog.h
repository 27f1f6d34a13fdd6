// The deletion's question over the plan dialog: the message (or "确定要删除该运动计划吗？"
// when empty), "移除时间表" answering true and "取消" answering false; closed any other
// way it answers nothing. 280 to 360 wide from a 600-wide window up, else at most 85 %.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace pages {

QCoro::Task<std::optional<bool>> showDeletePlanDialog(QString message);

}  // namespace pages
