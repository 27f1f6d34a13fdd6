// The receiver page's connected workspace: the overlay's cells against the sender's
// layouts, the cells' bars and buttons, the surface's texts, full screen, the listening
// volume and the diagnostics; with screenshots in light and dark.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "connected_world.h"
#include "layout_geometry/layout_geometry.h"
#include "pages/page_share_guest/connected/page_share_guest_audio_cell.h"
#include "pages/page_share_guest/connected/page_share_guest_audio_overlay.h"
#include "pages/page_share_guest/connected/page_share_guest_connected_workspace.h"
#include "pages/page_share_guest/connected/page_share_guest_diagnostics_format.h"
#include "pages/page_share_guest/connected/page_share_guest_diagnostics_panel.h"
#include "pages/page_share_guest/connected/page_share_guest_video_surface.h"
#include "pages/page_share_guest/connected/page_share_guest_volume_row.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widget_grab.h"

namespace pages {
namespace {

using namespace std::chrono_literals;
using connected_test::ConnectedWorld;
using connected_test::targetsFor;
using services::PageShareGuestMediaState;

// Delivers posted events without waiting and leaves the fake clock alone, so fades move only when
// a test advances the clock.
void settle() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Gives null when no descendant has both this name and this type, for example when a QLabel is
// asked for under a button's name.
template <typename T>
T* named(QWidget* root, const char* name) {
  return root->findChild<T*>(QString::fromLatin1(name));
}

// A missing label yields a text no test expects, so the comparison fails with a readable message
// instead of a crash.
QString textOf(QWidget* root, const char* name) {
  auto* label = named<QLabel>(root, name);
  return label ? label->text() : QStringLiteral("<missing>");
}

class ConnectedTest : public ::testing::Test {
 protected:
  // Builds the workspace over whatever the world's state holds at that moment. Tests may set the
  // state before this call or change it afterwards, and the two exercise different paths.
  void open(QSize size = {1200, 900}) {
    workspace = std::make_unique<PageShareGuestConnectedWorkspace>(*world.service, *world.media, world.page);
    workspace->resize(size);
    workspace->show();
    settle();
  }
  // The workspace over a joined share whose media is connected.
  void openConnected(int64_t layoutType, int cells) {
    // The workspace comes first, so it learns of the media state and the share through change
    // notifications rather than while it is built.
    open();
    world.setMedia(PageShareGuestMediaState::connected);
    world.join(layoutType, targetsFor(cells));
    settle();
  }
  PageShareGuestAudioOverlay* overlay() { return workspace->surface()->overlay(); }
  // Looks up by cell number, not by position: with devices in cells 0 and 2 only, cell(1) is null
  // and cell(2) is the second entry.
  PageShareGuestAudioCell* cell(int index) {
    const auto& cells = overlay()->cells();
    const auto it = cells.find(index);
    return it == cells.end() ? nullptr : it->second;
  }

  // Declared before the workspace, which holds references to the world's service, media and page
  // and must therefore be destroyed first.
  ConnectedWorld world;
  std::unique_ptr<PageShareGuestConnectedWorkspace> workspace;
};

// ---- the overlay against the sender's layouts --------------------------------------------

// Each cell as the fraction of the 16:9 box the sender's layout gives it, written from the
// bands and weights of each layout rather than read from the layout table.
struct Fraction {
  double x, y, w, h;
};

// Numbers the cells row by row: in grid(2), cell 3 is row 1, column 1, which gives {0.5, 0.5, 0.5,
// 0.5}.
std::vector<Fraction> grid(int n) {
  std::vector<Fraction> cells;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) cells.push_back({double(c) / n, double(r) / n, 1.0 / n, 1.0 / n});
  }
  return cells;
}

