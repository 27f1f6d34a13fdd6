/*
 * Builds the night-vision section and keeps its option rows in step with the camera. A change in
 * what the camera supports, or in the cell state, runs rebuildRows, which picks a variant and
 * makes the rows anew. A change of the selected mode runs refresh, which only asks each row's
 * predicate again. Taps start coroutines of the logic, and the logic opens its sheets through two
 * function slots that live exactly as long as this view.
 */
#include "pages/app_device_setting/widgets/video_manage/video_manage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_language_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/widgets/video_manage/full_colour_card.h"
#include "pages/app_device_setting/widgets/video_manage/full_colour_texts.h"
#include "pages/app_device_setting/widgets/video_manage/install_tips_dialog.h"
#include "pages/app_device_setting/widgets/video_manage/timing_sheet.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

using app_device_setting::CheckRow;
using enum NightVisionMode;

namespace {

// "zh", "en" ... of the interface; none when no language provider is registered.
std::string interfaceLanguage() {
  auto* languages = core::tryFind<model::ILanguageProvider>();
  const auto code = languages ? languages->getCurrentLanguageCode() : std::nullopt;
  // A longer code is cut to its first two letters, so "en_US" gives "en". With no provider or no
  // code the answer is "zh".
  return code ? code->substr(0, 2) : std::string("zh");
}

// For a row that needs a callback but has no command to send: the task finishes at once.
QCoro::Task<void> nothing() { co_return; }

}  // namespace

VideoManage::VideoManage(VideoManageLogic& logic, QWidget* parent)
    : SettingCellView(logic.state(), "VideoManage", parent), logic_(logic) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(app_device_setting::cellTitle("视频管理"));
  auto* headingRow = new QHBoxLayout;
  auto* heading = new QLabel(shell::trKey("夜视模式"));
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  headingRow->addWidget(heading);
  auto* tips = new QPushButton(QStringLiteral("ⓘ ") + shell::trKey("安装小技巧"));
  tips->setObjectName(QStringLiteral("installTips"));
  tips->setFlat(true);
  tips->setCursor(Qt::PointingHandCursor);
  tips->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;}")
                          .arg(widgets::colourOf(widgets::currentTheme().primary).name()));
  connect(tips, &QPushButton::clicked, this, [this] { core::launch(showInstallTips(), "installation tips"); });
  headingRow->addWidget(tips);
  headingRow->addStretch(1);
  column->addLayout(headingRow);
  // rebuildRows adds to this layout, so it has to exist before a listener below can run.
  rows_ = new QVBoxLayout;
  rows_->setSpacing(4);
  column->addLayout(rows_);
  // The selection changes only which row is marked, so refresh is enough here; the three states
  // below can change which rows exist.
  logic_.selectedNightVisionMode.listen(this, [this](const auto&) { refresh(); });
  state_.isCommon.listen(this, [this](const auto&) { rebuildRows(); });
  state_.variable.listen(this, [this](const auto&) { rebuildRows(); });
  state_.show_view.listen(this, [this](const auto&) { rebuildRows(); });
  logic_.timingSheetScreen = [this] { return showTimingSheet(); };
  logic_.hoursScreen = [this] { return showHours(); };
  follow();
}

// The slots capture this view, while the logic is only referenced and has to outlive it. Once they
// are cleared, _showCustomModalBottomSheet answers nullopt and customTime returns early instead of
// calling into a destroyed widget.
VideoManage::~VideoManage() {
  logic_.timingSheetScreen = nullptr;
  logic_.hoursScreen = nullptr;
}

QCoro::Task<std::optional<bool>> VideoManage::showTimingSheet() {
  QWidget* host = widgets::dialogHostOf(this);
  // Without a host window the caller gets the same answer as for a dismissed sheet.
  if (!host) co_return std::nullopt;
  co_return co_await widgets::askDialog<bool>(new TimingSheet(host, logic_), this);
}

