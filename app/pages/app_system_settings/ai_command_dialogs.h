// The AI command switch's two dialogs: the risk notice ("确认开启" true, "取消" false;
// a click outside leaves it open) and the guide to the documents folder (true when
// "复制路径" closed it). Tests script their own.
#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

namespace pages {

class IAiCommandDialogs {
 public:
  virtual ~IAiCommandDialogs() = default;
  virtual QCoro::Task<bool> askRisk() = 0;
  // Not shown (false) without a window.
  virtual QCoro::Task<bool> showGuide(QString folder) = 0;

  static std::shared_ptr<IAiCommandDialogs> processDefault();
};

}  // namespace pages
