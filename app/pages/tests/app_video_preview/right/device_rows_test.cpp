// The device rows and channel rows: what they show for each state, their gestures, the
// covers reloading on the refresh tick, the live drag out of a row, and screenshots.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/view_model/device_field_types.h"
#include "pages/app_video_preview/views/right/clock_height_animator.h"
#include "pages/app_video_preview/views/right/device_avatar_area.h"
#include "pages/app_video_preview/views/right/device_row.h"
#include "pages/app_video_preview/views/right/device_row_menu.h"
#include "pages/app_video_preview/views/right/live_cover_picture.h"
#include "pages/app_video_preview/views/right/live_drag_source.h"
#include "pages/app_video_preview/views/right/nvr_channel_row.h"
#include "pages/app_video_preview/views/right/row_pill.h"
#include "right_panel_world.h"
#include "shell/startup/ui_language_change.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::right_test {
namespace {

using model::DeviceConnectState;
using model::DeviceOnLineState;

// Builds rows and channel lists over a fake logic and observable state, changes that state or
// sends mouse input, and reads back labels, pixels and logged calls. Changes to observables mostly
// reach the widgets through the event loop, so tests process events before looking and then fetch
// the card or channel row again, since it may have been replaced. Long presses and animations run
// on a clock the test moves by hand, while the timers that cancel a running drag use real time.
// The helpers below read a label by object name, write a cover file and paint a widget alone so
// that alpha shows what it drew.
QString labelText(const QWidget& root, const char* name) {
  const auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QString();
}

// A failed save is reported as a fatal failure but returns from this helper only; the calling test
// goes on.
void writeCover(const QString& path, QColor colour) {
  QImage image(160, 90, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(path, "JPG"));
}

// What a widget and its children paint, on a transparent ground.
QImage paintedAlone(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Passing DrawChildren alone leaves out the window background, so a pixel with alpha 0 is one
  // that neither the widget nor its children painted.
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

class DeviceRowsTest : public RightPanelTest {};

TEST_F(DeviceRowsTest, ConnectingDeviceShowsRingsAndOffersNoPreviewOrDrag) {
  // Logging in while still offline counts as connecting, not as unreachable, and in that state the
  // avatar has neither a preview button nor a drag.
  const auto entry = makeEntry({.id = "C1", .connect = DeviceConnectState::logging, .online = DeviceOnLineState::offline});
  LiveDeviceRow row(context(), entry, false, 0);
  EXPECT_EQ(row.look().kind, RowStateKind::connecting);
  EXPECT_EQ(labelText(row, "stateText"), shell::trKey("连接中"));
  EXPECT_EQ(row.avatar()->previewButton(), nullptr);
  EXPECT_FALSE(row.avatar()->isDraggable());
  EXPECT_TRUE(row.findChild<QWidget*>(QStringLiteral("trailingRing")));
  // A tap on the avatar does nothing here.
  QTest::mouseClick(row.avatar(), Qt::LeftButton);
  EXPECT_FALSE(logic_.called("togglePreviewByLeadingImage:C1:0:0"));
}

TEST_F(DeviceRowsTest, OnlineUnconnectedAndPlayingDevicesShowTheirBadgeAndHoverButton) {
  // On line but not connected: the device can be previewed, so the button exists, but it stays
  // hidden until the row is hovered. The trailing ring shows here too.
  const auto waiting = makeEntry({.id = "C1", .connect = DeviceConnectState::disconnect});
  LiveDeviceRow idle(context(), waiting, false, 0);
  EXPECT_EQ(labelText(idle, "rowBadgeText"), shell::trKey("P2P 未连接"));
  EXPECT_TRUE(idle.findChild<QWidget*>(QStringLiteral("trailingRing")));
  ASSERT_TRUE(idle.avatar()->previewButton());
  EXPECT_FALSE(idle.avatar()->isPreviewShown());
  idle.setHovered(true);
  EXPECT_TRUE(idle.avatar()->isPreviewShown());

  setPlaying("C2");
  const auto playing = makeEntry({.id = "C2"});
  LiveDeviceRow live(context(), playing, false, 1);
  EXPECT_TRUE(live.isPlaying());
  EXPECT_EQ(labelText(live, "rowBadgeText"), shell::trKey("观看中"));
  // Building the row also publishes its playing state under the device id in the shared state.
  EXPECT_TRUE(state_.isPlayings.at("C2"));
  EXPECT_EQ(live.avatar()->previewButton()->toolTip(), shell::trKey("停止"));
  live.avatar()->previewButton()->click();
  // The logged numbers are the row index and whether the device was playing at the click: row 1,
  // playing, gives "1:1", while an idle row 0 gives "0:0".
  EXPECT_TRUE(logic_.called("togglePreviewByLeadingImage:C2:1:1"));
}

TEST_F(DeviceRowsTest, HoverPaintsThePreviewCircleAndIconOnlyWhileItLasts) {
  setPlaying("C1");
  const auto entry = makeEntry({.id = "C1"});
  LiveDeviceRow row(context(), entry, false, 0);
  row.resize(360, 80);
  row.show();
  QCoreApplication::processEvents();
  row.setHovered(false);  // wherever the test display's pointer is
  const QImage plain = paintedAlone(row.avatar());
  row.setHovered(true);
  const QImage hovered = paintedAlone(row.avatar());
  // The circle darkens the avatar by a fifth; the stop icon reddens its middle.
  const QColor under = plain.pixelColor(20, 4);
  const QColor over = hovered.pixelColor(20, 4);
  EXPECT_NEAR(over.red(), under.red() * 0.8, 2);
  EXPECT_NEAR(over.green(), under.green() * 0.8, 2);
  EXPECT_NEAR(over.blue(), under.blue() * 0.8, 2);
  const QColor middle = hovered.pixelColor(20, 20);
  EXPECT_GT(middle.red(), 2 * middle.green());
  row.setHovered(false);
  // Leaving the row must bring back exactly the first picture, pixel for pixel, so nothing of the
  // circle or icon may remain.
  EXPECT_EQ(paintedAlone(row.avatar()), plain);
}

TEST_F(DeviceRowsTest, BadgesFollowTheStateInTheirColours) {
  const auto entry = makeEntry({.id = "C1"});
  LiveDeviceRow row(context(), entry, false, 0);
  row.resize(360, 80);
  row.show();
  const QColor red(0xF4, 0x43, 0x36);
  const QColor amber(0xFF, 0xC1, 0x07);
  struct Step {
    DeviceOnLineState online;
    DeviceConnectState connect;
    bool playing;
    RowStateKind kind;
    // No value means that the row must have no badge at all in this step, not a badge without a
    // dot.
    std::optional<QColor> dot;
  };
  const Step steps[] = {
      {DeviceOnLineState::offline, DeviceConnectState::logging, false, RowStateKind::connecting, std::nullopt},
      {DeviceOnLineState::online, DeviceConnectState::disconnect, false, RowStateKind::reachable, amber},
      {DeviceOnLineState::online, DeviceConnectState::connected, true, RowStateKind::reachable, red},
      {DeviceOnLineState::offline, DeviceConnectState::disconnect, false, RowStateKind::unreachable, std::nullopt},
  };
  // One row goes through all the steps in turn, so each step also checks that the badge of the
  // step before was replaced or removed.
  for (const Step& step : steps) {
    SCOPED_TRACE(int(step.kind));
    entry->ownDevice().onLineStatus.set(step.online);
    entry->ownDevice().connectState.set(step.connect);
    if (step.playing) {
      setPlaying("C1");
    } else {
      // Takes back the playing state that an earlier step may have set; otherwise the last step
      // would still count as playing.
      cells_.deviceIdToVideoMapLivePlay.remove("C1");
    }
    QCoreApplication::processEvents();
    // Looked up again in each step, after the events ran, because the change may have built a new
    // card and the old pills belong to the old one.
    auto* state = row.card()->findChild<RowPill*>(QStringLiteral("stateBadge"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->colour(), widgets::withOpacity(rowStateColour(step.kind), 0.2));
    auto* badge = row.card()->findChild<RowPill*>(QStringLiteral("rowBadge"));
    // The presence of the badge is asserted against the table first, so the line below may skip
    // the colour checks for steps without one.
    ASSERT_EQ(badge != nullptr, step.dot.has_value());
    if (!badge) continue;
    EXPECT_EQ(badge->colour(), widgets::withOpacity(*step.dot, 0.2));
    auto* dot = badge->findChild<RowPill*>(QStringLiteral("rowBadgeDot"));
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->colour(), *step.dot);
  }
}

TEST_F(DeviceRowsTest, PillsHaveRoundEndsEvenLowerThanTwiceTheirRadius) {
  struct Case {
    QSize size;
    qreal radius;
  };
  // The first shape is the tight one: at height 19 a radius of 10 would need 20 pixels, one more
  // than there is. The second fits exactly at 40 by 20, and the third is a full circle.
  for (const Case& shape : {Case{{66, 19}, 10}, Case{{40, 20}, 10}, Case{{12, 12}, 6}}) {
    RowPill pill(QColor(0x4C, 0xAF, 0x50), shape.radius);
    pill.resize(shape.size);
    const QImage painted = paintedAlone(&pill);
    const int right = shape.size.width() - 1;
    const int bottom = shape.size.height() - 1;
    // Transparent corners prove that the ends are round, and the exact colour in the middle proves
    // that the fill is still there.
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
      EXPECT_EQ(qAlpha(painted.pixel(corner)), 0) << shape.size.width() << "x" << shape.size.height();
    EXPECT_EQ(painted.pixelColor(right / 2, bottom / 2), pill.colour());
  }
}

TEST_F(DeviceRowsTest, MoreButtonPaintsOnlyItsIconAndOpensItsMenuAtOnce) {
  const auto entry = makeEntry({.id = "C1"});
  LiveDeviceRow row(context(), entry, false, 0);
  row.resize(360, 80);
  row.show();
  QCoreApplication::processEvents();
  auto* more = row.findChild<CompactDeviceMenuButton*>();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->popupMode(), QToolButton::InstantPopup);
  // Hovered or pressed: no frame and no menu arrow around the icon.
  more->setAttribute(Qt::WA_UnderMouse);
  for (const bool down : {false, true}) {
    more->setDown(down);
    const QImage painted = paintedAlone(more);
    // The area where a centred icon belongs. Painted pixels are counted inside and outside it, so
    // a frame, a pressed background or a menu arrow would show up in the outside count.
    const QRect icon = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, more->iconSize(), more->rect());
    int outside = 0;
    int inside = 0;
    for (int y = 0; y < painted.height(); ++y)
      for (int x = 0; x < painted.width(); ++x)
        if (qAlpha(painted.pixel(x, y)) > 0) ++(icon.contains(x, y) ? inside : outside);
    EXPECT_EQ(outside, 0) << down;
    // Guards the check above: a button that painted nothing would also have no pixels outside its
    // icon.
    EXPECT_GT(inside, 0) << down;
  }
  more->setDown(false);
}

