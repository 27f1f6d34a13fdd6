// The overlay joysticks of live cells: where the joystick goes in a cell (the size
// table, nothing under 24), the controller's overlay control (start, change, stop on
// release, on leaving the cell and when another cell takes over; axes; extension
// windows) over a recording motor provider, and the layer over a page under Xvfb.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <vector>

#include "live_logic_world.h"
#include "recording_direction_motors.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/motor_direction.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/views/ptz/joystick_widget.h"
#include "pages/app_video_preview/views/ptz/ptz_overlay_geometry.h"
#include "pages/app_video_preview/views/ptz/ptz_overlay_layer.h"
#include "pages/app_video_preview/views/the_lift.h"
#include "player_binding/video_control_state.h"
#include "video_grid/page_cell_geometry.h"
#include "video_grid/video_layout_manager.h"
#include "widget_grab.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::live_logic_test {
namespace {

using D = DirectionMovement;
using M = model::MotorDirection;
using widgets::DesktopPlayMode;

// ---- geometry ----

TEST(PtzOverlayGeometry, CellsFollowTheGridsTableUpToSixteenCells) {
  // Each layout is checked by its number of cells and by one cell picked with index, preferably
  // one whose place depends on the cells before it.
  struct Row {
    LayoutMode layout;
    size_t cells;
    int index;
    QRectF rect;  // left, top, width, height as fractions
  };
  const double third = 1.0 / 3;
  const Row rows[] = {
      {LayoutMode::single, 1, 0, {0, 0, 1, 1}},
      {LayoutMode::grid2x2, 4, 3, {0.5, 0.5, 0.5, 0.5}},
      {LayoutMode::layout6, 6, 0, {0, 0, 2 * third, 2 * third}},
      {LayoutMode::layout8, 8, 4, {0, 0.75, 0.25, 0.25}},
      {LayoutMode::grid3x3, 9, 5, {2 * third, third, third, third}},
      {LayoutMode::layout10, 10, 1, {0.5, 0, 0.5, 0.5}},
      {LayoutMode::layout13, 13, 5, {0.25, 0.25, 0.5, 0.5}},
      {LayoutMode::grid4x4, 16, 6, {0.5, 0.25, 0.25, 0.25}},
  };
  for (const Row& row : rows) {
    const auto rects = ptzOverlayRects(row.layout);
    // Must hold before the index below is used; an empty or short list would otherwise be read
    // past its end.
    ASSERT_EQ(rects.size(), row.cells) << layoutCode(row.layout);
    const QRectF got = rects[static_cast<size_t>(row.index)];
    // Compared with a tolerance because thirds have no exact binary form.
    EXPECT_NEAR(got.x(), row.rect.x(), 1e-6) << layoutCode(row.layout);
    EXPECT_NEAR(got.y(), row.rect.y(), 1e-6) << layoutCode(row.layout);
    EXPECT_NEAR(got.width(), row.rect.width(), 1e-6) << layoutCode(row.layout);
    EXPECT_NEAR(got.height(), row.rect.height(), 1e-6) << layoutCode(row.layout);
  }
  // From 25 cells on the list is empty, and this is also where the layer tests below expect
  // neither a hover nor a joystick.
  for (LayoutMode big : {LayoutMode::grid5x5, LayoutMode::grid6x6, LayoutMode::grid7x7, LayoutMode::grid8x8}) {
    EXPECT_TRUE(ptzOverlayRects(big).empty()) << layoutCode(big);
  }
}

TEST(PtzOverlayGeometry, JoystickSizeByCellsAndRoom) {
  // The side is the smallest of the preset for the number of cells, w − 2m and h − b − m, and
  // under 24 there is no box. In the 200 by 110 cell of a 16-cell page the height leaves 110 − 46
  // − 4 = 60, so the preset 52 wins.
  struct Row {
    int cells;
    QSizeF cell;
    double side, margin, offset;  // side 0: no joystick
  };
  const Row rows[] = {
      {1, {1600, 900}, 104, 8, 52},
      {4, {800, 450}, 84, 8, 52},
      {6, {1000, 560}, 68, 6, 48},  // the large cell of layout6 sizes as the small ones
      {9, {300, 170}, 68, 6, 48},
      {16, {200, 110}, 52, 4, 46},
      {16, {200, 90}, 40, 4, 46},   // h − b − m = 40
      {9, {60, 200}, 48, 6, 48},    // w − 2m = 48
      {16, {200, 40}, 0, 0, 0},     // 40 − 46 − 4 < 24
      {9, {200, 77}, 0, 0, 0},      // 77 − 48 − 6 = 23
  };
  for (const Row& row : rows) {
    const auto box = ptzOverlayJoystickBox(row.cells, row.cell);
    if (row.side == 0) {
      EXPECT_FALSE(box) << row.cells << " " << row.cell.height();
      continue;
    }
    ASSERT_TRUE(box) << row.cells << " " << row.cell.height();
    EXPECT_DOUBLE_EQ(box->side, row.side);
    EXPECT_DOUBLE_EQ(box->rightMargin, row.margin);
    EXPECT_DOUBLE_EQ(box->bottomOffset, row.offset);
  }
  // The cell's right edge is 400 and its bottom 220, so the square starts at x = 326 and y = 104.
  // Margin and offset are measured from the bottom right corner.
  const QRectF square = ptzOverlayJoystickRect(QRectF(100, 50, 300, 170), PtzOverlayJoystickBox{68, 6, 48});
  EXPECT_EQ(square, QRectF(400 - 6 - 68, 220 - 48 - 68, 68, 68));
}

// ---- the controller ----

class PtzOverlayTest : public ::testing::Test {
 protected:
  // CAM1 plays in cell 3 and CAM2 in cell 4 of a 3x3 grid with the overlay switched on, the state
  // in which main-grid reports are accepted. Tests close one of these gates at a time.
  void SetUp() override {
    world.listCamera("CAM1");
    world.listCamera("CAM2");
    motors = std::make_shared<RecordingDirectionMotors>();
    // Placed in the global locator before the controller is made, so motor commands end in the
    // recorder instead of a session.
    core::Locator::global().put<model::IMotorProvider>(motors);
    controller = &world.makeController();
    auto& sync = AppVideoPreviewLogic::sync();
    savedMode = sync.activePlayMode.value();
    sync.activePlayMode.set(DesktopPlayMode::livePlayMode);
    auto& st = controller->state();
    st.showPtzOverlayJoystick.set(true);
    st.currentLayoutMode.set(LayoutMode::grid3x3);
    cam1 = play("CAM1", 3, 5, "1");
    cam2 = play("CAM2", 4, 6, "1");
  }
  void TearDown() override {
    auto& sync = AppVideoPreviewLogic::sync();
    // play() notes each texture it uses, so whatever a test adds is removed from the shared state
    // as well.
    for (int texture : textures) sync.liveVideoControlStates.remove(texture);
    sync.activePlayMode.set(savedMode);
  }