QCoro::Task<void> VideoManage::showHours() {
  QWidget* host = widgets::dialogHostOf(this);
  // The dialog works on the logic's scroll controllers, which exist only between onInit and
  // onClose, so outside that time nothing opens.
  if (!host || !logic_.startController()) co_return;
  (void)co_await widgets::askDialog<bool>(new HoursDialog(host, logic_), this);
}

QCoro::Task<void> VideoManage::showInstallTips() {
  QWidget* host = widgets::dialogHostOf(this);
  if (!host) co_return;
  const std::string picture = nightModeTipPicture(interfaceLanguage(), widgets::currentTheme().isDark());
  (void)co_await widgets::askDialog<bool>(new InstallTipsDialog(host, picture), this);
}

void VideoManage::watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) {
  // These four flags decide which rows are built, so a mere refresh of the marks would leave the
  // wrong set on screen. The values passed to watch further down play no part in that choice.
  const auto rebuild = [this](const auto&) { rebuildRows(); };
  into.push_back(device.isSupportBlackLightMode.listen(rebuild));
  into.push_back(device.support_WhiteLed_Ctrl.listen(rebuild));
  into.push_back(device.supportSmartuVcolor.listen(rebuild));
  into.push_back(device.full_color_show.listen(rebuild));
  watch(device.ircut, into);
  watch(device.blackLightMode, into);
  watch(device.full_color_default, into);
  watch(device.full_color_start, into);
  watch(device.full_color_end, into);
  // Each selection builds the section again: its variant is the new device's.
  rebuildRows();
}

// Stores the row together with the predicate that tells whether it is marked. A tap only launches
// `run`; the mark follows later, when refresh asks the predicate, so a row shows the state held
// and not the tap itself.
void VideoManage::addRow(const char* title, const char* description, std::function<QCoro::Task<void>()> run,
                         std::function<bool()> checked, int inset) {
  auto* row = new CheckRow(title, description, [run = std::move(run)] { core::launch(run(), "night vision option"); });
  row->setContentsMargins(inset, 0, 0, 0);
  rows_->addWidget(row);
  shown_.push_back({row, std::move(checked)});
}

