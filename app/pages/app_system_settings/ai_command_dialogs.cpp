#include "pages/app_system_settings/ai_command_dialogs.h"

#include "pages/app_system_settings/question_dialog.h"
#include "translations/tr.h"

namespace pages {

namespace {

using system_settings::host;
using system_settings::QuestionDialog;

class ProcessAiCommandDialogs final : public IAiCommandDialogs {
 public:
  QCoro::Task<bool> askRisk() override {
    auto* dialog = new QuestionDialog<bool>(
        host(),
        {shell::trKey("开启外部 AI 控制？"),
         shell::trKey("开启后，本机其它程序可通过本机通信通道向客户端发送指令，例如打开设备直播。恶意或未授权程序可能触发设备预览、暴露设备名称或操作日志；仅在信任当前电脑环境和调用工具时开启。"),
         {}, 440, false},
        {{shell::trKey("取消"), false, "cancel"}, {shell::trKey("确认开启"), true, "confirm"}});
    const std::optional<bool> answer = co_await widgets::askDialog(dialog, host());
    co_return answer.value_or(false);
  }

  QCoro::Task<bool> showGuide(QString folder) override {
    QWidget* window = host();
    if (!window) co_return false;
    auto* dialog = new QuestionDialog<bool>(
        window, {shell::trKey("外部 AI 控制已开启"), shell::trKey("请将以下目录提供给外部 AI 工具参考技能文档和示例："), folder, 480, false},
        {{shell::trKey("确定"), false, "close"}, {shell::trKey("复制路径"), true, "copyPath"}});
    const std::optional<bool> answer = co_await widgets::askDialog(dialog, window);
    co_return answer.value_or(false);
  }
};

}  // namespace

std::shared_ptr<IAiCommandDialogs> IAiCommandDialogs::processDefault() {
  return std::make_shared<ProcessAiCommandDialogs>();
}

}  // namespace pages