  // A playing cell of a listed camera of pan-tilt kind `kind`.
  std::shared_ptr<model::DeviceDesktop> play(const std::string& id, int cell, int texture, const char* kind) {
    auto control = std::make_shared<player_binding::VideoControlState>();
    control->did.set(QString::fromStdString(id));
    control->channel.set(0);
    control->isPlaying.set(true);
    AppVideoPreviewLogic::sync().liveVideoControlStates.put(texture, control);
    textures.push_back(texture);
    controller->state().textureIds.update([&](std::vector<int>& ids) { ids[static_cast<size_t>(cell)] = texture; });
    auto entry = controller->services().devices->getDModelById(id);
    EXPECT_TRUE(entry) << id;
    if (!entry) return nullptr;
    entry->ownDevice().haveMotor.set(true);
    // Kind "1" moves on both axes, "3" only sideways; tests change it later on the same device to
    // narrow what is allowed.
    entry->ownDevice().haveMotorValue.set(kind);
    return entry;
  }

  // Hands over the calls and leaves an empty list, so each expectation covers only what happened
  // since the previous one. No events are run here: a call must have arrived before the method is
  // used.
  std::vector<MotorCall> takeCalls() { return std::exchange(motors->calls, {}); }

  LiveLogicWorld world;
  std::shared_ptr<RecordingDirectionMotors> motors;
  AppVideoPreviewLogic* controller = nullptr;
  // Null when a camera was not listed, as play() reports the failure and goes on.
  std::shared_ptr<model::DeviceDesktop> cam1, cam2;
  std::vector<int> textures;
  DesktopPlayMode savedMode = DesktopPlayMode::livePlayMode;
};

TEST_F(PtzOverlayTest, DirectionsStartStopAndChangeOnTheCellsCamera) {
  auto& st = controller->state();
  controller->ptzTargets().handlePtzOverlayDirection(3, D::right);
  EXPECT_EQ(st.deviceModel.value(), cam1) << "the cell's device becomes the selection";
  EXPECT_EQ(st.selectedTextureIndex.value(), 3);
  EXPECT_EQ(st.ptzControlDirection.value(), D::right);
  EXPECT_EQ(controller->ptzTargets().activePtzOverlayIndex(), 3);
  controller->ptzTargets().handlePtzOverlayDirection(3, D::right);  // an unchanged report costs nothing
  // A change of direction is a stop of the old one followed by a start of the new one, which is
  // why three different reports give four calls.
  controller->ptzTargets().handlePtzOverlayDirection(3, D::up);
  controller->ptzTargets().handlePtzOverlayDirection(3, D::center);
  EXPECT_EQ(takeCalls(), (std::vector<MotorCall>{{M::startRight, "CAM1", 0},
                                                  {M::stopRight, "CAM1", 0},
                                                  {M::startUp, "CAM1", 0},
                                                  {M::stopUp, "CAM1", 0}}));
  EXPECT_EQ(st.ptzControlDirection.value(), D::center);
  EXPECT_EQ(st.preDirection, D::center);
  // The value -1 means that no cell is under overlay control.
  EXPECT_EQ(controller->ptzTargets().activePtzOverlayIndex(), -1);

  // A pan-only camera: up ends overlay control instead of moving.
  cam1->ownDevice().haveMotorValue.set("3");
  // Left is allowed for kind "3" and starts. The unsupported up then counts as the end of the
  // movement, so left is stopped and no start follows.
  controller->ptzTargets().handlePtzOverlayDirection(3, D::left);
  controller->ptzTargets().handlePtzOverlayDirection(3, D::up);
  EXPECT_EQ(takeCalls(), (std::vector<MotorCall>{{M::startLeft, "CAM1", 0}, {M::stopLeft, "CAM1", 0}}));
  EXPECT_EQ(controller->ptzTargets().activePtzOverlayIndex(), -1);

  // A cell without a PTZ slot, and the main grid with the switch off or a large layout.
  controller->ptzTargets().handlePtzOverlayDirection(0, D::right);
  st.showPtzOverlayJoystick.set(false);
  controller->ptzTargets().handlePtzOverlayDirection(3, D::left);
  // Switched on again so that the layout alone is what refuses the next report.
  st.showPtzOverlayJoystick.set(true);
  st.currentLayoutMode.set(LayoutMode::grid5x5);
  controller->ptzTargets().handlePtzOverlayDirection(3, D::left);
  EXPECT_TRUE(takeCalls().empty());
}

TEST_F(PtzOverlayTest, AnotherCellOrLeavingTheCellStopsTheMovingCamera) {
  controller->ptzTargets().handlePtzOverlayDirection(3, D::down);
  controller->ptzTargets().handlePtzOverlayDirection(4, D::left);
  // The first camera is stopped before the second starts, although its joystick never reported
  // center.
  EXPECT_EQ(takeCalls(), (std::vector<MotorCall>{{M::startDown, "CAM1", 0},
                                                  {M::stopDown, "CAM1", 0},
                                                  {M::startLeft, "CAM2", 0}}));
  EXPECT_EQ(controller->state().deviceModel.value(), cam2);

  auto& st = controller->state();
  // Hover and movement are tracked apart: entering the cell that is already moving changes the
  // hovered index and sends nothing.
  controller->ptzTargets().updatePtzOverlayHover(4, true);
  EXPECT_EQ(st.hoveredPtzOverlayIndex.value(), 4);
  controller->ptzTargets().updatePtzOverlayHover(3, false);  // another cell left: cell 4 moves on
  EXPECT_TRUE(takeCalls().empty());
  EXPECT_EQ(st.hoveredPtzOverlayIndex.value(), 4);
  // Leaving the moving cell does both things at once, the stop and the reset of the hover to -1.
  controller->ptzTargets().updatePtzOverlayHover(4, false);
  EXPECT_EQ(takeCalls(), (std::vector<MotorCall>{{M::stopLeft, "CAM2", 0}}));
  EXPECT_EQ(st.hoveredPtzOverlayIndex.value(), -1);

  // The stop goes to the camera that moved, whatever is selected by then.
  controller->ptzTargets().handlePtzOverlayDirection(3, D::up);
  // The report before it had made CAM1 the selection, so this call is a real change of device, and
  // the stop must not follow it to CAM2.
  controller->_onDeviceChanged(cam2);  // a selection from elsewhere ends overlay control
  EXPECT_EQ(takeCalls(), (std::vector<MotorCall>{{M::startUp, "CAM1", 0}, {M::stopUp, "CAM1", 0}}));
  EXPECT_EQ(controller->ptzTargets().activePtzOverlayIndex(), -1);

  // The overlay switch off ends a movement and the hover.
  controller->ptzTargets().updatePtzOverlayHover(3, true);
  controller->ptzTargets().handlePtzOverlayDirection(3, D::right);
  // Goes through the panel's method and not the bare state value, since ending the movement is
  // expected along with the switch.
  controller->right().setPtzOverlayJoystickEnabled(false);
  EXPECT_EQ(takeCalls(), (std::vector<MotorCall>{{M::startRight, "CAM1", 0}, {M::stopRight, "CAM1", 0}}));
  EXPECT_EQ(st.hoveredPtzOverlayIndex.value(), -1);
}

TEST_F(PtzOverlayTest, ExtensionWindowCellsMoveWithoutTheMainGridsSwitch) {
  controller->state().showPtzOverlayJoystick.set(false);
  // The window is created with 64 as its second number, and its cell 2 is texture 66, that is 64 +
  // 2.
  LiveExtensionWindowContext context(1, 64);
  context.attachTexture(66, 5, 0, std::string("CAM1"), false);
  controller->ptzTargets().handleLiveExtensionPtzOverlayDirection(context, 2, D::right);
  // For an extension window the active index is the texture, 66, and not the cell number 2 passed
  // in the report.
  EXPECT_EQ(controller->ptzTargets().activePtzOverlayIndex(), 66);
  controller->ptzTargets().handleLiveExtensionPtzOverlayDirection(context, 2, D::center);
  EXPECT_EQ(takeCalls(), (std::vector<MotorCall>{{M::startRight, "CAM1", 0}, {M::stopRight, "CAM1", 0}}));
}

// ---- the layer ----

QPoint centreOfCell(const QWidget& page, LayoutMode layout, int index) {
  const QRectF area = video_grid::fittedPageArea(QSizeF(page.size()));
  return video_grid::pageCellRect(layout, index, area).center().toPoint();
}

TEST_F(PtzOverlayTest, LayerShowsTheJoystickOfTheHoveredCellAndStopsOnLeaving) {
  QWidget page;
  page.setStyleSheet(QStringLiteral("background:#303030;"));
  page.resize(960, 540);
  // The page owns the layer, and as a local it is destroyed before the fixture's controller.
  auto* layer = new PtzOverlayLayer(*controller, &page);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  auto& st = controller->state();

  QTest::mouseMove(&page, centreOfCell(page, LayoutMode::grid3x3, 3));
  EXPECT_EQ(st.hoveredPtzOverlayIndex.value(), 3);
  ASSERT_NE(layer->joystick(), nullptr);
  EXPECT_EQ(layer->joystickIndex(), 3);
  JoystickWidget* stick = layer->joystick();
  // The cell has room for more, so the preset for nine cells sets the size.
  EXPECT_EQ(stick->width(), 68) << "a 9-cell page: at most 68";
  const QRectF cell = video_grid::pageCellRect(LayoutMode::grid3x3, 3, video_grid::fittedPageArea(QSizeF(page.size())));
  // QRect::right() and bottom() name the last pixel inside, one short of the edge, hence the + 1.
  // The 6 and 48 are the margin and offset of a nine-cell page.
  EXPECT_EQ(stick->geometry().right() + 1, qRound(cell.right() - 6));
  EXPECT_EQ(stick->geometry().bottom() + 1, qRound(cell.bottom() - 48));
  // Only checks that a picture was produced; what it looks like is left to the eye.
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, "ptz_overlay_hovered_cell").isEmpty());

  // A cell without a camera shows none.
  QTest::mouseMove(&page, centreOfCell(page, LayoutMode::grid3x3, 0));
  // The hovered index follows the pointer even over an empty cell, while the joystick also needs a
  // camera there.
  EXPECT_EQ(st.hoveredPtzOverlayIndex.value(), 0);
  EXPECT_EQ(layer->joystick(), nullptr);

  // Drag the joystick right, then leave the cell.
  QTest::mouseMove(&page, centreOfCell(page, LayoutMode::grid3x3, 3));
  // Fetched again because the earlier joystick went away over cell 0 and the old pointer must not
  // be used.
  stick = layer->joystick();
  ASSERT_NE(stick, nullptr);
  const QPoint middle(stick->width() / 2, stick->height() / 2);
  QTest::mousePress(stick, Qt::LeftButton, {}, middle + QPoint(20, 1));
  EXPECT_EQ(takeCalls(), (std::vector<MotorCall>{{M::startRight, "CAM1", 0}}));
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, "ptz_overlay_moving_right").isEmpty());
  // The pressed joystick still gets the mouse although the pointer is now over cell 4, and it is
  // this event that has to reveal that the cell was left.
  QTest::mouseMove(stick, stick->mapFrom(&page, centreOfCell(page, LayoutMode::grid3x3, 4)));
  EXPECT_EQ(takeCalls(), (std::vector<MotorCall>{{M::stopRight, "CAM1", 0}}));
  EXPECT_EQ(st.hoveredPtzOverlayIndex.value(), 4);
  QTest::mouseRelease(&page, Qt::LeftButton, {}, centreOfCell(page, LayoutMode::grid3x3, 4));
  // Runs what is still queued, so a late report from the dropped joystick would be seen.
  QCoreApplication::processEvents();
  EXPECT_TRUE(takeCalls().empty()) << "the dropped joystick's release sends nothing";
  EXPECT_EQ(layer->joystickIndex(), 4);

  // Layouts above 16 cells have no overlay at all.
  st.currentLayoutMode.set(LayoutMode::grid5x5);
  // The layout change alone removes joystick and hover; no mouse event has happened in between.
  EXPECT_EQ(layer->joystick(), nullptr);
  EXPECT_EQ(st.hoveredPtzOverlayIndex.value(), -1);
  QTest::mouseMove(&page, centreOfCell(page, LayoutMode::grid5x5, 3));
  EXPECT_EQ(st.hoveredPtzOverlayIndex.value(), -1);
  EXPECT_EQ(layer->joystick(), nullptr);
}

