/*
 * Builds the modal dialog that introduces one AI detection entry, from fixed tables of translation
 * keys and picture paths. _showDetectionIntroDialog passes the entry to buildDetectionIntroDialog,
 * which has _introDataForItem turn the entry's kind into one record of translated texts and asset
 * paths. The _buildIntro functions then make widgets from parts of that record, stacked in a
 * scroll area above a confirm button. Empty fields steer the layout: a section without text or
 * rows is left out, and an empty asset path selects a form without a picture. The section widgets
 * are created without a parent and belong to the dialog once a layout takes them in.
 */
#include "pages/app_device_ai_detection/ai_detection_intro.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "pages/app_device_ai_detection/ai_detection_views.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::ai_detection_intro {
namespace ai_detection_intro_detail {
namespace {

using Kind = DesktopAiDetectionKind;
using shell::trNoop;

// The widths depend on each other. Four chips with three gaps of 10 take 4 * 146 + 30 = 614, and
// two scene cards with a gap of 12 take 2 * 300 + 12 = 612, so both fit in 640. The dialog has no
// horizontal scroll bar to reach anything wider.
constexpr int kContentWidth = 640;
constexpr int kChipWidth = 146;
constexpr int kChipsPerLine = 4;
constexpr int kSceneWidth = 300;
// Width divided by aspect gives the height, cut to whole pixels: 640 / 2.1329 makes the
// notification card 300 high.
constexpr double kNotificationAspect = 2.132911392405063;  // 337:158
// 300 / 1.75 = 171.4, so a scene picture is 171 high.
constexpr double kSceneAspect = 1.75;

// The table's rows hold translation keys; the data is translated when it is built.
struct FeatureRow {
  const char* title;
  const char* subtitle;
  // A path for picture(). It must stay within Latin-1, because the row is converted with
  // fromLatin1, unlike the two texts.
  const char* asset;
};
struct SceneRow {
  const char* title;
  // Empty for a scene that is words alone; _buildIntroSceneCard then makes a text box instead of a
  // captioned picture.
  const char* asset;
};
struct NoteRow {
  const char* title;
  const char* description;
  const char* asset;
};

constexpr std::array<FeatureRow, 4> kCommonFeatures{{
    {trNoop("AI算法"), trNoop("智能检测"), "icons/ai_ico_introduction_function_1.png"},
    {trNoop("消息事件"), trNoop("即时提醒"), "icons/ai_ico_introduction_function_2.png"},
    {trNoop("自定时段"), trNoop("全天监测"), "icons/ai_ico_introduction_function_3.png"},
    {trNoop("多种个性化"), trNoop("报警声自定义"), "icons/ai_ico_introduction_function_4.png"},
}};
// Row order is display order: six rows fill one line of four chips and a second line of two.
constexpr std::array<FeatureRow, 6> kPackageFeatures{{
    {trNoop("检测包裹"), trNoop("保护隐私"), "icons/ai_ico_introduction_function_7.png"},
    {trNoop("消息事件"), trNoop("即时提醒"), "icons/ai_ico_introduction_function_5.png"},
    {trNoop("自定时段"), trNoop("全天监测"), "icons/ai_ico_introduction_function_3.png"},
    {trNoop("AI算法"), trNoop("精准监测"), "icons/ai_ico_introduction_function_1.png"},
    {trNoop("多种个性化"), trNoop("报警声自定义"), "icons/ai_ico_introduction_function_4.png"},
    {trNoop("随时随地"), trNoop("回看画面"), "icons/ai_ico_introduction_function_6.png"},
}};
constexpr std::array<FeatureRow, 3> kAreaFeatures{{
    {trNoop("AI算法"), trNoop("精准监测"), "icons/ai_ico_introduction_function_1.png"},
    {trNoop("多种个性化"), trNoop("报警声自定义"), "icons/ai_ico_introduction_function_4.png"},
    {trNoop("自定时段"), trNoop("全天监测"), "icons/ai_ico_introduction_function_3.png"},
}};
constexpr std::array<FeatureRow, 4> kHumanFeatures{{
    {trNoop("AI算法"), trNoop("精准监测"), "icons/ai_ico_introduction_function_1.png"},
    {trNoop("人形框定"), trNoop("在实时视屏里自动框出人形"), "icons/ai_ico_introduction_function_2.png"},
    {trNoop("人形追踪"), trNoop("追踪时镜头跟随人形拍摄"), "icons/ai_ico_introduction_function_3.png"},
    {trNoop("多种个性化"), trNoop("报警声自定义"), "icons/ai_ico_introduction_function_4.png"},
}};
// For the kinds that have no case of their own in _introDataForItem, the legacy entries and the
// smoke sensor.
constexpr std::array<FeatureRow, 2> kFallbackFeatures{{
    {trNoop("AI算法"), trNoop("智能检测"), "icons/ai_ico_introduction_function_1.png"},
    {trNoop("消息事件"), trNoop("即时提醒"), "icons/ai_ico_introduction_function_2.png"},
}};
// Also shown for the human detection entry.
constexpr std::array<SceneRow, 2> kVehicleScenes{{
    {trNoop("庭院门口"), "icons/ai_ico_introduction_scenes_one.png"},
    {trNoop("园区内部"), "icons/ai_ico_introduction_scenes_two.png"},
}};
constexpr std::array<SceneRow, 2> kPetScenes{{
    {trNoop("查看日常"), "icons/ai_ico_introduction_scenes_one_pet.png"},
    {trNoop("看护宠物"), "icons/ai_ico_introduction_scenes_two_pet.png"},
}};
// The empty asset is deliberate: it selects the text box, which spans both columns of the scene
// grid.
constexpr std::array<SceneRow, 1> kPackageScenes{{
    {trNoop("包裹检测为门口，角落，前台等场景。包裹的放置应避开复杂场景。"), ""},
}};
constexpr std::array<SceneRow, 2> kAreaScenes{{
    {trNoop("学校门口"), "icons/ai_ico_introduction_scenes_one_region.png"},
    {trNoop("银行"), "icons/ai_ico_introduction_scenes_two_region.png"},
}};
// The rows come in pairs under one heading, first the arrangement that is recognised well, then
// the one that spoils recognition. Keep a pair together and in this order, since the notes are
// listed as they stand here.
constexpr std::array<NoteRow, 6> kPackageNotes{{
    {trNoop("注意1：包裹遮挡"), trNoop("区域无遮挡，清晰识别包裹"), "icons/ai_ico_introduction_scenes_package_1.png"},
    {trNoop("注意1：包裹遮挡"), trNoop("鞋柜，花盆等物品会导致包裹漏检"), "icons/ai_ico_introduction_scenes_package_2.png"},
    {trNoop("注意2：包裹颜色"), trNoop("纸皮箱类的包裹颜色易识别"), "icons/ai_ico_introduction_scenes_package_3.png"},
    {trNoop("注意2：包裹颜色"), trNoop("文件类包裹，非纸皮箱类颜色会影响识别率"), "icons/ai_ico_introduction_scenes_package_4.png"},
    {trNoop("注意3：安装高度"), trNoop("监控安装高度合适，清晰识别包裹"), "icons/ai_ico_introduction_scenes_package_5.png"},
    {trNoop("注意3：安装高度"), trNoop("监控安装高度过低，无法识别包裹"), "icons/ai_ico_introduction_scenes_package_6.png"},
}};

// Translates at each call, so a dialog opened after a change of language gets the new texts. The
// array size is a template parameter so that tables of different length share one conversion.
template <size_t N>
std::vector<AiDetectionIntroFeature> features(const std::array<FeatureRow, N>& rows) {
  std::vector<AiDetectionIntroFeature> out;
  for (const FeatureRow& row : rows) out.push_back({shell::trKey(row.title), shell::trKey(row.subtitle), QString::fromLatin1(row.asset)});
  return out;
}
template <size_t N>
std::vector<AiDetectionIntroScene> scenes(const std::array<SceneRow, N>& rows) {
  std::vector<AiDetectionIntroScene> out;
  for (const SceneRow& row : rows) out.push_back({shell::trKey(row.title), QString::fromLatin1(row.asset)});
  return out;
}
template <size_t N>
std::vector<AiDetectionIntroNote> notes(const std::array<NoteRow, N>& rows) {
  std::vector<AiDetectionIntroNote> out;
  for (const NoteRow& row : rows)
    out.push_back({shell::trKey(row.title), shell::trKey(row.description), QString::fromLatin1(row.asset)});
  return out;
}

// Returns a null pixmap for an empty path without asking the asset loader. Callers test isNull()
// to choose their fallback.
QPixmap picture(const QString& asset) { return asset.isEmpty() ? QPixmap() : widgets::assetPixmap(asset.toStdString()); }

// Reads the current theme at each call. Style sheets and fallback colours made from it are fixed
// when a widget is built, so an open dialog keeps the colours it was built with.
QColor primary() { return widgets::colourOf(widgets::currentTheme().primary); }

// The theme's primary colour as style sheet text, with alpha from 0 to 255: a primary of (10, 20,
// 30) and alpha 18 give "rgba(10,20,30,18)", a tint of about 7 percent.
QString tinted(int alpha) {
  const QColor c = primary();
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// A label limited to a number of lines. One line is shortened with an ellipsis to fit the width in
// pixels, and the tooltip keeps the full text. With more lines the text wraps and the width
// argument is not used; the layout decides where it breaks.
QLabel* line(const QString& text, const QString& style, int lines, int width) {
  auto* label = new QLabel;
  label->setStyleSheet(style);
  if (lines == 1) {
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, width));
    label->setToolTip(text);
  } else {
    label->setText(text);
    label->setWordWrap(true);
    // Caps the height at the given lines plus 2 pixels of slack. Text beyond that is cut off
    // without an ellipsis or a tooltip.
    label->setMaximumHeight(lines * label->fontMetrics().lineSpacing() + 2);
  }
  return label;
}

// A picture scaled to cover a fixed box with curved corners, or the box tinted faintly.
class CoverPicture final : public QWidget {
 public:
  // The shade does not depend on the picture: a caller that passes true without a picture gets the
  // shade over the fallback colour.
  CoverPicture(QPixmap pixmap, QSize size, QColor fallback, bool shadeLeft = false)
      : pixmap_(std::move(pixmap)), fallback_(fallback), shadeLeft_(shadeLeft) {
    setFixedSize(size);
  }
  // Lets the notification card choose text colours to match what is really painted behind them.
  bool hasPicture() const { return !pixmap_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 8, 8);
    // Set before any drawing, so that the fill, the picture and the shade are all cut to the same
    // round corners.
    painter.setClipPath(clip);
    if (pixmap_.isNull()) {
      painter.fillRect(rect(), fallback_);
    } else {
      // Expanding makes the picture at least as large as the box on both sides. A 400 x 200
      // picture in a 300 x 171 box becomes 342 x 171.
      const QPixmap scaled = pixmap_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
      // The offset is zero or negative, which centres the picture and crops both sides equally:
      // (300 - 342) / 2 = -21 cuts 21 pixels left and right.
      painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    }
    if (shadeLeft_) {
      // Darkens the left side so that white text stays readable. The shade ends at 70 percent of
      // the width, 448 of 640 on the notification card, while its text column ends at 22 + 280 =
      // 302.
      QLinearGradient shade(0, 0, width(), 0);
      shade.setColorAt(0, QColor(0, 0, 0, 150));
      shade.setColorAt(0.7, QColor(0, 0, 0, 0));
      painter.fillRect(rect(), shade);
    }
  }