TEST_F(DeviceRowsTest, NvrPreviewButtonShowsWithoutHoverAndSingleLayoutForbidsDrags) {
  const auto nvr = makeNvr("N1", 2);
  // With all channels playing the NVR's button turns from preview to stop, which its tooltip
  // shows. Unlike a camera's, it is visible without hover.
  nvr->liveNvrPlayAll.set(true);
  LiveDeviceRow row(context(), nvr, false, 0);
  ASSERT_TRUE(row.avatar()->previewButton());
  EXPECT_TRUE(row.avatar()->isPreviewShown());
  EXPECT_EQ(row.avatar()->previewButton()->toolTip(), shell::trKey("停止全部"));
  EXPECT_TRUE(row.avatar()->isDraggable());

  // With a single cell there is no place to drag to, so the avatar loses its drag but keeps its
  // preview button.
  state_.currentLayoutMode.set(LayoutMode::single);
  const auto camera = makeEntry({.id = "C1"});
  LiveDeviceRow single(context(), camera, false, 1);
  EXPECT_FALSE(single.avatar()->isDraggable());
  EXPECT_EQ(single.avatar()->previewButton()->toolTip(), shell::trKey("预览"));
  // An open extension window offers a target again, so dragging is allowed even in the single
  // layout. A new row is built to read the changed flag.
  extensionWindow_ = true;
  LiveDeviceRow withWindow(context(), camera, false, 1);
  EXPECT_TRUE(withWindow.avatar()->isDraggable());
}

