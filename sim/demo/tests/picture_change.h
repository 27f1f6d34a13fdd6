// Whether the pictures in the cells of a window changed between two screenshots taken
// a moment apart: a live cell shows a moving picture, a frozen or empty one does not.
#pragma once

#include <QImage>
#include <QRect>
#include <vector>

namespace demo_e2e {

struct ChangeRule {
  int pixelThreshold = 24;        // a pixel changed when a colour channel moved more than this
  double minChangedShare = 0.01;  // a cell changed when at least this share of its pixels did
};

// The share of the pixels of `cell` that changed between the two screenshots (0 when the
// cell lies outside either picture or the pictures differ in size).
double changedShare(const QImage& first, const QImage& second, const QRect& cell, int pixelThreshold);

// The indexes of the cells whose picture did not change; empty when every cell did.
std::vector<int> stillCells(const QImage& first, const QImage& second, const std::vector<QRect>& cells,
                            ChangeRule rule = {});

}  // namespace demo_e2e
