// Where the overlay joysticks of the live cells go: the cells of a page (the grid's own
// cell table, as fractions of the page area; none above 16 cells) and the joystick's
// square in a cell, sized by the number of cells on the page.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "player_binding/player_modes.h"

namespace pages {

// The cells of `layout` as fractions (left, top, width, height) of the page area, in
// page order; empty for the layouts of more than 16 cells.
std::vector<QRectF> ptzOverlayRects(player_binding::LayoutMode layout);

struct PtzOverlayJoystickBox {
  double side = 0;          // D: the joystick fills a D × D square
  double rightMargin = 0;   // m
  double bottomOffset = 0;  // b
};

// The joystick of a cell of `cell` size on a page of `cells` cells; none when it would
// be smaller than 24.
std::optional<PtzOverlayJoystickBox> ptzOverlayJoystickBox(int cells, QSizeF cell);
// The joystick's square inside `cell`: its right edge m from the cell's right edge, its
// bottom edge b above the cell's bottom edge.
QRectF ptzOverlayJoystickRect(const QRectF& cell, const PtzOverlayJoystickBox& box);

}  // namespace pages