 private:
  QPixmap pixmap_;
  QColor fallback_;
  bool shadeLeft_;
};

// The notification bell, drawn (no font of the system is sure to carry one).
class BellIcon final : public QWidget {
 public:
  explicit BellIcon(QColor colour) : colour_(colour) { setFixedSize(20, 20); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    // The coordinates are meant for the fixed 20 x 20 box and do not scale with the widget. The
    // body ends at y = 15, where the clapper, centred at 17 with radius 2, begins.
    QPainterPath bell;
    bell.moveTo(3, 15);
    bell.cubicTo(5, 13, 5, 11, 5, 8);
    bell.cubicTo(5, 4.5, 7.5, 2.5, 10, 2.5);
    bell.cubicTo(12.5, 2.5, 15, 4.5, 15, 8);
    bell.cubicTo(15, 11, 15, 13, 17, 15);
    bell.closeSubpath();
    painter.drawPath(bell);
    painter.drawEllipse(QPointF(10, 17), 2, 2);
  }

 private:
  QColor colour_;
};

// The primary colour at alpha 40 of 255, painted where a card's picture did not load.
QColor faint() {
  QColor c = primary();
  c.setAlpha(40);
  return c;
}

}  // namespace
}  // namespace ai_detection_intro_detail

using namespace ai_detection_intro_detail;

