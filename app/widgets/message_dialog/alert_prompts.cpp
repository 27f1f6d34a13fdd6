/*
 * Shows the fixed alerts from one table. Each public function names an Alert value, showAlert uses
 * it as the index into kAlerts, and AlertDialog builds its card from that row and the caller's
 * title and message. The clicked button calls choose with true or false, and awaiting askBool
 * yields the answer. The two AOV alerts get their text from aovNightVisionText as plain and
 * highlighted pieces, which piecesAsHtml joins into markup. The table holds translation keys,
 * looked up when a card is built.
 */
#include "widgets/message_dialog/alert_prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace widgets {

namespace alert_prompts {

// The title is left out, is the translated "温馨提示", or is the caller's own text.
enum class AlertTitle { none, notice, caller };
// Tells where the message comes from: the row's key, the caller's text, or one of the two AOV
// sentences.
enum class AlertContent { fixed, caller, aovPlan, aovSwitch };

// The text must be set when the content is fixed, because it is then looked up without a check;
// the other rows leave it null. The trueButton is needed in every row for the same reason, while a
// null falseButton is a valid choice.
struct AlertRow {
  AlertTitle title;
  AlertContent content;
  const char* text;          // the fixed content's key
  const char* falseButton;   // none for a one-button alert
  const char* trueButton;
};

// The alerts, by the function that shows them.
enum class Alert { sameTime, messageTypeOne, turnOnFire, fireNightVision, planAov, switchAov, offCloud, openCloudSim, lowPowerCloud };

// Rows must stand in the order of the Alert enumerators, as the enumerator's value is the index:
// planAov is 4 and picks the fifth row. A new alert needs its enumerator and its row at the same
// position.
constexpr AlertRow kAlerts[] = {
    {AlertTitle::notice, AlertContent::caller, nullptr, nullptr, shell::trNoop("确定")},
    {AlertTitle::notice, AlertContent::caller, nullptr, nullptr, shell::trNoop("确定")},
    {AlertTitle::none, AlertContent::fixed,
     shell::trNoop("由于要保证火灾监测的准确性，开启后，“夜视模式”不支持黑白夜视和智能夜视，将默认设置为全彩夜视，确定开启吗？"),
     shell::trNoop("取消"), shell::trNoop("确定")},
    {AlertTitle::none, AlertContent::fixed, shell::trNoop("由于开启了火灾监测，暂无法使用该功能，请关闭火灾监测后再使用"),
     shell::trNoop("去关闭"), shell::trNoop("我知道了")},
    {AlertTitle::notice, AlertContent::aovPlan, nullptr, shell::trNoop("取消"), shell::trNoop("确定")},
    {AlertTitle::notice, AlertContent::aovSwitch, nullptr, shell::trNoop("取消"), shell::trNoop("确定")},
    {AlertTitle::none, AlertContent::fixed,
     shell::trNoop("关闭后设备不再上传视频录像，套餐时间不会顺延，且不会退款，确定关闭吗？"), shell::trNoop("取消"),
     shell::trNoop("确定")},
    {AlertTitle::none, AlertContent::fixed, shell::trNoop("打开云存储将消耗大量的4G流量，确定开启吗？"),
     shell::trNoop("取消"), shell::trNoop("确定")},
    {AlertTitle::caller, AlertContent::caller, nullptr, shell::trNoop("取消"), shell::trNoop("确认关闭")},
};

// Stops the build when a row is missing or extra: lowPowerCloud is 8, so nine rows are required.
// This works as long as lowPowerCloud stays the last enumerator, and it does not notice two
// swapped rows.
static_assert(std::size(kAlerts) == static_cast<size_t>(Alert::lowPowerCloud) + 1);

// Index 0 is the sentence for AovNotice::plan, index 1 the one for AovNotice::switched.
constexpr const char* kAovSentence[] = {
    shell::trNoop("您的工作模式计划中包含了AOV模式，为了AOV模式在夜间有更好的体验，我们将在AOV模式期间自动为您切换到"),
    shell::trNoop("为了AOV模式在夜间有更好的体验,已自动为您切换到"),
};

// Every piece is escaped before it goes into the markup, so a "<" in a translation is shown as a
// character. Both values go into one arg call, which keeps a "%1" inside the text from being taken
// for a placeholder.
QString piecesAsHtml(const std::vector<TextPiece>& pieces, const QColor& primary) {
  QString html;
  for (const TextPiece& piece : pieces) {
    const QString text = piece.text.toHtmlEscaped();
    html += piece.highlighted ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(primary.name(), text) : text;
  }
  return html;
}

// The row decides which parts the card has. It is read during construction only, and the click
// handlers hold nothing but the dialog itself.
class AlertDialog final : public AnswerDialog<bool> {
 public:
  AlertDialog(QWidget* host, const AlertRow& row, const QString& title, const QString& message)
      : AnswerDialog(host, Outside::stays) {
    const DialogStyles styles = dialogStyles(currentTheme());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(0);
    const QString shownTitle = row.title == AlertTitle::notice   ? shell::trKey("温馨提示")
                               : row.title == AlertTitle::caller ? title
                                                                 : QString();
    // An empty title from the caller has the same effect as AlertTitle::none: no label is made,
    // and the message starts right below the top margin.
    if (!shownTitle.isEmpty()) {
      auto* titleLabel = styledLabel(shownTitle, {18, true, styles.titleLarge.colour});
      titleLabel->setObjectName(QStringLiteral("dialogTitle"));
      titleLabel->setContentsMargins(20, 0, 20, 10);
      column->addWidget(titleLabel);
    }
    QLabel* text = nullptr;
    if (row.content == AlertContent::aovPlan || row.content == AlertContent::aovSwitch) {
      const auto notice = row.content == AlertContent::aovPlan ? AovNotice::plan : AovNotice::switched;
      // styledLabel makes a plain-text label, which would show the span tags as characters, so it
      // is created empty and switched to rich text before it gets its text.
      text = styledLabel({}, {14, false, styles.bodyLarge.colour});
      text->setTextFormat(Qt::RichText);  // our own texts, escaped: only the colours are markup
      text->setText(piecesAsHtml(aovNightVisionText(notice, currentLanguageCode()), styles.primary));
    } else {
      // A fixed text is a key and gets translated here; the caller's message is shown unchanged.
      text = styledLabel(row.content == AlertContent::fixed ? shell::trKey(row.text) : message,
                         {15, false, styles.bodyLarge.colour});
    }
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setContentsMargins(20, 0, 20, 20);
    column->addWidget(text);
    column->addWidget(dividerLine(styles.divider, Qt::Horizontal));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    // Without a falseButton neither the left button nor the vertical divider is made, and the
    // remaining button fills the whole row.
    if (row.falseButton) {
      auto* no = flatButton(shell::trKey(row.falseButton), styles.labelLarge, 46);
      no->setObjectName(QStringLiteral("falseButton"));
      connect(no, &QPushButton::clicked, this, [this] { choose(false); });
      buttons->addWidget(no, 1);
      buttons->addWidget(dividerLine(styles.divider, Qt::Vertical));
    }
    auto* yes = flatButton(shell::trKey(row.trueButton), {14, false, styles.primary}, 46);
    yes->setObjectName(QStringLiteral("trueButton"));
    connect(yes, &QPushButton::clicked, this, [this] { choose(true); });
    buttons->addWidget(yes, 1);
    column->addLayout(buttons);
    setContent(content, styles.dialog, 14);
  }