void VideoManage::rebuildRows() {
  // Deleting a widget also takes it out of its layout, so rows_ needs no clean-up. The list has to
  // be emptied with it, because refresh would otherwise follow dangling pointers; the same goes
  // for card_.
  for (const Row& row : shown_) delete row.row;
  shown_.clear();
  delete card_;
  card_ = nullptr;
  auto device = state_.device();
  // With no camera selected the section stays empty and variant_ keeps its last value.
  if (!device) return;
  auto& logic = logic_;
  const auto selected = [&logic](NightVisionMode mode) {
    // The mode is copied into the predicate, and the selection is read anew at each call.
    return [&logic, mode] { return logic.selectedNightVisionMode.value() == mode; };
  };
  // The order of the tests matters: black light wins over isCommon, so a camera with both gets the
  // black-light rows.
  if (device->isSupportBlackLightMode.value()) {
    variant_ = Variant::blackLight;
  } else if (state_.isCommon.value()) {
    // A support_WhiteLed_Ctrl of 0 or less gives the automatic rows, 1 or more the black-and-white
    // and smart pair.
    variant_ = device->support_WhiteLed_Ctrl.value() <= 0 ? Variant::automatic : Variant::heibaiZhineng;
  } else {
    variant_ = Variant::fullColour;
  }
  switch (variant_) {
    case Variant::fullColour: {
      addRow("黑白夜视", "采用红外补光灯，隐蔽性高，图像为黑白夜视", [&logic] { return logic.heibaiClick(); },
             selected(NightVisionHeiBai));
      if (device->full_color_show.value() == 0) {
        addRow("全彩夜视", "夜晚开白光灯，可做照明使用，图像为彩色", [&logic] { return logic.quancaiClick(); },
               selected(NightVisionQuanCai));
      } else {
        // The card stands in for the plain full-colour row. It is not part of shown_, so refresh
        // has to update it separately.
        card_ = new FullColourCard(logic);
        rows_->addWidget(card_);
      }
      addRow("智能夜视", "默认为黑白夜视，监测到画面为动态时变为全彩夜视", [&logic] { return logic.zhinengClick(); },
             selected(NightVisionZhiNeng));
      addRow("星光夜视", "当环境光线充足，并且不想看到灯光亮起，则选择此项", [&logic] { return logic.xingGuangClick(); },
             selected(NightVisionXingGuang));
      break;
    }
    case Variant::heibaiZhineng:
      if (device->nightMode.value() == true) logic.selectedNightVisionMode.set(NightVisionHeiBai);
      if (device->night_vision_mode.value() == 2) logic.selectedNightVisionMode.set(NightVisionZhiNeng);
      addRow("黑白夜视", "采用红外补光灯，隐蔽性高，图像为黑白夜视", [&logic] { return logic.heibaiClick(); },
             selected(NightVisionHeiBai));
      addRow("智能夜视", "默认为黑白夜视，监测到画面为动态时变为全彩夜视", [&logic] { return logic.zhinengClick(); },
             selected(NightVisionZhiNeng));
      break;
    case Variant::automatic: {
      const std::string language = interfaceLanguage();
      // Only the description depends on this: with the interface in "fr", even a camera reporting
      // 1 gets the black-and-white wording.
      const bool pureWhite = device->supportPureWhiteLight.value() == 1 && (language == "zh" || language == "en");
      addRow("自动夜视",
             pureWhite ? "光线变暗后会自动补光，光线变亮后自动关闭" : "光线变暗后会自动开启黑白夜视功能，光线变亮后会自动关闭",
             [&logic] { return logic.autoClick(); }, selected(NightVisionAuto));
      // An unset value counts as 0 and gives no row.
      if (device->supportSmartuVcolor.value().value_or(0) >= 1) {
        addRow("智能白光模式", "默认为黑白夜视，监测到画面为动态时变为白光模式",
               [&logic] { return logic.onCheckZhinengWhilte(); },
               [this] { auto shown = state_.device(); return shown && shown->ircut.value() == 3; });
      }
      // The smart white row is marked by ircut 3 alone, so this one also demands another ircut
      // value. With the selection at NightVisionClose and ircut 3, only the smart white row of
      // these two is marked.
      addRow("关闭", "无论现场光线如何，夜视功能不会开启", [&logic] { return logic.closeClick(); }, [this, &logic] {
        auto shown = state_.device();
        return logic.selectedNightVisionMode.value() == NightVisionClose && shown && shown->ircut.value() != 3;
      });
      break;
    }
    case Variant::blackLight:
      // This row states the camera's fixed mode: it is marked at all times and a tap sends
      // nothing.
      addRow("黑光夜视", "默认不补光，展示摄像机正常拍摄画面，检测到人员移动时，开启白光灯补光",
             &nothing, [] { return true; });
      // heiguangClick ignores its argument and turns the stored value over, so a tap on the marked
      // row switches the fill light off. The inset of 24 sets the row under the one above.
      addRow("自动补光", "通过环境亮/暗自动调节白光灯", [&logic] { return logic.heiguangClick(true); },
             [this] {
               auto shown = state_.device();
               return shown && shown->blackLightMode.value() > 0;
             },
             24);
      break;
  }
  refresh();
}

void VideoManage::refresh() {
  // Nothing is built yet, for instance because no camera was selected before. rebuildRows calls
  // refresh at its end only after adding rows, so that call takes the loop below.
  if (shown_.empty()) {
    rebuildRows();
    return;
  }
  for (const Row& row : shown_) row.row->setChecked(row.checked());
  if (card_) card_->refresh();
}

}  // namespace pages