// Accepts 0 to 11 only, as the default branch indexes a table of twelve entries. The position in
// the returned vector is the cell number.
std::vector<Fraction> divisionOf(int layoutType) {
  // The weights of a band add up to 3 or 4, so a cell of weight 2 beside one of weight 1 takes two
  // thirds, and one of weight 3 beside one of weight 1 takes three quarters.
  const double third = 1.0 / 3, quarter = 0.25;
  switch (layoutType) {
    case 2:  // layout6: upper band of weight 2 (cell 0 of weight 2 beside 1 over 2), row 3 4 5 below
      return {{0, 0, 2 * third, 2 * third}, {2 * third, 0, third, third}, {2 * third, third, third, third},
              {0, 2 * third, third, third},  {third, 2 * third, third, third}, {2 * third, 2 * third, third, third}};
    case 3: {  // layout8: upper band of weight 3 (cell 0 of weight 3 beside 1, 2, 3), row 4..7 below
      std::vector<Fraction> cells{{0, 0, 3 * quarter, 3 * quarter}};
      // Cells 1 to 3 go down the right edge at y 0, 0.25 and 0.5, and end where the lower row
      // begins.
      for (int i = 0; i < 3; ++i) cells.push_back({3 * quarter, i * quarter, quarter, quarter});
      for (int i = 0; i < 4; ++i) cells.push_back({i * quarter, 3 * quarter, quarter, quarter});
      return cells;
    }
    case 5: {  // layout10: upper band of weight 2 (row 0 1), lower band of weight 2 (rows 2..5 and 6..9)
      std::vector<Fraction> cells{{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}};
      for (int r = 0; r < 2; ++r) {
        // The cell number is 2 + 4 * r + c: r 1 and c 0 give cell 6 at x 0, y 0.75.
        for (int c = 0; c < 4; ++c) cells.push_back({c * quarter, 0.5 + r * quarter, quarter, quarter});
      }
      return cells;
    }
    case 6: {  // layout13: top row 0..3; 4 over 7 | centre 5 (weight 2) | 6 over 8; bottom row 9..12
      std::vector<Fraction> cells;
      for (int c = 0; c < 4; ++c) cells.push_back({c * quarter, 0, quarter, quarter});
      // These five are pushed in the order of their numbers, not by column, because the index is
      // what the test compares.
      cells.push_back({0, quarter, quarter, quarter});               // 4: left, upper
      cells.push_back({quarter, quarter, 0.5, 0.5});                 // 5: the centre
      cells.push_back({3 * quarter, quarter, quarter, quarter});     // 6: right, upper
      cells.push_back({0, 2 * quarter, quarter, quarter});           // 7: left, lower
      cells.push_back({3 * quarter, 2 * quarter, quarter, quarter}); // 8: right, lower
      for (int c = 0; c < 4; ++c) cells.push_back({c * quarter, 3 * quarter, quarter, quarter});
      return cells;
    }
    default: {
      // Sides of the square grids by layout type: type 4 gives 3, so nine cells, and type 11 gives
      // 8, so 64. The zeros belong to the types handled above and are not reached.
      static const int sides[] = {1, 2, 0, 0, 3, 0, 0, 4, 5, 6, 7, 8};
      return grid(sides[layoutType]);
    }
  }
}