TEST_F(DeviceRowsTest, RowGesturesSelectCopyAndFollowTheEditionFlag) {
  const auto entry = makeEntry({.id = "C1"});
  LiveDeviceRow row(context(), entry, false, 3);
  row.resize(360, 80);
  row.show();
  QCoreApplication::processEvents();
  QWidget* card = row.card();
  const QPoint middle(card->width() / 2, card->height() / 2);
  QTest::mouseClick(card, Qt::LeftButton, {}, middle);
  EXPECT_TRUE(logic_.called("onDeviceSelected:C1:3:0:-"));
  // Without the quick edition a tap selects through the normal path only.
  EXPECT_FALSE(logic_.called("selectDeviceRowImmediately:3"));

  logic_.calls.clear();
  QTest::mousePress(card, Qt::LeftButton, {}, middle);
  // Moves the test clock to the long-press limit while the button is held, so no real waiting is
  // needed.
  clock_.advance(LiveDeviceRow::kLongPress);
  QTest::mouseRelease(card, Qt::LeftButton, {}, middle);
  // The whole list is compared: the release after a long press must not select the row on top of
  // copying its id.
  EXPECT_EQ(logic_.calls, (std::vector<std::string>{"copyDeviceId:C1"}));

  quickActions_ = true;
  LiveDeviceRow quick(context(), entry, false, 4);
  quick.resize(360, 80);
  quick.show();
  QCoreApplication::processEvents();
  QTest::mousePress(quick.card(), Qt::LeftButton, {}, middle);
  // In the quick edition the row is selected on the press, so this is checked before the release.
  EXPECT_TRUE(logic_.called("selectDeviceRowImmediately:4"));
  QTest::mouseRelease(quick.card(), Qt::LeftButton, {}, middle);
}