// True for the kinds that offer the dialog to the user. Human, legacy and smoke sensor entries
// answer false. The functions that build and show the dialog do not ask this, so the caller has
// to.
bool offersIntroduction(const DesktopAiDetectionItem& item) {
  return item.kind == Kind::v2Vehicle || item.kind == Kind::v2Pet || item.kind == Kind::v2Package || item.kind == Kind::v2Area;
}

std::vector<AiDetectionIntroFeature> _commonIntroFeatures() { return features(kCommonFeatures); }

// Fills the record for one entry. A V2 kind returns from its own case; the others break out to the
// general data below. There is no default label, so a compiler that checks enum switches can
// report a new kind that has no case.
AiDetectionIntroData _introDataForItem(const DesktopAiDetectionItem& item) {
  AiDetectionIntroData data;
  switch (item.kind) {
    case Kind::v2Vehicle:
      data.title = shell::trKey("车辆检测");
      data.description = shell::trKey("开启车辆检测服务后，用户可在摄像机监控范围内多区域精准使用AI算法检测到车辆，App会即时发出消息提醒。");
      data.features = _commonIntroFeatures();
      data.heroAsset = QStringLiteral("icons/ai_ico_introduction_title_bg.png");
      data.notificationTitle = shell::trKey("WiFi摄像头1-检测到车辆!");
      data.notificationDescription = shell::trKey("当侦测区域内发现有车辆出现时，手机推送消息提醒,摄像机语音播报提醒。");
      data.notificationAsset = QStringLiteral("icons/ai_ico_introduction_title_push_bg.png");
      data.scenes = scenes(kVehicleScenes);
      return data;
    case Kind::v2Pet:
      data.title = shell::trKey("宠物检测");
      data.description = shell::trKey("开启宠物检测服务后，用户可在摄像机监控范围内多区域精准使用AI算法检测到宠物，App会即时发出消息提醒。");
      data.features = _commonIntroFeatures();
      data.heroAsset = QStringLiteral("icons/ai_ico_introduction_title_pet_bg.png");
      data.notificationTitle = shell::trKey("WiFi摄像头1-检测到宠物！");
      data.notificationDescription = shell::trKey("当侦测区域内发现有宠物出现时，手机推送消息提醒,摄像机语音播报提醒。");
      data.notificationAsset = QStringLiteral("icons/ai_ico_introduction_title_push_pet_bg.png");
      data.scenes = scenes(kPetScenes);
      return data;
    case Kind::v2Package:
      data.title = shell::trKey("包裹检测");
      data.description = shell::trKey(
          "开启包裹检测服务后，用户可在摄像机监控范围内多区域精准使用AI算法检测到包裹，APP会即时发出消息提醒，防止包裹被盗，让您第一时间知道包裹的动态。");
      data.features = features(kPackageFeatures);
      data.heroAsset = QStringLiteral("icons/ai_ico_introduction_title_package_bg.png");
      data.notificationTitle = shell::trKey("WiFi摄像头1-包裹签收！");
      data.notificationDescription = shell::trKey("当侦测区域内发现有包裹消失时，手机推送消息提醒摄像机语音播报提醒。");
      data.notificationAsset = QStringLiteral("icons/ai_ico_introduction_title_push_package_bg.png");
      data.scenes = scenes(kPackageScenes);
      data.notes = notes(kPackageNotes);
      return data;
    case Kind::v2Area:
      data.title = shell::trKey("区域入侵");
      data.description = shell::trKey("当摄像机在绘制区域内检测到人或车辆时App会即时发出消息提醒，摄像机同时进行语音播报提醒。");
      data.features = features(kAreaFeatures);
      data.heroAsset = QStringLiteral("icons/ai_ico_introduction_title_region_bg.png");
      data.notificationTitle = shell::trKey("WiFi摄像头-区域入侵报警");
      data.notificationDescription = shell::trKey("农场、学校门口、医院手术室、银行等区域，支持多侦测区域自由切换监测区域。");
      data.notificationAsset = QStringLiteral("icons/ai_ico_introduction_title_push_region_bg.png");
      data.scenes = scenes(kAreaScenes);
      return data;
    case Kind::v2Human:
      data.title = shell::trKey("人形检测");
      // The entry's own description serves twice, here and as the text of the notification card.
      data.description = shell::trKey(item.description);
      data.features = features(kHumanFeatures);
      data.heroAsset = QStringLiteral("icons/ai_ico_introduction_title_bg.png");
      data.notificationTitle = shell::trKey("人形检测");
      data.notificationDescription = shell::trKey(item.description);
      data.notificationAsset = QStringLiteral("icons/ai_ico_introduction_title_push_bg.png");
      data.scenes = scenes(kVehicleScenes);
      return data;
    case Kind::legacy:
    case Kind::smokeSensor: break;
  }
  // The general form uses the entry's own title and description. Notification texts, scenes and
  // notes stay empty, so the dialog shows only the description and two chips.
  data.title = shell::trKey(item.title);
  data.description = shell::trKey(item.description);
  data.features = features(kFallbackFeatures);
  return data;
}