 protected:
  // The card is 320 wide once the area has 400; an area of 360 gives 280, and one below 80 gives
  // 0.
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(320, area.width() - 80)); }
};

// Having no host answers false, the same as the left button, so a caller that acts on true does
// nothing. The texts are taken by value so that the coroutine owns them.
QCoro::Task<std::optional<bool>> showAlert(QWidget* context, Alert alert, QString title = {}, QString message = {}) {
  QWidget* host = dialogHostOf(context);
  if (!host) co_return false;
  auto asking = askBool(new AlertDialog(host, kAlerts[static_cast<size_t>(alert)], title, message), context);
  co_return co_await std::move(asking);
}

}  // namespace alert_prompts

using namespace alert_prompts;

std::string currentLanguageCode() {
  const auto locale = shell::AppTranslationService::currentLocale();
  return locale ? locale->language : std::string("zh");
}

// Adds the separator only to the plain pieces, so the highlighted ones hold just the mode names.
// For "en" the third piece is a comma, a blank, the sentence and a blank; for "zh" it is the comma
// and the sentence alone. Only the exact code "zh" drops the blanks. The view is read during the
// call and not kept, so a temporary string may be passed.
std::vector<TextPiece> aovNightVisionText(AovNotice notice, std::string_view languageCode) {
  const QString separator = languageCode == "zh" ? QString() : QStringLiteral(" ");
  const char* sentence = kAovSentence[notice == AovNotice::plan ? 0 : 1];
  return {
      {shell::trKey("当前设备处于") + separator, false},
      {shell::trKey("全彩夜视模式"), true},
      {QStringLiteral(",") + separator + shell::trKey(sentence) + separator, false},
      {shell::trKey("智能夜视模式"), true},
  };
}

// These functions are not coroutines themselves: they move their texts into showAlert and return
// its task.
QCoro::Task<std::optional<bool>> showSameTimeMessageDialog(QString message) {
  return showAlert(nullptr, Alert::sameTime, {}, std::move(message));
}
QCoro::Task<std::optional<bool>> showMessageTypeOneDialog(QString message) {
  return showAlert(nullptr, Alert::messageTypeOne, {}, std::move(message));
}
QCoro::Task<std::optional<bool>> showTurnOnFireDetectDialog() { return showAlert(nullptr, Alert::turnOnFire); }
QCoro::Task<std::optional<bool>> showFireDetectNightVisionDialog() {
  return showAlert(nullptr, Alert::fireNightVision);
}
QCoro::Task<std::optional<bool>> showPlanQuanCaiToZhiNengMessageDialog() { return showAlert(nullptr, Alert::planAov); }
QCoro::Task<std::optional<bool>> showQuanCaiToZhiNengMessageDialog() { return showAlert(nullptr, Alert::switchAov); }
QCoro::Task<std::optional<bool>> showOffCloudMessageDialog(QWidget* context) {
  return showAlert(context, Alert::offCloud);
}
QCoro::Task<std::optional<bool>> showOpenCloudSIMCardMessageDialog(QWidget* context) {
  return showAlert(context, Alert::openCloudSim);
}
// The one alert whose title and message both come from the caller.
QCoro::Task<std::optional<bool>> showLowPowerCloudDialog(QWidget* context, QString title, QString message) {
  return showAlert(context, Alert::lowPowerCloud, std::move(title), std::move(message));
}

}  // namespace widgets