TEST_F(DeviceRowsTest, ACardIsBuiltAgainOnlyWhenWhatItShowsChanged) {
  const auto entry = makeEntry({.id = "C1"});
  LiveDeviceRow row(context(), entry, false, 0);
  // The card's address serves as its identity: the same pointer later means that it was kept, a
  // different one that it was rebuilt.
  QWidget* card = row.card();

  // Another device starts playing: nothing here changed, the card stays.
  setPlaying("C2");
  QCoreApplication::processEvents();
  EXPECT_EQ(row.card(), card);
  EXPECT_FALSE(row.isPlaying());

  // Its connection, its name and its playing follow as before.
  entry->ownDevice().onLineStatus.set(DeviceOnLineState::offline);
  entry->ownDevice().connectState.set(DeviceConnectState::logging);
  QCoreApplication::processEvents();
  EXPECT_NE(row.card(), card);
  EXPECT_EQ(row.look().kind, RowStateKind::connecting);

  // The new card shows in the turn of the change: the row keeps its height.
  row.resize(360, 80);
  row.show();
  QCoreApplication::processEvents();
  const int height = row.sizeHint().height();
  card = row.card();
  entry->ownDevice().name.set("Porch");
  // Delivering just the queued calls leaves layout requests waiting. The new card must therefore
  // already be visible and the row's height unchanged, or the list would flicker or jump for one
  // turn.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);  // the rebuild, not what it posts
  EXPECT_NE(row.card(), card);
  EXPECT_TRUE(row.card()->isVisible());
  EXPECT_EQ(row.sizeHint().height(), height);
  EXPECT_EQ(labelText(*row.card(), "deviceName"), QStringLiteral("Porch"));

  card = row.card();
  entry->ownDevice().onLineStatus.set(DeviceOnLineState::online);
  entry->ownDevice().connectState.set(DeviceConnectState::connected);
  setPlaying("C1");
  QCoreApplication::processEvents();
  EXPECT_NE(row.card(), card);
  EXPECT_TRUE(row.isPlaying());
  EXPECT_EQ(labelText(*row.card(), "rowBadgeText"), shell::trKey("观看中"));

  // An explicit rebuild always makes a new card.
  card = row.card();
  // No events are processed here: an explicit rebuild replaces the card before it returns, even
  // when nothing it shows has changed.
  row.rebuild();
  EXPECT_NE(row.card(), card);
}

// Rows built in English and switched to German, where "Online" and "Offline" read the
// same: every tooltip of the cards turns at the switch, the network mark's included.
TEST_F(DeviceRowsTest, ALanguageSwitchTurnsTheCardsTooltips) {
  const auto previous = shell::AppTranslationService::currentLocale();
  // Restores the language even when an assertion leaves the test early. The guard is declared
  // before the rows, so it runs after they are destroyed.
  const auto restore = qScopeGuard([&] {
    shell::AppTranslationService::setCurrentLocale(previous);
    shell::retranslateAllWindows();
  });
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  const auto nvr = makeNvr("N1", 2);
  nvr->ownDevice().nvrNetType.set(model::NvrNetType::wired);
  LiveDeviceRow recorder(context(), nvr, false, 0);
  LiveDeviceRow camera(context(), makeEntry({.id = "C1"}), false, 1);
  // Lists each tooltip as object name, equals sign and text, sorted so that the order of the
  // children does not matter. A widget without a name gives an entry that begins with the equals
  // sign.
  const auto tooltips = [](const QWidget& row) {
    QStringList shown;
    for (const QWidget* widget : row.findChildren<QWidget*>())
      if (!widget->toolTip().isEmpty()) shown << widget->objectName() + QLatin1Char('=') + widget->toolTip();
    shown.sort();
    return shown;
  };
  // Makes sure that the cards really start in English; otherwise the German texts below could have
  // been there from the beginning.
  ASSERT_TRUE(tooltips(recorder).contains(QStringLiteral("=Wired")));
  ASSERT_TRUE(tooltips(camera).contains(QStringLiteral("reorderHandle=Hold to reorder")));

  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"de", "", ""});
  shell::retranslateAllWindows();
  // Several passes, because work delivered in one pass can post more for the next.
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  // The full list for an NVR with two channels, in sorted order, so the entries of a channel row
  // appear twice. Comparing all of it also catches a tooltip left in English or a leftover widget,
  // which a search for single texts would miss.
  const QStringList expected{QStringLiteral("=Kabelgebunden"),
                             QStringLiteral("=Wi-Fi"),  // the channels' network, the same in every language
                             QStringLiteral("=Wi-Fi"),
                             QStringLiteral("channelMenuButton=Menü anzeigen"),
                             QStringLiteral("channelMenuButton=Menü anzeigen"),
                             QStringLiteral("channelPlayButton=Abspielen"),
                             QStringLiteral("channelPlayButton=Abspielen"),
                             QStringLiteral("deviceAvatar=") + shell::trKey("点击预览/长按拖动"),
                             QStringLiteral("foldButton=Kanäle ausblenden"),
                             QStringLiteral("previewButton=") + shell::trKey("预览全部"),
                             QStringLiteral("reorderHandle=Halten zum Sortieren")};
  // Joined into one text each, so a failure prints both lists readably.
  EXPECT_EQ(tooltips(recorder).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
  EXPECT_TRUE(tooltips(camera).contains(QStringLiteral("reorderHandle=Halten zum Sortieren")))
      << tooltips(camera).join(QLatin1Char('\n')).toStdString();
}