// A title strip with the hero picture behind the text. Without a picture the strip keeps its
// height and shows the title alone.
QWidget* _buildIntroTitleWithBackground(const AiDetectionIntroData& data) {
  auto* strip = new QWidget;
  strip->setObjectName(QStringLiteral("aiIntroTitle"));
  strip->setFixedHeight(32);
  const QPixmap hero = picture(data.heroAsset);
  if (!hero.isNull()) {
    // Placed by hand outside the layout so that the title can lie over it. It is created before
    // the title label because later siblings are stacked on top. The y of 5 centres 22 pixels in
    // the strip's 32.
    auto* back = new QLabel(strip);
    back->setObjectName(QStringLiteral("aiIntroHero"));
    back->setPixmap(hero.scaled(120, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    back->setGeometry(0, 5, 120, 22);
  }
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(line(data.title, QStringLiteral("font-weight: 600; font-size: 15pt; background: transparent;"), 1, 520), 1,
                 Qt::AlignVCenter | Qt::AlignLeft);
  return strip;
}

QWidget* _buildIntroFeatureChip(const AiDetectionIntroFeature& feature) {
  auto* chip = new QWidget;
  chip->setObjectName(QStringLiteral("aiIntroFeature"));
  chip->setAttribute(Qt::WA_StyledBackground);
  chip->setFixedWidth(kChipWidth);
  // The selector names the object, so the border stays on the chip and does not spread to the
  // labels inside. It has to match the object name set above.
  chip->setStyleSheet(QStringLiteral("QWidget#aiIntroFeature { background: %1; border: 1px solid %2; border-radius: 8px; }")
                          .arg(tinted(18), tinted(60)));
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(6);
  if (!feature.asset.isEmpty()) {
    auto* icon = new QLabel;
    icon->setFixedSize(30, 30);
    icon->setAlignment(Qt::AlignCenter);
    const QPixmap pixmap = picture(feature.asset);
    // A named picture that did not load leaves a sparkle in the same 30 x 30 space, so chips in a
    // line stay aligned.
    if (pixmap.isNull()) {
      icon->setText(QStringLiteral("\u2726"));  // sparkle
      icon->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; background: transparent; border: none;").arg(primary().name()));
    } else {
      icon->setPixmap(pixmap.scaled(30, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    row->addWidget(icon);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // What remains inside the margins of 8 on each side, less 30 for the icon and 6 for the gap: 146
  // - 16 - 36 = 94, or 130 without an icon.
  const int textWidth = kChipWidth - 16 - (feature.asset.isEmpty() ? 0 : 36);
  texts->addWidget(line(feature.title, QStringLiteral("font-weight: 600; background: transparent; border: none;"), 1, textWidth));
  texts->addWidget(line(feature.subtitle, QStringLiteral("color: #8A8A8A; font-size: 9pt; background: transparent; border: none;"), 2,
                        textWidth));
  row->addLayout(texts, 1);
  return chip;
}

// Has two forms, chosen by the asset path and not by whether the picture loaded. With a path it is
// a wide cover card, tinted if loading failed; with an empty path it is a plain bordered box.
QWidget* _buildIntroNotificationCard(const AiDetectionIntroData& data) {
  const QPixmap background = picture(data.notificationAsset);
  if (!data.notificationAsset.isEmpty()) {
    const QSize size(kContentWidth, static_cast<int>(kContentWidth / kNotificationAspect));
    // The shade is asked for only with a real picture, because the dark texts used on the tint
    // need a light ground.
    auto* card = new CoverPicture(background, size, faint(), !background.isNull());
    card->setObjectName(QStringLiteral("aiIntroNotification"));
    auto* holder = new QVBoxLayout(card);
    holder->setContentsMargins(22, 22, 0, 22);
    auto* column = new QWidget;
    // Keeps the texts in the shaded left part; the label limits below use the same 280.
    column->setFixedWidth(280);
    auto* texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addStretch(1);
    // On the tint the texts are dark; over a picture white.
    const bool onPicture = card->hasPicture();
    const QString strong = onPicture ? QStringLiteral("white") : QStringLiteral("#212121");
    const QString soft = onPicture ? QStringLiteral("rgba(255,255,255,230)") : QStringLiteral("#616161");
    texts->addWidget(new BellIcon(onPicture ? QColor(Qt::white) : primary()));
    if (!data.notificationTitle.isEmpty())
      texts->addWidget(line(data.notificationTitle, QStringLiteral("color: %1; font-weight: 600;").arg(strong), 2, 280));
    if (!data.notificationDescription.isEmpty())
      texts->addWidget(line(data.notificationDescription, QStringLiteral("color: %1;").arg(soft), 4, 280));
    texts->addStretch(1);
    holder->addWidget(column, 0, Qt::AlignLeft);
    return card;
  }
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("aiIntroNotification"));
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("QWidget#aiIntroNotification { border: 1px solid #DDDDDD; border-radius: 8px; }"));
  auto* row = new QHBoxLayout(box);
  row->addWidget(new BellIcon(primary()), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  if (!data.notificationTitle.isEmpty()) {
    auto* title = new QLabel(data.notificationTitle);
    title->setStyleSheet(QStringLiteral("font-weight: 600; border: none;"));
    texts->addWidget(title);
  }
  if (!data.notificationDescription.isEmpty()) {
    auto* text = new QLabel(data.notificationDescription);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #8A8A8A; border: none;"));
    texts->addWidget(text);
  }
  row->addLayout(texts, 1);
  return box;
}

// With an asset, a picture with a caption of up to two lines, and a faint box if the picture did
// not load. Without one, a tinted box that holds just the text.
QWidget* _buildIntroSceneCard(const AiDetectionIntroScene& scene) {
  if (!scene.asset.isEmpty()) {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("aiIntroScene"));
    card->setFixedWidth(kSceneWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new CoverPicture(picture(scene.asset), QSize(kSceneWidth, static_cast<int>(kSceneWidth / kSceneAspect)), faint()));
    column->addWidget(line(scene.title, QStringLiteral("color: #8A8A8A; font-size: 9pt;"), 2, kSceneWidth));
    return card;
  }
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("aiIntroSceneText"));
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("QWidget#aiIntroSceneText { background: %1; border: 1px solid %2; border-radius: 8px; }")
                         .arg(tinted(18), tinted(60)));
  auto* inside = new QVBoxLayout(box);
  inside->setContentsMargins(10, 10, 10, 10);
  auto* text = new QLabel(scene.title);
  text->setWordWrap(true);
  text->setStyleSheet(QStringLiteral("font-size: 9pt; background: transparent;"));
  // Between 220 and 600 wide, as wide as the text needs.
  constexpr int kPadding = 24;
  // The single-line width plus padding decides: an advance of 100 gives 124, raised to 220; 300
  // gives 324; 900 is held at 600 and the text wraps. The upper bound keeps the box inside the
  // content width of 640.
  box->setFixedWidth(std::clamp(text->fontMetrics().horizontalAdvance(scene.title) + kPadding, 220, 600));
  inside->addWidget(text);
  return box;
}

QWidget* _buildIntroNote(const AiDetectionIntroNote& note) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("aiIntroNote"));
  row->setAttribute(Qt::WA_StyledBackground);
  row->setStyleSheet(QStringLiteral("QWidget#aiIntroNote { border: 1px solid #DDDDDD; border-radius: 8px; }"));
  // This local name hides the line() helper for the rest of the function, so the labels here are
  // made directly.
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(8, 8, 8, 8);
  // The picture box keeps its size and turns grey when the picture did not load, so the texts of
  // all notes start at the same x.
  line->addWidget(new CoverPicture(picture(note.asset), QSize(112, 72), QColor(0xE0, 0xE0, 0xE0)));
  auto* texts = new QVBoxLayout;
  auto* title = new QLabel(note.title);
  title->setStyleSheet(QStringLiteral("font-weight: 600; border: none;"));
  texts->addWidget(title);
  auto* description = new QLabel(note.description);
  description->setWordWrap(true);
  description->setStyleSheet(QStringLiteral("color: #8A8A8A; border: none;"));
  texts->addWidget(description);
  texts->addStretch(1);
  line->addLayout(texts, 1);
  return row;
}

