// The nine fixed alerts: what a detection, night-vision, working-mode, cloud-recording
// or plan change implies, or why a function is not available now. None closes on a
// click outside; each answers with its button: false for the left one of two, true for
// the right one (drawn in the primary colour) and for the single button of the
// one-button alerts. Removed from outside, an alert answers false. Fixed texts are
// shown translated, the callers' texts as given and as plain text.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

class QWidget;

namespace widgets {

// Over the application navigator's current page.
QCoro::Task<std::optional<bool>> showSameTimeMessageDialog(QString message);
QCoro::Task<std::optional<bool>> showMessageTypeOneDialog(QString message);
QCoro::Task<std::optional<bool>> showTurnOnFireDetectDialog();
QCoro::Task<std::optional<bool>> showFireDetectNightVisionDialog();
QCoro::Task<std::optional<bool>> showPlanQuanCaiToZhiNengMessageDialog();
QCoro::Task<std::optional<bool>> showQuanCaiToZhiNengMessageDialog();
// Over the navigator of `context`.
QCoro::Task<std::optional<bool>> showOffCloudMessageDialog(QWidget* context);
QCoro::Task<std::optional<bool>> showOpenCloudSIMCardMessageDialog(QWidget* context);
QCoro::Task<std::optional<bool>> showLowPowerCloudDialog(QWidget* context, QString title, QString message);

// The two AOV night-vision notices: four pieces in size 14, the second and the fourth
// in the primary colour. The separator is empty when `languageCode` is "zh", a blank
// otherwise.
enum class AovNotice { plan, switched };
struct TextPiece {
  QString text;
  bool highlighted = false;
};
std::vector<TextPiece> aovNightVisionText(AovNotice notice, std::string_view languageCode);
// The current UI language's code ("zh" before a locale is chosen: the texts are then
// the Chinese source texts).
std::string currentLanguageCode();

}  // namespace widgets