TEST_F(DeviceRowsTest, CoverShowsAfterTheTickWithoutANewList) {
  QTemporaryDir dir;
  const auto entry = makeEntry({.id = "C1"});
  entry->coverDirLive = dir.path().toStdString();
  LiveDeviceRow row(context(), entry, false, 0);
  ASSERT_TRUE(row.avatar()->cover());
  // The cover widget exists before its file does; it merely has no picture yet.
  EXPECT_FALSE(row.avatar()->cover()->hasPicture());
  writeCover(dir.filePath(QStringLiteral("live_C1.jpg")), Qt::darkGreen);
  // The entry object stays the same and no new list arrives. The changed tick alone must make the
  // row look for live_C1.jpg in the cover folder again.
  entry->liveCoverRefreshTick.set(1);
  QCoreApplication::processEvents();
  // The avatar is fetched anew from the row, since the refresh may have replaced the card it sits
  // in.
  ASSERT_TRUE(row.avatar()->cover());
  EXPECT_TRUE(row.avatar()->cover()->hasPicture());
}

TEST_F(DeviceRowsTest, ChannelRowsOfAnUnconnectedNvrAndAProtocolTwoChannel) {
  // Channel 2 is off line from the start, which the last check of this test relies on for its
  // offline time.
  auto nvr = makeNvr("N1", 3, {2});
  model::NvrListInfoModel info;
  info.protocol = 2;
  // The map is keyed by the channel number as text, so this gives protocol 2 to channel 1 and
  // leaves channel 0 without such an entry.
  nvr->ownDevice().nvrListInfoMap.put("1", info);
  nvr->nvrList[0]->id = "CHA_0";
  nvr->nvrList[1]->id = "CHB_1";
  nvr->ownDevice().connectState.set(DeviceConnectState::disconnect);
  NvrChannelList list(context(), nvr, 0);
  const auto rows = list.rows();
  ASSERT_EQ(rows.size(), 3u);
  // On line under an NVR that is not connected: off line, no play button, no drag.
  EXPECT_TRUE(rows[0]->look().offline);
  EXPECT_EQ(rows[0]->coverBlock()->playButton(), nullptr);
  EXPECT_EQ(rows[0]->coverBlock()->dragStarter(), nullptr);
  QMenu menu;
  rows[0]->fillMenu(menu);
  // Listening and talking may be listed for the channel, but they must be disabled as long as the
  // NVR itself is not connected.
  for (QAction* action : menu.actions()) {
    const auto value = action->data().toString();
    if (value == "switchAudio" || value == "switchInputAudio") {
      EXPECT_FALSE(action->isEnabled()) << value.toStdString();
    }
  }

  nvr->ownDevice().connectState.set(DeviceConnectState::connected);
  // The explicit refresh updates the rows at once. They are fetched again afterwards, because the
  // earlier pointers may belong to rows that are gone.
  list.refresh();
  const auto again = list.rows();
  ASSERT_EQ(again.size(), 3u);
  // The channel suffix is cut for display and for copying: "CHA_0" becomes "CHA".
  EXPECT_EQ(again[0]->look().idText, "CHA");
  // A long press on the id line copies it and selects nothing.
  list.resize(360, 300);
  list.show();
  QCoreApplication::processEvents();
  auto* idLine = again[0]->findChild<QLabel*>(QStringLiteral("channelId"));
  ASSERT_TRUE(idLine);
  const QPoint onId = idLine->geometry().center();
  logic_.calls.clear();
  QTest::mousePress(again[0], Qt::LeftButton, {}, onId);
  clock_.advance(NvrChannelRow::kIdLongPress);
  QTest::mouseRelease(again[0], Qt::LeftButton, {}, onId);
  EXPECT_EQ(logic_.calls, (std::vector<std::string>{"copyDeviceId:CHA"}));
  // A short click on the same spot is an ordinary selection of the row. The last 0 in the logged
  // call is the channel.
  QTest::mouseClick(again[0], Qt::LeftButton, {}, onId);
  EXPECT_TRUE(logic_.called("onDeviceSelected:N1:0:0:0"));
  // Channel 1 has the id "CHB_1", but with protocol 2 it shows none, so there is nothing to copy
  // and the first menu entry is disabled. Playing it still works.
  EXPECT_EQ(again[1]->look().idText, "");
  QMenu second;
  again[1]->fillMenu(second);
  EXPECT_FALSE(second.actions().front()->isEnabled());  // "复制ID"
  ASSERT_TRUE(again[1]->coverBlock()->playButton());
  EXPECT_EQ(again[1]->coverBlock()->playButton()->toolTip(), shell::trKey("播放"));
  again[1]->coverBlock()->playButton()->click();
  EXPECT_TRUE(logic_.called("playNvrSubChannel:N1:1"));
  EXPECT_EQ(labelText(*again[2], "channelStatus"),
            shell::trKey("离线时间") + QStringLiteral("：2026-12-17 22:10"));
}