// Uses the real panel with its grid, where a press on the joystick could also begin a cell drag.
// The grid's drag switch has to be off from press to release and on again afterwards.
TEST_F(PtzOverlayTest, OverTheVideoPanelAPressedJoystickHoldsTheGridsDrags) {
  TheLift lift(*controller);
  lift.resize(1280, 760);
  lift.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&lift));
  video_grid::VideoLayoutManager* grid = lift.grid();
  // Shows that the controller works with this very grid, so the switch read below is the one it
  // can reach.
  ASSERT_EQ(controller->state().videoLayoutManager, grid);
  auto* layer = lift.liveLayers()->findChild<PtzOverlayLayer*>();
  ASSERT_NE(layer, nullptr);
  QTest::mouseMove(grid, grid->cellRect(3).center().toPoint());
  ASSERT_NE(layer->joystick(), nullptr);
  ASSERT_EQ(layer->geometry(), grid->geometry()) << "the layer lies over the grid";
  // Equal geometry lets the cell's rectangle and the joystick's position be compared without
  // converting coordinates.
  EXPECT_TRUE(grid->cellRect(3).contains(layer->joystick()->geometry().center()));
  EXPECT_FALSE(testsupport::grabWidgetPng(&lift, "ptz_overlay_over_cells").isEmpty());

  JoystickWidget* stick = layer->joystick();
  const QPoint middle(stick->width() / 2, stick->height() / 2);
  ASSERT_TRUE(grid->enableDragDrop.value());
  // The offset of 20 upwards and 1 to the right gives up, since y grows downwards.
  QTest::mousePress(stick, Qt::LeftButton, {}, middle + QPoint(1, -20));
  EXPECT_FALSE(grid->enableDragDrop.value()) << "no cell drag under a pressed joystick";
  QTest::mouseRelease(stick, Qt::LeftButton, {}, middle + QPoint(1, -20));
  EXPECT_TRUE(grid->enableDragDrop.value());
  EXPECT_EQ(takeCalls(), (std::vector<MotorCall>{{M::startUp, "CAM1", 0}, {M::stopUp, "CAM1", 0}}));

  // A live view dragged over the panel removes the layer's joystick.
  controller->state().draggingLivePayload.set(LivePreviewDragPayload{"CAM9", "Yard", std::nullopt, false, false});
  EXPECT_EQ(layer->joystick(), nullptr);
  // Ends the drag so that the controller is not left with a payload when the panel is destroyed.
  controller->state().draggingLivePayload.set(std::nullopt);
}

}  // namespace
}  // namespace pages::live_logic_test