// One workspace goes through all twelve layouts, so each join also has to clear away the cells of
// the layout before it.
TEST_F(ConnectedTest, TheOverlayRepeatsTheSendersCellsInEveryLayout) {
  open();
  world.setMedia(PageShareGuestMediaState::connected);
  settle();
  for (int layoutType = 0; layoutType < 12; ++layoutType) {
    SCOPED_TRACE(layoutType);
    const std::vector<Fraction> expected = divisionOf(layoutType);
    world.join(layoutType, targetsFor(int(expected.size())));
    settle();
    // Sized by hand to an exact 16:9 box, which keeps the surface's own placement out of the
    // comparison; that is checked at the end.
    overlay()->resize(1600, 900);
    settle();
    ASSERT_EQ(overlay()->cells().size(), expected.size());
    const QSize box = overlay()->size();
    EXPECT_NEAR(double(box.width()) / box.height(), 16.0 / 9.0, 0.01);
    for (size_t i = 0; i < expected.size(); ++i) {
      const Fraction& f = expected[i];
      // Edges rounded to whole pixels: neighbouring cells meet without a gap.
      const auto edge = [](double at, int length) { return int(std::lround(at * length)); };
      // Edges are rounded, not widths. Three columns in 1600 pixels have edges 0, 533, 1067 and
      // 1600, so the widths are 533, 534 and 533; three rounded widths of 533 would leave one
      // pixel over.
      const QPoint topLeft(edge(f.x, box.width()), edge(f.y, box.height()));
      const QPoint end(edge(f.x + f.w, box.width()), edge(f.y + f.h, box.height()));
      // Built from a size, because QRect's constructor from two points counts the second point as
      // inside and would come out one pixel larger each way.
      const QRect want(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
      EXPECT_EQ(cell(int(i))->geometry(), want) << "cell " << i;
    }
  }
  // The overlay over the surface sits in its centred 16:9 box.
  workspace->surface()->resize(1000, 700);
  settle();
  // A width of 1000 gives a height of 562.5, centred from 68.75 to 631.25. The rounded edges are
  // 69 and 631, hence the height of 562.
  EXPECT_EQ(overlay()->geometry(), QRect(0, 69, 1000, 562));
}

TEST_F(ConnectedTest, TargetsOutsideTheLayoutGetNoCellAndEmptyCellsLetThePointerThrough) {
  open();
  world.setMedia(PageShareGuestMediaState::connected);
  struct Case {
    const char* label;
    int64_t layoutType;
    std::vector<page_share::PageShareDeviceTarget> targets;
    std::vector<int> cells;
  };
  // The id also ends the title, so targets that share a cell can be told apart.
  auto target = [](int64_t cellIndex, const char* id) {
    return page_share::PageShareDeviceTarget{cellIndex, id, std::string("Camera ") + id, 0, false, -1};
  };
  // The valid layouts are 0 to 11 and grid3x3 has cells 0 to 8, so the first two cases and the
  // fourth lie just outside a limit. The last case has to stay last, since the check after the
  // loop looks at its cells.
  const std::vector<Case> cases{
      {"layout 12", 12, targetsFor(4), {}},
      {"layout -1", -1, targetsFor(4), {}},
      {"no targets", 1, {}, {}},
      {"cell 9 of grid3x3", 4, {target(8, "A"), target(9, "B")}, {8}},
      {"two targets of one cell", 1, {target(2, "A"), target(2, "B"), target(0, "C")}, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    world.join(c.layoutType, c.targets);
    settle();
    std::vector<int> shown;
    // The overlay's map is walked in order of cell number, so the last case reads 0, 2 although
    // cell 2 was given first.
    for (const auto& [index, widget] : overlay()->cells()) shown.push_back(index);
    EXPECT_EQ(shown, c.cells);
  }
  EXPECT_EQ(cell(2)->target().deviceId, "B") << "the later target of a cell replaces the earlier";

  // grid2x2 with a device only in cell 0: the pointer over cell 3 reaches the surface.
  world.join(1, {target(0, "A")});
  settle();
  PageShareGuestVideoSurface* surface = workspace->surface();
  const QRect box = overlay()->geometry();
  // A quarter and three quarters along each side are the centres of cells 0 and 3 in a 2x2 grid,
  // well away from any edge.
  const QPoint inCell0 = box.topLeft() + QPoint(box.width() / 4, box.height() / 4);
  const QPoint inCell3 = box.topLeft() + QPoint(box.width() * 3 / 4, box.height() * 3 / 4);
  QWidget* at0 = surface->childAt(inCell0);
  // childAt() returns the innermost widget, which may be the cell itself or something inside it.
  EXPECT_TRUE(at0 == cell(0) || (at0 && cell(0)->isAncestorOf(at0)));
  // Null means that no child claims the point, neither a cell nor the overlay that spans the whole
  // box.
  EXPECT_EQ(surface->childAt(inCell3), nullptr);
}

// ---- cells, bars and buttons ---------------------------------------------------------------

TEST_F(ConnectedTest, PermissionsDecideTheHintTheBarAndItsButtons) {
  struct Case {
    bool listen, talk;
  };
  open();
  world.setMedia(PageShareGuestMediaState::connected);
  // All four combinations follow each other in one workspace, so bars and buttons must vanish
  // again as well as appear: the second case has only a listen button, the third only a talk
  // button.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(::testing::Message() << "listen " << c.listen << " talk " << c.talk);
    world.join(1, targetsFor(4), c.listen, c.talk);
    settle();
    EXPECT_EQ(named<QLabel>(workspace.get(), "connectedAudioHint")->isVisible(), c.listen || c.talk);
    ASSERT_NE(cell(0), nullptr);
    // Without any permission the bar is not merely hidden, it does not exist; the same holds for
    // each button without its own permission.
    EXPECT_EQ(cell(0)->bar() != nullptr, c.listen || c.talk);
    EXPECT_EQ(cell(0)->listenButton() != nullptr, c.listen);
    EXPECT_EQ(cell(0)->talkButton() != nullptr, c.talk);
  }
  EXPECT_EQ(textOf(workspace.get(), "connectedTitle"), QStringLiteral("已连接 · Lobby · Front desk"));
  // Without a sender name the title drops the separator along with the name.
  world.join(1, targetsFor(4), true, true, std::nullopt);
  settle();
  EXPECT_EQ(textOf(workspace.get(), "connectedTitle"), QStringLiteral("已连接 · Lobby"));
}

TEST_F(ConnectedTest, APendingListenKeepsItsBarWithADisabledRingAndAnActiveOneTurnsGreen) {
  openConnected(4, 9);
  PageShareGuestAudioCell* two = cell(2);
  EXPECT_FALSE(two->barWanted());
  // Written straight into the state, so no request is made and nothing can clear it before the
  // checks.
  world.state().pendingListeningTargetId.set(two->target().targetId());
  world.clock.advance(80ms);
  EXPECT_TRUE(two->barWanted());
  // 80 of 160 ms is half the fade; the tolerance accepts values from 0.39 to 0.61.
  EXPECT_NEAR(two->barOpacity(), 0.5, 0.11) << "half way through the 160 ms fade";
  world.clock.advance(80ms);
  EXPECT_DOUBLE_EQ(two->barOpacity(), 1.0);
  EXPECT_TRUE(two->listenButton()->isPending());
  EXPECT_FALSE(two->listenButton()->isEnabled());
  EXPECT_EQ(two->listenButton()->toolTip(), QStringLiteral("等待发送端允许监听"));
  // A pending listen request blocks only its own button, so talking can still be asked for in the
  // same cell.
  EXPECT_TRUE(two->talkButton()->isEnabled());
  EXPECT_EQ(two->talkButton()->toolTip(), QStringLiteral("申请对讲"));
  EXPECT_FALSE(cell(3)->barWanted()) << "other cells stay hidden";

  world.state().pendingListeningTargetId.set(std::nullopt);
  world.state().activeListeningTargetId.set(two->target().targetId());
  // Longer than the 160 ms fade, so any animation the change has started is over.
  world.clock.advance(200ms);
  EXPECT_TRUE(two->barWanted());
  EXPECT_TRUE(two->listenButton()->isActive());
  EXPECT_TRUE(two->listenButton()->isEnabled());
  EXPECT_EQ(two->listenButton()->toolTip(), QStringLiteral("关闭监听"));
  const QImage icon = two->listenButton()->icon().pixmap(kAudioButtonIconSide * 2).toImage();
  bool green = false;
  for (int y = 0; y < icon.height() && !green; ++y) {
    for (int x = 0; x < icon.width() && !green; ++x) {
      const QColor c = icon.pixelColor(x, y);
      // Skips the faint pixels at the icon's edges. Grey and white fail because their channels are
      // equal, while (150, 220, 150) passes: 220 is above 170 and above 190. One such pixel is
      // enough.
      green = c.alpha() > 200 && c.green() > c.red() + 20 && c.green() > c.blue() + 40;
    }
  }
  EXPECT_TRUE(green) << "the active icon is light green";

  // Talk and listening are tracked apart: cell 5 shows its bar for talk while cell 2 is still the
  // one listened to.
  world.state().activeTalkTargetId.set(cell(5)->target().targetId());
  settle();
  EXPECT_EQ(cell(5)->talkButton()->toolTip(), QStringLiteral("关闭对讲"));
  EXPECT_TRUE(cell(5)->barWanted());
}

TEST_F(ConnectedTest, HoverShowsOneCellsBarAndAHiddenBarTakesNoPointer) {
  openConnected(1, 4);
  PageShareGuestAudioCell* one = cell(1);
  // A bar at zero opacity is still a widget over the video, and this attribute is what lets the
  // pointer pass through it.
  EXPECT_TRUE(one->bar()->testAttribute(Qt::WA_TransparentForMouseEvents));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // The event is sent to the cell directly, so the result does not depend on where the real cursor
  // is.
  QCoreApplication::sendEvent(one, &enter);
  EXPECT_EQ(overlay()->hoveredAudioCell(), 1);
  world.clock.advance(160ms);
  EXPECT_DOUBLE_EQ(one->barOpacity(), 1.0);
  EXPECT_FALSE(one->bar()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(one->bar()->toolTip(), QStringLiteral("Camera 1"));

  // Entering the next cell before the first one's leave leaves the hover with the second.
  QCoreApplication::sendEvent(cell(2), &enter);
  // This leave comes late, when the hover already belongs to cell 2. Only the hovered cell may
  // clear it; otherwise the bar just entered would disappear.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(one, &leave);
  EXPECT_EQ(overlay()->hoveredAudioCell(), 2);
  // One step is enough for both bars, as the first fades out while the second fades in.
  world.clock.advance(160ms);
  EXPECT_DOUBLE_EQ(one->barOpacity(), 0.0);
  EXPECT_TRUE(one->bar()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_DOUBLE_EQ(cell(2)->barOpacity(), 1.0);
  QCoreApplication::sendEvent(cell(2), &leave);
  EXPECT_EQ(overlay()->hoveredAudioCell(), -1);
}

TEST_F(ConnectedTest, TheButtonsAskForTheirCellsDevice) {
  openConnected(4, 9);
  std::vector<std::optional<std::string>> listening, talk;
  // Records each change, because the pending id is set and cleared again before the checks;
  // reading the state afterwards would show only the empty value.
  auto a = world.state().pendingListeningTargetId.listen([&](const auto& id) { listening.push_back(id); });
  auto b = world.state().pendingTalkTargetId.listen([&](const auto& id) { talk.push_back(id); });
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(cell(7), &enter);
  // The bar ignores the pointer while hidden, so it is faded in fully before the clicks.
  world.clock.advance(160ms);
  QTest::mouseClick(cell(7)->listenButton(), Qt::LeftButton);
  QTest::mouseClick(cell(7)->talkButton(), Qt::LeftButton);
  settle();
  // Without a sender the request cannot go out: asked for, then let go at once.
  const std::string id = cell(7)->target().targetId();
  // Exactly two entries: a request for cell 7's own target, then its release. A repeated or
  // misdirected request would show up here.
  EXPECT_EQ(listening, (std::vector<std::optional<std::string>>{id, std::nullopt}));
  EXPECT_EQ(talk, (std::vector<std::optional<std::string>>{id, std::nullopt}));
}

// ---- the surface and full screen -------------------------------------------------------------

TEST_F(ConnectedTest, TheSurfaceSaysHowTheVideoConnects) {
  open();
  world.join(1, targetsFor(4));
  // Stalled and the last error are varied apart from the media state, because the surface combines
  // all three.
  struct Case {
    const char* label;
    PageShareGuestMediaState media;
    std::optional<std::string> lastError;
    bool stalled;
    QString text;  // empty: no status
    bool failedIcon;
    bool badge;
  };
  const std::vector<Case> cases{
      {"negotiating", PageShareGuestMediaState::negotiating, std::nullopt, false, "正在建立视频连接", false, false},
      {"idle", PageShareGuestMediaState::idle, std::nullopt, false, "正在建立视频连接", false, false},
      {"failed", PageShareGuestMediaState::failed, std::nullopt, false, "视频连接失败", true, false},
      {"failed, reconnecting", PageShareGuestMediaState::failed, "media_reconnecting", false, "正在自动重连", true, false},
      {"negotiating, reconnecting", PageShareGuestMediaState::negotiating, "media_reconnecting", false, "正在自动重连",
       false, false},
      {"stalled but not connected", PageShareGuestMediaState::failed, std::nullopt, true, "视频连接失败", true, false},
      {"connected", PageShareGuestMediaState::connected, std::nullopt, false, "", false, false},
      {"connected and stalled", PageShareGuestMediaState::connected, std::nullopt, true, "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The error and the diagnostics are set before the media state, so nothing from the previous
    // case is left when the state changes.
    world.state().lastErrorCode.set(c.lastError);
    services::PageShareGuestMediaDiagnostics d;
    d.mediaStalled = c.stalled;
    world.media->diagnostics.set(d);
    world.setMedia(c.media);
    settle();
    QWidget* surface = workspace->surface();
    const bool connected = c.media == PageShareGuestMediaState::connected;
    EXPECT_EQ(named<QWidget>(surface, "videoStatus")->isVisible(), !connected);
    // The text is compared only while the status is visible; once connected, what a hidden label
    // holds does not matter.
    if (!connected) { EXPECT_EQ(textOf(surface, "videoStatusText"), c.text); }
    // The icon follows the failed state alone: it stays while the text speaks of reconnecting, and
    // the same text during negotiation comes without it.
    EXPECT_EQ(named<QWidget>(surface, "videoFailedIcon")->isVisible(), c.failedIcon);
    // A stall counts only on a live connection; with failed media the status text takes its place.
    EXPECT_EQ(named<QWidget>(surface, "mediaStalledBadge")->isVisible(), c.badge);
    EXPECT_EQ(overlay()->isVisible(), connected);
    EXPECT_EQ(named<QWidget>(surface, "videoFullScreenButton")->isVisible(), connected);
  }
}

TEST_F(ConnectedTest, FullScreenIsEnteredOnlyWhileConnectedAndEndsWithTheShare) {
  open();
  world.join(1, targetsFor(4));
  // Collects the signal over the whole test, so that refused requests can be shown to emit
  // nothing.
  std::vector<bool> changes;
  QObject::connect(workspace.get(), &PageShareGuestConnectedWorkspace::videoFullScreenChanged,
                   [&](bool on) { changes.push_back(on); });
  world.setMedia(PageShareGuestMediaState::negotiating);
  workspace->setVideoFullScreen(true);
  EXPECT_FALSE(workspace->isVideoFullScreen());

  world.setMedia(PageShareGuestMediaState::connected);
  // The media is connected by now, which leaves the hidden page as the only reason for the
  // refusal.
  world.page.shown = false;
  workspace->setVideoFullScreen(true);
  EXPECT_FALSE(workspace->isVideoFullScreen()) << "not while the page is not shown";
  world.page.shown = true;

  auto* button = named<QAbstractButton>(workspace->surface(), "videoFullScreenButton");
  EXPECT_EQ(button->toolTip(), QStringLiteral("全屏"));
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  EXPECT_TRUE(workspace->isVideoFullScreen());
  EXPECT_EQ(button->toolTip(), QStringLiteral("退出全屏"));
  EXPECT_FALSE(named<QWidget>(workspace.get(), "connectedHeader")->isVisible());
  EXPECT_FALSE(workspace->diagnostics()->isVisible());
  // With the header and the diagnostics hidden, the surface fills the workspace exactly.
  EXPECT_EQ(workspace->surface()->geometry().size(), workspace->size()) << "the video alone";

  // A media failure keeps full screen, with its texts and the way out.
  world.setMedia(PageShareGuestMediaState::failed);
  settle();
  // Being connected is a condition for entering full screen, not for staying in it.
  EXPECT_TRUE(workspace->isVideoFullScreen());
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(textOf(workspace->surface(), "videoStatusText"), QStringLiteral("视频连接失败"));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(workspace->isVideoFullScreen());

  world.setMedia(PageShareGuestMediaState::connected);
  workspace->setVideoFullScreen(true);
  // Nothing is settled before the next check, so full screen must end during this call and not on
  // a later event.
  world.state().activeConnection.set(std::nullopt);
  EXPECT_FALSE(workspace->isVideoFullScreen()) << "the share's end leaves full screen";
  // Two entries and two exits. The two refusals and the media failure add nothing.
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

// ---- listening volume ------------------------------------------------------------------------

TEST_F(ConnectedTest, TheVolumeRowFollowsListeningAndStoresAtTheEndOfADrag) {
  openConnected(1, 4);
  PageShareGuestVolumeRow* row = workspace->volumeRow();
  EXPECT_FALSE(row->isVisible());
  // Setting the active target is enough to bring up the row; its name comes from the matching
  // target of the joined share, here cell 3.
  world.state().activeListeningTargetId.set(targetsFor(4)[3].targetId());
  settle();
  EXPECT_TRUE(row->isVisible());
  EXPECT_EQ(textOf(row, "listeningDevice"), QStringLiteral("Camera 3"));

  struct Case {
    double volume;
    QString percent;
    int step;
    bool muted;
  };
  // A slider step is a twentieth of the normal volume: 1.5 gives step 30 and 0.05 gives step 1.
  // 0.724 would be step 14.48 and lands on 14, while the percentage shows 72.
  for (const Case& c : {Case{1.5, "150%", 30, false}, Case{0.0, "0%", 0, true}, Case{1.0, "100%", 20, false},
                        Case{0.05, "5%", 1, false}, Case{0.724, "72%", 14, false}}) {
    SCOPED_TRACE(c.volume);
    world.media->setRemoteAudioVolume(c.volume);
    settle();
    EXPECT_EQ(textOf(row, "listeningVolumePercent"), c.percent);
    EXPECT_EQ(row->slider()->value(), c.step);
    EXPECT_EQ(row->isMutedIconShown(), c.muted);
  }
  QSlider* slider = row->slider();
  EXPECT_EQ(slider->maximum(), 30);
  const auto stored = [&] { return world.box().getDouble(services::kPageShareGuestVolumeKey); };
  // The cases above set the volume on the media service, and that alone must not write to the
  // store.
  ASSERT_FALSE(stored().has_value());

  // A drag: every step changes the volume, only the release stores it.
  slider->setSliderDown(true);
  // Ends at step 27, which is 27 / 20 = 1.35.
  for (int step : {15, 18, 22, 27}) slider->setValue(step);
  EXPECT_NEAR(world.media->remoteAudioVolume(), 1.35, 1e-9);
  EXPECT_EQ(textOf(row, "listeningVolumePercent"), QStringLiteral("135%"));
  EXPECT_FALSE(stored().has_value());
  // The release itself changes no value, so the store has to react to the end of the drag and not
  // only to a new value.
  slider->setSliderDown(false);
  ASSERT_TRUE(stored().has_value());
  EXPECT_NEAR(*stored(), 1.35, 1e-9);
  // A step by key is a whole change.
  QTest::keyClick(slider, Qt::Key_Left);
  // One step down from 27 is 26, or 1.30, stored at once because no drag is under way.
  EXPECT_NEAR(*stored(), 1.30, 1e-9);

  world.state().activeListeningTargetId.set(std::nullopt);
  settle();
  EXPECT_FALSE(row->isVisible());
}

// ---- diagnostics -----------------------------------------------------------------------------

TEST(DiagnosticsFormatTest, ValuesAreWrittenByTheirKind) {
  // The unit is chosen before rounding: one byte short of a megabyte is still counted in KB,
  // although it rounds to 1024.0.
  EXPECT_EQ(formatDiagnosticBytes(1048575), QStringLiteral("1024.0 KB"));
  EXPECT_EQ(formatDiagnosticBytes(1048576), QStringLiteral("1.0 MB"));
  EXPECT_EQ(formatDiagnosticBytes(0), QStringLiteral("0.0 KB"));
  EXPECT_EQ(formatDiagnosticBytes(std::nullopt), QStringLiteral("--"));
  // Beyond 32 bits, and written without group separators.
  EXPECT_EQ(formatDiagnosticInt(1234567890123), QStringLiteral("1234567890123"));
  EXPECT_EQ(formatDiagnosticInt(std::nullopt), QStringLiteral("--"));
  EXPECT_EQ(formatDiagnosticDouble(12.34, "ms"), QStringLiteral("12.3 ms"));
  EXPECT_EQ(formatDiagnosticDouble(0.05, "fps"), QStringLiteral("0.1 fps"));
  // A value that is not a number is shown like a missing one.
  EXPECT_EQ(formatDiagnosticDouble(std::nan(""), "kbps"), QStringLiteral("--"));
  EXPECT_EQ(formatDiagnosticDouble(std::nullopt, "kbps"), QStringLiteral("--"));
  EXPECT_EQ(formatDiagnosticTime(QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7))), QStringLiteral("09:05:07"));
  EXPECT_EQ(formatDiagnosticTime(std::nullopt), QStringLiteral("--"));
}

TEST_F(ConnectedTest, ThePanelShowsTheHealthTheTwelveValuesAndTheError) {
  open();
  world.join(1, targetsFor(4));
  world.setMedia(PageShareGuestMediaState::negotiating);
  settle();
  QWidget* panel = workspace->diagnostics();
  // No diagnostics have arrived yet, so health and time show their placeholders and each value is
  // expected to be present but empty.
  EXPECT_EQ(textOf(panel, "mediaHealth"), QStringLiteral("等待媒体统计"));
  EXPECT_EQ(textOf(panel, "mediaSampleTime"), QStringLiteral("--"));
  // The label keeps words together with non-breaking spaces. Once these are plain, four spaces in
  // a row separate two entries, and the single space inside "1.0 MB" splits nothing.
  const auto values = [&] {
    return textOf(panel, "mediaDiagnosticValues").replace(QChar(0x00A0), QLatin1Char(' ')).split(QStringLiteral("    "));
  };
  ASSERT_EQ(values().size(), 12);
  // The position is part of the check: entry 5 is the received data, the same place where 1.0 MB
  // is expected below.
  EXPECT_EQ(values()[5], QStringLiteral("数据: --"));
  EXPECT_FALSE(named<QLabel>(panel, "mediaStatsError")->isVisible());

  services::PageShareGuestMediaDiagnostics d = connected_test::liveDiagnostics();
  world.media->diagnostics.set(d);
  world.setMedia(PageShareGuestMediaState::connected);
  settle();
  EXPECT_EQ(textOf(panel, "mediaHealth"), QStringLiteral("媒体流正常"));
  EXPECT_EQ(textOf(panel, "mediaSampleTime"), QStringLiteral("23:04:05"));
  const std::vector<QString> expected{"连接: connected", "ICE: completed", "收包: 5120",       "丢包: 3",
                                      "收帧: 300",       "数据: 1.0 MB",   "抖动: 4.3 ms",     "码率: 2048.1 kbps",
                                      "解码帧: 298",     "解码帧率: 15.0 fps", "丢弃帧: 2",     "关键帧: 1"};
  // Compared as a whole list, so the order and the number of entries count as well as their texts.
  EXPECT_EQ(values(), QStringList(expected.begin(), expected.end()));

  // The counters stay healthy and the media stays connected, so the stall flag alone has to change
  // the health text.
  d.mediaStalled = true;
  d.error = "getStats failed";
  world.media->diagnostics.set(d);
  settle();
  EXPECT_EQ(textOf(panel, "mediaHealth"), QStringLiteral("媒体帧停滞"));
  EXPECT_TRUE(named<QLabel>(panel, "mediaStatsError")->isVisible());
  EXPECT_EQ(textOf(panel, "mediaStatsError"), QStringLiteral("统计异常：getStats failed"));
}

// ---- an English screen -----------------------------------------------------------------------

bool hasChinese(const QString& text) {
  // Looks at UTF-16 units in the main block of Chinese characters. The middle dot of the title and
  // full-width punctuation lie outside it and do not count.
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

TEST_F(ConnectedTest, AnEnglishScreenShowsNoChinese) {
  // Switches the language for this test only. The destructor puts the old one back even when an
  // ASSERT leaves the test early, so later tests are not affected.
  struct English {
    English() { shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""}); }
    ~English() { shell::AppTranslationService::setCurrentLocale(previous); }
    // Initialised before the constructor's body runs, so it holds the locale from before the
    // switch.
    std::optional<shell::UiLocale> previous = shell::AppTranslationService::currentLocale();
  } english;
  // Checks that the switch really changes the texts; otherwise the workspace below would be built
  // in the wrong language.
  ASSERT_NE(shell::trKey("已连接"), QStringLiteral("已连接"));
  services::PageShareGuestMediaDiagnostics d = connected_test::liveDiagnostics();
  d.mediaStalled = true;
  d.error = "getStats failed";
  world.media->diagnostics.set(d);
  // Set before the workspace exists, so it has to pick up a pending talk in cell 2 and active
  // listening in cell 1 while it is built and joined.
  world.state().pendingTalkTargetId.set(targetsFor(4)[2].targetId());
  world.state().activeListeningTargetId.set(targetsFor(4)[1].targetId());
  openConnected(1, 4);
  world.showPicture(connected_test::sharedPagePicture(1, 3));
  world.clock.advance(200ms);
  settle();
  std::vector<QString> texts;
  // findChildren() also returns hidden widgets, so texts that are not on screen at the moment are
  // checked too.
  for (auto* label : workspace->findChildren<QLabel*>()) texts.push_back(label->text());
  for (auto* widget : workspace->findChildren<QWidget*>()) texts.push_back(widget->toolTip());
  for (const QString& text : texts) EXPECT_FALSE(hasChinese(text)) << text.toStdString();
  EXPECT_EQ(textOf(workspace.get(), "connectedTitle"), shell::trKey("已连接") + QStringLiteral(" · Lobby · Front desk"));
  EXPECT_FALSE(testsupport::grabWidgetPng(workspace.get(), QStringLiteral("connected_english_light")).isEmpty());
  // The status text depends on the media state, so the failure is brought about and read
  // separately.
  world.setMedia(PageShareGuestMediaState::failed);
  settle();
  EXPECT_FALSE(hasChinese(textOf(workspace->surface(), "videoStatusText")));
}

// ---- screenshots -----------------------------------------------------------------------------

class ConnectedShots : public ::testing::TestWithParam<shell::AppThemeMode> {};

TEST_P(ConnectedShots, EveryLayoutHoverVolumeStalledAndFullScreen) {
  // Built here and not in the fixture, because the theme has to be known when the world is
  // constructed. It is declared before the workspace and so outlives it.
  ConnectedWorld world(GetParam());
  const QString theme = GetParam() == shell::AppThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
  PageShareGuestConnectedWorkspace workspace(*world.service, *world.media, world.page);
  workspace.resize(1180, 860);
  workspace.show();
  world.setMedia(PageShareGuestMediaState::connected);
  services::PageShareGuestMediaDiagnostics d = connected_test::liveDiagnostics();
  world.media->diagnostics.set(d);
  for (int layoutType = 0; layoutType < 12; ++layoutType) {
    world.join(layoutType, targetsFor(layout_geometry::CellsOfLayout(layoutType)));
    world.showPicture(connected_test::sharedPagePicture(layoutType, layoutType));
    // Every cell's bar shown: each cell is listened to in turn would be one at a time,
    // so the shot marks cell 0 pending and the last cell active.
    world.state().pendingListeningTargetId.set(targetsFor(1)[0].targetId());
    // Takes the bar of cell 0 through its whole fade; without it the shot would show the bar
    // partly transparent or not at all.
    world.clock.advance(200ms);
    settle();
    EXPECT_FALSE(testsupport::grabWidgetPng(&workspace, QStringLiteral("connected_layout%1_%2").arg(layoutType).arg(theme)).isEmpty());
    // A join leaves the pending target alone, so it is cleared here before the next layout.
    world.state().pendingListeningTargetId.set(std::nullopt);
  }
  // Two pictures a frame apart differ on screen.
  world.join(4, targetsFor(9));
  // Frame 1 starts the gradient at hue 37 with the dot at t 0.05; frame 7 gives 259 % 255 = 4 and
  // t 0.35, so background and dot both differ.
  world.showPicture(connected_test::sharedPagePicture(4, 1));
  settle();
  const QImage first = workspace.grab().toImage();
  world.showPicture(connected_test::sharedPagePicture(4, 7));
  settle();
  // The clock stands still between the two grabs, so no fade can account for the difference.
  EXPECT_NE(first, workspace.grab().toImage());

  // A hovered cell's bar, the volume row while listening to cell 4, the stalled badge.
  auto* overlay = workspace.surface()->overlay();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(overlay->cells().at(2), &enter);
  // Listening to cell 4 while cell 2 is hovered puts two bars in one shot, each shown for its own
  // reason.
  world.state().activeListeningTargetId.set(targetsFor(9)[4].targetId());
  world.media->setRemoteAudioVolume(1.25);
  world.clock.advance(200ms);
  settle();
  testsupport::grabWidgetPng(&workspace, QStringLiteral("connected_hover_volume_%1").arg(theme));
  // Zero volume brings the muted icon into the same shot as the stall badge and the error line.
  world.media->setRemoteAudioVolume(0.0);
  d.mediaStalled = true;
  d.error = "inbound-rtp: no frames for 3 polls";
  world.media->diagnostics.set(d);
  settle();
  testsupport::grabWidgetPng(&workspace, QStringLiteral("connected_stalled_muted_%1").arg(theme));
  // The stall and its error are taken back first, so the next shot shows only the reconnecting
  // state.
  d.mediaStalled = false;
  d.error.reset();
  world.media->diagnostics.set(d);
  world.setMedia(PageShareGuestMediaState::failed);
  world.state().lastErrorCode.set(std::string("media_reconnecting"));
  settle();
  testsupport::grabWidgetPng(&workspace, QStringLiteral("connected_reconnecting_%1").arg(theme));
  world.state().lastErrorCode.set(std::nullopt);
  // Full screen is refused unless the media is connected, so the failure has to be undone before
  // it is asked for.
  world.setMedia(PageShareGuestMediaState::connected);
  workspace.setVideoFullScreen(true);
  world.clock.advance(200ms);
  settle();
  EXPECT_TRUE(workspace.isVideoFullScreen());
  testsupport::grabWidgetPng(&workspace, QStringLiteral("connected_full_screen_%1").arg(theme));
}

INSTANTIATE_TEST_SUITE_P(Themes, ConnectedShots, ::testing::Values(shell::AppThemeMode::light, shell::AppThemeMode::dark),
                         [](const auto& info) {
                           // Names each run after its theme, so a failing run shows which one it
                           // was.
                           return info.param == shell::AppThemeMode::dark ? std::string("dark") : std::string("light");
                         });

}  // namespace
}  // namespace pages