TEST_F(DeviceRowsTest, FoldedNvrShowsNoChannelsAndUnfoldingGrowsOver600ms) {
  auto nvr = makeNvr("N1", 2);
  // Folded before the list is built, so it starts with no rows and height 0 instead of animating
  // to that state.
  nvr->ownDevice().isNvrRelayFold.set(true);
  NvrChannelList list(context(), nvr, 0);
  list.resize(360, 0);
  list.show();
  EXPECT_TRUE(list.rows().empty());
  EXPECT_EQ(list.height(), 0);
  nvr->ownDevice().isNvrRelayFold.set(false);
  QCoreApplication::processEvents();
  ASSERT_EQ(list.rows().size(), 2u);
  // The target is known as soon as the rows exist, while the real height is still growing towards
  // it.
  const int target = list.animator()->targetHeight();
  EXPECT_GT(target, 0);
  // Halfway through the 600 ms the height must lie strictly between 0 and the target. The next
  // step brings the total to 620 ms, just past the end.
  clock_.advance(std::chrono::milliseconds(300));
  EXPECT_GT(list.height(), 0);
  EXPECT_LT(list.height(), target);
  clock_.advance(std::chrono::milliseconds(320));
  EXPECT_EQ(list.height(), target);
  // The final height is also written back to the entry, where other code can read it without the
  // widget.
  EXPECT_EQ(nvr->nvrListHeight.value(), target);
}

TEST_F(DeviceRowsTest, HeldAvatarStartsADragWhoseMimeDataDecodesToThePayload) {
  const auto entry = makeEntry({.id = "C1", .name = "Garden"});
  LiveDeviceRow row(context(), entry, false, 0);
  row.resize(360, 80);
  row.show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(row.avatar()->dragStarter());

  std::optional<LivePreviewDragPayload> carried;
  // While the drag runs: read what it carries, then cancel it.
  QTimer cancel;
  cancel.setSingleShot(true);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    if (auto* drag = row.avatar()->findChild<QDrag*>()) carried = LivePreviewDragPayload::fromMimeData(drag->mimeData());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&row, &escape);
    QKeyEvent escapeUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&row, &escapeUp);
  });
  cancel.start(200);
  // Through the window, as a real press comes: it lands on the deepest widget under the
  // pointer, the preview button over the picture.
  const QPoint centre = row.avatar()->mapTo(&row, QPoint(20, 20));
  // Confirms the premise of the test: the press lands on the button, so the button must hand a
  // hold on to the drag instead of keeping it for a click.
  ASSERT_EQ(row.childAt(centre), row.avatar()->previewButton());
  QTest::mousePress(row.windowHandle(), Qt::LeftButton, {}, centre);
  clock_.advance(kLiveDragPress);
  // Where the platform ends the drag at once, the drag object is still there to read.
  if (!carried) {
    if (auto* drag = row.avatar()->findChild<QDrag*>()) carried = LivePreviewDragPayload::fromMimeData(drag->mimeData());
  }
  EXPECT_TRUE(logic_.called("beginLivePreviewDrag:C1"));
  // The end must be reported for a cancelled drag as well, or the page would stay in its dragging
  // state.
  EXPECT_TRUE(logic_.called("endLivePreviewDrag"));
  ASSERT_TRUE(carried);
  EXPECT_EQ(*carried, logic_.buildDeviceDragPayload(*entry));
  QTest::mouseRelease(row.windowHandle(), Qt::LeftButton, {}, centre);
  // The release that follows a drag must not count as a tap on the preview button.
  EXPECT_FALSE(logic_.called("togglePreviewByLeadingImage:C1:0:0"));
}

TEST_F(DeviceRowsTest, TapThroughTheWindowOnTheAvatarTogglesThePreviewOnce) {
  const auto entry = makeEntry({.id = "C1"});
  LiveDeviceRow row(context(), entry, false, 0);
  row.resize(360, 80);
  row.show();
  QCoreApplication::processEvents();
  const QPoint centre = row.avatar()->mapTo(&row, QPoint(20, 20));
  QTest::mousePress(row.windowHandle(), Qt::LeftButton, {}, centre);
  // One millisecond short of the drag limit is the longest hold that must still count as a tap.
  clock_.advance(kLiveDragPress - std::chrono::milliseconds(1));
  QTest::mouseRelease(row.windowHandle(), Qt::LeftButton, {}, centre);
  // Counted instead of just looked up: button and avatar lie over each other, and if both handled
  // the tap the preview would be toggled twice.
  EXPECT_EQ(std::count(logic_.calls.begin(), logic_.calls.end(), "togglePreviewByLeadingImage:C1:0:0"), 1);
  EXPECT_FALSE(logic_.called("beginLivePreviewDrag:C1"));
}

