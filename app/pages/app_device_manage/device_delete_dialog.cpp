#include "pages/app_device_manage/device_delete_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "core/service_locator.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"

namespace pages {
namespace device_delete_dialog {
namespace {

constexpr QColor kConfirmColour{0xE5, 0x39, 0x35};
constexpr double kButtonLineOpacity = 0.3;

// The message's lines; `suffix` follows the last one untranslated.
struct DialogRow {
  bool nvr;
  bool shared;
  const char* title;
  const char* firstLine;
  const char* secondLine;  // none for one line
  const char* suffix;
};

constexpr std::array<DialogRow, 4> kRows{{
    {true, true, shell::trNoop("解除共享"), shell::trNoop("确定要解除NVR共享吗？"), nullptr, ""},
    {true, false, shell::trNoop("删除设备"), shell::trNoop("确定要删除NVR设备吗？"), nullptr, ""},
    {false, true, shell::trNoop("解除共享摄像机"), shell::trNoop("解除共享关系后，云存储数据将同时被删除。"),
     shell::trNoop("确定要解除共享吗"), "？"},
    {false, false, shell::trNoop("删除设备"), shell::trNoop("设备删除后，云存储数据将同时被删除。"),
     shell::trNoop("确定要删除设备吗？"), ""},
}};

}  // namespace
}  // namespace device_delete_dialog

using namespace device_delete_dialog;

DeviceDeleteTexts deviceDeleteTexts(bool isNVRDevice, bool isSharedDevice) {
  for (const DialogRow& row : kRows) {
    if (row.nvr != isNVRDevice || row.shared != isSharedDevice) continue;
    QString message = shell::trKey(row.firstLine);
    if (row.secondLine) message += QLatin1Char('\n') + shell::trKey(row.secondLine) + QString::fromUtf8(row.suffix);
    return {shell::trKey(row.title), message};
  }
  return {};
}

void DeviceDeleteDialogLogic::confirm(DeviceDeleteDialogPage& dialog) { dialog.choose(true); }

void DeviceDeleteDialogLogic::cancel(DeviceDeleteDialogPage& dialog) { dialog.choose(false); }

DeviceDeleteDialogPage::DeviceDeleteDialogPage(QWidget* host, bool isNVRDevice, bool isSharedDevice)
    : AnswerDialog(host, Outside::closes), isNVRDevice(isNVRDevice), isSharedDevice(isSharedDevice) {
  setObjectName(QStringLiteral("deviceDeleteDialog"));
  auto& locator = core::Locator::global();
  if (!locator.isRegistered<DeviceDeleteDialogLogic>()) {
    locator.put<DeviceDeleteDialogLogic>(std::make_shared<DeviceDeleteDialogLogic>());
  }
  DeviceDeleteDialogLogic& logic = locator.find<DeviceDeleteDialogLogic>();
  const widgets::DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
  const DeviceDeleteTexts texts = deviceDeleteTexts(isNVRDevice, isSharedDevice);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 16, 0, 0);
  column->setSpacing(0);
  auto* title = widgets::styledLabel(texts.title, styles.titleLarge);
  title->setObjectName(QStringLiteral("dialogTitle"));
  column->addWidget(title);
  auto* message = widgets::styledLabel(texts.message, styles.bodyLarge);
  message->setObjectName(QStringLiteral("dialogMessage"));
  message->setContentsMargins(24, kMessageGap, 24, kMessageGap);
  column->addWidget(message);
  column->addWidget(widgets::dividerLine(styles.divider, Qt::Horizontal));
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  auto* cancelButton = widgets::flatButton(shell::trKey("取消"), {16, false, styles.mediumLabel}, kButtonHeight);
  cancelButton->setObjectName(QStringLiteral("cancel"));
  auto* confirmButton = widgets::flatButton(shell::trKey("确定"), {16, false, kConfirmColour}, kButtonHeight);
  confirmButton->setObjectName(QStringLiteral("confirm"));
  QPointer<DeviceDeleteDialogLogic> logicGuard(&logic);
  connect(cancelButton, &QPushButton::clicked, this, [this, logicGuard] {
    if (logicGuard) logicGuard->cancel(*this);
  });
  connect(confirmButton, &QPushButton::clicked, this, [this, logicGuard] {
    if (logicGuard) logicGuard->confirm(*this);
  });
  QColor line = styles.divider;
  line.setAlphaF(kButtonLineOpacity);
  row->addWidget(cancelButton, 1);
  row->addWidget(widgets::dividerLine(line, Qt::Vertical));
  row->addWidget(confirmButton, 1);
  column->addLayout(row);
  setContent(content, styles.dialog, kRadius);
}

int DeviceDeleteDialogPage::cardWidth(const QRect& area) const { return area.width() / 2; }

QCoro::Task<std::optional<bool>> askDeviceDelete(QWidget* context, bool isNVRDevice, bool isSharedDevice) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) co_return std::nullopt;
  auto asking = widgets::askBool(new DeviceDeleteDialogPage(host, isNVRDevice, isSharedDevice), context);
  co_return co_await std::move(asking);
}

}  // namespace pages