// Builds the dialog without showing it. A parent, if given, owns it; with null the caller has to
// see to its deletion. The entry is read only during the call, as the widgets hold their own
// copies of the texts.
QDialog* buildDetectionIntroDialog(const DesktopAiDetectionItem& item, QWidget* parent) {
  const AiDetectionIntroData data = _introDataForItem(item);
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("aiIntroDialog"));
  dialog->setModal(true);
  dialog->setWindowTitle(data.title);
  auto* outer = new QVBoxLayout(dialog);
  auto* heading = new QHBoxLayout;
  heading->addWidget(ai_detection_views::_buildIconBox(item.icon, true));
  heading->addWidget(_buildIntroTitleWithBackground(data), 1);
  outer->addLayout(heading);
  auto* scroll = new QScrollArea;
  // Lets the scroll area resize the content to its layout. The width stays fixed, so in practice
  // only the height follows.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setFixedWidth(kContentWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* description = new QLabel(data.description);
  description->setObjectName(QStringLiteral("aiIntroDescription"));
  description->setWordWrap(true);
  column->addWidget(description);
  auto* chips = new QGridLayout;
  chips->setSpacing(10);
  // Fills the grid line by line: index 5 lands in row 5 / 4 = 1, column 5 % 4 = 1.
  for (size_t i = 0; i < data.features.size(); ++i)
    chips->addWidget(_buildIntroFeatureChip(data.features[i]), static_cast<int>(i) / kChipsPerLine, static_cast<int>(i) % kChipsPerLine,
                     Qt::AlignLeft);
  column->addLayout(chips);
  // One of the two texts is enough for the card, which leaves out the empty one itself.
  if (!data.notificationTitle.isEmpty() || !data.notificationDescription.isEmpty())
    column->addWidget(_buildIntroNotificationCard(data));
  if (!data.scenes.empty()) {
    auto* sceneGrid = new QGridLayout;
    sceneGrid->setSpacing(12);
    // Pictures go two to a row, so index 1 is row 0, column 1. A text box takes the row of its own
    // index across both columns. The scene tables hold either pictures or text, never both, so the
    // two ways of counting rows do not meet in one grid.
    for (size_t i = 0; i < data.scenes.size(); ++i)
      if (data.scenes[i].asset.isEmpty())  // a text box takes its own line
        sceneGrid->addWidget(_buildIntroSceneCard(data.scenes[i]), static_cast<int>(i), 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);
      else
        sceneGrid->addWidget(_buildIntroSceneCard(data.scenes[i]), static_cast<int>(i) / 2, static_cast<int>(i) % 2,
                             Qt::AlignLeft | Qt::AlignTop);
    column->addLayout(sceneGrid);
  }
  if (!data.notes.empty()) {
    auto* notesHeading = new QLabel(shell::trKey("注意事项"));
    notesHeading->setObjectName(QStringLiteral("aiIntroNotesHeading"));
    notesHeading->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 13pt;"));
    column->addWidget(notesHeading);
    for (const AiDetectionIntroNote& note : data.notes) column->addWidget(_buildIntroNote(note));
  }
  // Takes up spare height, so short content stays at the top instead of being spread out.
  column->addStretch(1);
  // Done after the content has its layout, as QScrollArea requires; the scroll area owns the
  // content from here on.
  scroll->setWidget(content);
  // The extra 20 leaves room for the vertical scroll bar beside the content, which cannot shrink.
  scroll->setMinimumWidth(kContentWidth + 20);
  outer->addWidget(scroll, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(shell::trKey("确定"));
  ok->setObjectName(QStringLiteral("aiIntroConfirm"));
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  buttons->addWidget(ok);
  outer->addLayout(buttons);
  dialog->resize(kContentWidth + 60, 640);
  return dialog;
}

// Returns as soon as the dialog is shown and reports no result to the caller.
void _showDetectionIntroDialog(const DesktopAiDetectionItem& item) {
  // activeWindow() is null when no window of the application has the focus; the dialog then opens
  // without a parent.
  QDialog* dialog = buildDetectionIntroDialog(item, QApplication::activeWindow());
  // Nobody keeps the pointer, so the dialog deletes itself when it is confirmed or closed. The
  // builder leaves this flag to its caller.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace pages::ai_detection_intro