// The channel's play button lies over the middle of its cover, so a real press there
// lands on the button: a hold drags the channel out like one on the cover's edges, a tap
// plays or stops the channel, a tap beside the button previews it.
TEST_F(DeviceRowsTest, ThroughTheWindowAHoldOnAChannelsPlayButtonDragsAndATapPlaysOrStops) {
  auto nvr = makeNvr("N1", 2);
  NvrChannelList list(context(), nvr, 0);
  list.resize(360, 300);
  list.show();
  // Lets the size animation finish, so that the rows lie at their final places before positions
  // are taken from them.
  clock_.advance(NvrChannelList::kSizeAnimation);
  QCoreApplication::processEvents();
  // The cover of channel 1 as it is now (the list builds its rows again after a drag
  // and when the live mask changes).
  auto block = [&] {
    QCoreApplication::processEvents();
    return list.rows().at(1)->coverBlock();
  };
  // Translates a point of the cover into window coordinates at the time of the call, so it stays
  // right after the rows were rebuilt.
  auto inWindow = [&](QPoint inBlock) { return block()->mapTo(list.window(), inBlock); };
  const QPoint onButton = block()->playButton()->geometry().center();
  // Four pixels from the left edge, at half height: on the cover but clear of the centred button.
  const QPoint besideButton(4, block()->height() / 2);
  ASSERT_EQ(list.window()->childAt(inWindow(onButton)), block()->playButton());

  std::optional<LivePreviewDragPayload> carried;
  QTimer cancel;
  cancel.setSingleShot(true);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    // Searched from the list downwards, so the test does not depend on which widget inside the
    // channel row is the source of the drag.
    if (auto* drag = list.findChild<QDrag*>()) carried = LivePreviewDragPayload::fromMimeData(drag->mimeData());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&list, &escape);
    QKeyEvent escapeUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&list, &escapeUp);
  });
  cancel.start(200);
  QTest::mousePress(list.windowHandle(), Qt::LeftButton, {}, inWindow(onButton));
  clock_.advance(kLiveDragPress);
  if (!carried) {
    if (auto* drag = list.findChild<QDrag*>()) carried = LivePreviewDragPayload::fromMimeData(drag->mimeData());
  }
  QTest::mouseRelease(list.windowHandle(), Qt::LeftButton, {}, inWindow(onButton));
  EXPECT_TRUE(logic_.called("beginLivePreviewDrag:N1"));
  ASSERT_TRUE(carried);
  // The payload must name the channel that was held, not just the NVR.
  EXPECT_EQ(carried->channel, 1);
  EXPECT_FALSE(logic_.called("playNvrSubChannel:N1:1")) << "a drag is no tap";

  struct Row {
    const char* name;
    bool live;
    QPoint at;
    std::string call;
  };
  const Row rows[] = {
      {"tap on the button", false, onButton, "playNvrSubChannel:N1:1"},
      {"tap on the button of a live channel", true, onButton, "stopNvrSubChannel:N1:1"},
      {"tap beside the button", false, besideButton, "previewByLeadingIcon:N1:0:1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The mask decides whether the button plays or stops. Both branches set it, so a case does not
    // inherit the live channel of the one before.
    if (row.live) {
      nvr->livePlayMaskNvr.setBit(1);
    } else {
      nvr->livePlayMaskNvr.setValue(0);
    }
    // Taken after the mask change, because block() first processes events and so returns the cover
    // of the rebuilt row.
    const QPoint at = inWindow(row.at);
    logic_.calls.clear();
    QTest::mousePress(list.windowHandle(), Qt::LeftButton, {}, at);
    clock_.advance(kLiveDragPress - std::chrono::milliseconds(1));
    QTest::mouseRelease(list.windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    // The whole list is compared, so a tap on the button must not also preview the channel through
    // the cover beneath it.
    EXPECT_EQ(logic_.calls, std::vector<std::string>{row.call});
  }
}

TEST_F(DeviceRowsTest, DragPictureAndDataOfABuiltDrag) {
  QWidget source;
  LivePreviewDragPayload payload{"N1", "03-Door", 2, true, true};
  QPixmap picture(82, 54);
  picture.fill(Qt::red);
  // The drag is built but not started, so it can be examined without an event loop. Declared after
  // the source widget, it is destroyed before it.
  std::unique_ptr<QDrag> drag(buildLiveDrag(&source, payload, picture, QPoint(5, 6)));
  // Writing the payload into the mime data and reading it back must give an equal value, the two
  // flags and the channel included.
  EXPECT_EQ(LivePreviewDragPayload::fromMimeData(drag->mimeData()), payload);
  EXPECT_EQ(drag->hotSpot(), QPoint(5, 6));
  EXPECT_EQ(drag->pixmap().size(), QSize(82, 54));
}

TEST_F(DeviceRowsTest, ScreenshotsOfRowsAndAnUnfoldedNvr) {
  QTemporaryDir dir;
  setPlaying("C4");
  auto online = makeEntry({.id = "DVA-10021", .name = "Front door"});
  auto connecting = makeEntry({.id = "DVB-10022", .name = "Garage", .connect = DeviceConnectState::connecting,
                               .online = DeviceOnLineState::offline});
  auto offline = makeEntry({.id = "DVC-10023", .name = "Back garden camera with a long name",
                            .connect = DeviceConnectState::disconnect, .online = DeviceOnLineState::offline});
  auto playing = makeEntry({.id = "C4", .name = "Living room"});
  auto hovered = makeEntry({.id = "DVE-10025", .name = "Porch", .connect = DeviceConnectState::disconnect});
  playing->coverDirLive = dir.path().toStdString();
  writeCover(dir.filePath(QStringLiteral("live_C4.jpg")), QColor(0x3F, 0x88, 0xC5));
  QWidget panel;
  auto* column = new QVBoxLayout(&panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  int index = 0;
  LiveDeviceRow* hoveredRow = nullptr;
  for (const auto& entry : {online, connecting, offline, playing, hovered}) {
    // The layout hands each row to the panel, which then owns and deletes it, so the plain
    // pointers here need no cleanup.
    auto* row = new LiveDeviceRow(context(), entry, entry == online, index++);
    if (entry == hovered) hoveredRow = row;
    column->addWidget(row);
  }
  column->addStretch(1);
  panel.resize(380, 420);
  panel.show();
  settle();
  // The pointer of the test display is elsewhere: the hover is set by hand.
  hoveredRow->setHovered(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(hoveredRow->avatar()->previewButton());
  EXPECT_TRUE(hoveredRow->avatar()->isPreviewShown());
  EXPECT_FALSE(testsupport::grabWidgetPng(&panel, QStringLiteral("live_right_rows")).isEmpty());

  auto nvr = makeNvr("NVR-2001", 4, {3});
  nvr->coverDirLive = dir.path().toStdString();
  writeCover(dir.filePath(QStringLiteral("live_NVR-2001_0.jpg")), QColor(0x8D, 0x6E, 0x63));
  writeCover(dir.filePath(QStringLiteral("live_NVR-2001_1.jpg")), QColor(0x43, 0xA0, 0x47));
  // Channel 1 is both live and selected, while channel 3 is off line and only channels 0 and 1
  // have cover files, so one picture shows the different looks of a channel row.
  nvr->livePlayMaskNvr.setBit(1);
  nvr->deviceLiveSelectedNvrChannel.set(1);
  QWidget nvrPanel;
  auto* nvrColumn = new QVBoxLayout(&nvrPanel);
  nvrColumn->setContentsMargins(0, 0, 0, 0);
  auto* nvrRow = new LiveDeviceRow(context(), nvr, true, 0);
  nvrColumn->addWidget(nvrRow);
  nvrColumn->addStretch(1);
  shoot(nvrPanel, QSize(380, 420), "live_right_nvr_unfolded");

  auto rows = nvrRow->channelList()->rows();
  ASSERT_EQ(rows.size(), 4u);
  QMenu* menu = rows[1]->menuButton()->menu();
  ASSERT_TRUE(menu);
  emit menu->aboutToShow();
  menu->popup(QPoint(0, 0));
  settle(1);
  EXPECT_FALSE(testsupport::grabWidgetPng(menu, QStringLiteral("live_right_channel_menu")).isEmpty());
  menu->hide();
  // Opening the channel's menu selects that channel: the last 1 is its number, where a camera row
  // would log a dash.
  EXPECT_TRUE(logic_.called("onDeviceSelected:NVR-2001:0:1:1"));
}

TEST_F(DeviceRowsTest, ScreenshotsOfTheDeviceMenuAndItsCoverSubMenu) {
  quickActions_ = true;
  const auto entry = makeEntry({.id = "C1", .name = "Front door", .motor = true});
  QMenu menu;
  // Two cover channels are needed here, since a single one would give a plain entry without a
  // sub-menu to photograph.
  fillDeviceMenu(menu, context(), entry, {true, true, true, {0, 3}});
  menu.popup(QPoint(0, 0));
  settle(1);
  EXPECT_FALSE(testsupport::grabWidgetPng(&menu, QStringLiteral("live_right_device_menu")).isEmpty());
  QMenu* covers = nullptr;
  // Finds the cover sub-menu as the entry that carries a menu; the pointer stays null, and the
  // assertion below fails, if there is none.
  for (QAction* action : menu.actions())
    if (action->menu()) covers = action->menu();
  ASSERT_TRUE(covers);
  covers->popup(QPoint(180, 0));
  settle(1);
  EXPECT_FALSE(testsupport::grabWidgetPng(covers, QStringLiteral("live_right_cover_submenu")).isEmpty());
  // The sub-menu is closed before the menu that opened it, so no popup is left on the screen when
  // both are destroyed.
  covers->hide();
  menu.hide();
}

}  // namespace
}  // namespace pages::right_test
