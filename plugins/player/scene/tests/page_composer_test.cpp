// Composing a page on the CPU into a buffer that remembers what it shows: only
// cells whose picture changed are drawn again (with the grid lines above them),
// a change of places redraws everything, pictures of another size are scaled, a
// cell without a picture is black.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "scene/page_composer.h"

namespace page_composer_test {

using player::CameraPicture;
using player::PageLayer;
using player::PagePicture;
using player::PagePlan;
using player::PixelRect;
using Rgba = std::array<uint8_t, 4>;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kGrey{0x7F, 0x7F, 0x7F, 255};
constexpr Rgba kPoison{1, 2, 3, 4};

std::shared_ptr<const CameraPicture> Solid(uint32_t width, uint32_t height, Rgba color) {
  static uint64_t serial = 0;
  auto pixels = std::make_shared<std::vector<uint8_t>>();
  for (uint32_t i = 0; i < width * height; ++i) pixels->insert(pixels->end(), color.begin(), color.end());
  auto picture = std::make_shared<CameraPicture>();
  picture->rgba = pixels->data();
  picture->width = width;
  picture->height = height;
  picture->serial = ++serial;
  picture->owner = pixels;
  return picture;
}

PageLayer Camera(PixelRect bounds, PixelRect placed, std::shared_ptr<const CameraPicture> picture) {
  PageLayer layer;
  layer.kind = PageLayer::Kind::kCamera;
  layer.bounds = bounds;
  layer.placed = placed;
  layer.picture = std::move(picture);
  return layer;
}

Rgba At(const PagePicture& page, int x, int y) {
  const uint8_t* p = page.pixels.data() + (static_cast<size_t>(y) * page.width + x) * 4;
  return Rgba{p[0], p[1], p[2], p[3]};
}

// Scaling rounds: within a few levels.
bool Near(Rgba a, Rgba b) {
  for (size_t c = 0; c < 4; ++c) {
    if (std::abs(int{a[c]} - int{b[c]}) > 3) return false;
  }
  return true;
}

void Poison(PagePicture& page, int x, int y) {
  std::copy(kPoison.begin(), kPoison.end(), page.pixels.begin() + (static_cast<ptrdiff_t>(y) * page.width + x) * 4);
}

// A 16 × 4 page: cell 0 the left half, cell 1 the right half (a 4:3 picture in a
// 2:1 cell: black bars), and a grid whose line runs down the last column of each
// cell, drawn above the cells.
struct TwoCells {
  TwoCells() {
    plan.width = 16;
    plan.height = 4;
    plan.layers.push_back(Camera({0, 0, 8, 4}, {0, 0, 8, 4}, Solid(8, 4, red)));
    plan.layers.push_back(Camera({8, 0, 16, 4}, {9, 0, 15, 4}, Solid(6, 4, blue)));
    PageLayer grid;
    grid.kind = PageLayer::Kind::kGrid;
    grid.argb = 0xFF7F7F7F;
    grid.lines = {{7, 0, 8, 4}, {15, 0, 16, 4}};
    plan.layers.push_back(grid);
  }
  const Rgba red{230, 30, 30, 255};
  const Rgba blue{30, 40, 220, 255};
  PagePlan plan;
};

TEST(PageComposerTest, OnlyCellsWithANewPictureAreDrawnAgain) {
  TwoCells page_of;
  PagePicture page;
  player::ComposePage(page_of.plan, page);
  ASSERT_EQ(page.width, 16u);
  EXPECT_EQ(At(page, 0, 0), page_of.red);
  EXPECT_EQ(At(page, 7, 2), kGrey);  // the grid above the picture
  EXPECT_EQ(At(page, 8, 1), kBlack);  // bar
  EXPECT_EQ(At(page, 9, 1), page_of.blue);
  EXPECT_EQ(At(page, 15, 3), kGrey);
  EXPECT_TRUE(player::PageShowsPlan(page_of.plan, page));

  // Cell 1 gets a new picture: cell 0 is left as it is (the poison stays), cell 1
  // and its grid line are drawn again.
  Poison(page, 1, 1);
  Poison(page, 10, 1);
  Poison(page, 15, 0);
  const Rgba green{30, 200, 40, 255};
  page_of.plan.layers[1].picture = Solid(6, 4, green);
  EXPECT_FALSE(player::PageShowsPlan(page_of.plan, page));
  player::ComposePage(page_of.plan, page);
  EXPECT_EQ(At(page, 1, 1), kPoison);
  EXPECT_EQ(At(page, 10, 1), green);
  EXPECT_EQ(At(page, 15, 0), kGrey);
  EXPECT_TRUE(player::PageShowsPlan(page_of.plan, page));

  // Nothing new: nothing drawn.
  player::ComposePage(page_of.plan, page);
  EXPECT_EQ(At(page, 1, 1), kPoison);
}

TEST(PageComposerTest, NewPlacesRedrawTheWholePage) {
  TwoCells page_of;
  PagePicture page;
  player::ComposePage(page_of.plan, page);
  Poison(page, 1, 1);
  page_of.plan.layers[2].lines.pop_back();  // another grid
  player::ComposePage(page_of.plan, page);
  EXPECT_EQ(At(page, 1, 1), page_of.red);
  EXPECT_EQ(At(page, 15, 0), kBlack);  // no line: the bar beside the picture

  // A new size: everything anew.
  page_of.plan.width = 32;
  player::ComposePage(page_of.plan, page);
  EXPECT_EQ(page.width, 32u);
  EXPECT_EQ(page.pixels.size(), 32u * 4 * 4);
  EXPECT_EQ(At(page, 20, 1), kBlack);
}

TEST(PageComposerTest, PicturesOfAnotherSizeAreScaledAndACellWithoutOneIsBlack) {
  TwoCells page_of;
  page_of.plan.layers[0].picture = Solid(2, 1, page_of.red);  // scaled up into 8 × 4
  PagePicture page;
  player::ComposePage(page_of.plan, page);
  for (int x = 0; x < 7; ++x) {
    EXPECT_TRUE(Near(At(page, x, 0), page_of.red)) << x;
    EXPECT_TRUE(Near(At(page, x, 3), page_of.red)) << x;
  }
  // The picture goes: its cell turns black, its grid line stays.
  page_of.plan.layers[0].picture = nullptr;
  page_of.plan.layers[0].placed = PixelRect{};
  player::ComposePage(page_of.plan, page);
  EXPECT_EQ(At(page, 3, 2), kBlack);
  EXPECT_EQ(At(page, 7, 2), kGrey);
  EXPECT_EQ(At(page, 10, 2), page_of.blue);
}

// A cell on its own: a 4:3 picture in a 16:9 cell gets black bars left and right,
// stretched it fills the cell; without a picture the cell is black.
TEST(PageComposerTest, ACellAloneFitsOrStretchesItsPicture) {
  constexpr Rgba kRed{200, 0, 0, 255};
  const auto picture = Solid(40, 30, kRed);
  struct Case {
    bool stretched;
    Rgba left_edge;
  };
  for (const Case& c : {Case{false, kBlack}, Case{true, kRed}}) {
    SCOPED_TRACE(c.stretched ? "stretched" : "fitted");
    PagePicture cell;
    player::ComposeCameraCell(picture, 64, 36, c.stretched, cell);
    ASSERT_EQ(cell.pixels.size(), size_t{64} * 36 * 4);
    EXPECT_TRUE(Near(At(cell, 32, 18), kRed));
    EXPECT_TRUE(Near(At(cell, 1, 18), c.left_edge));
    EXPECT_TRUE(Near(At(cell, 62, 18), c.left_edge));
    EXPECT_TRUE(Near(At(cell, 32, 0), kRed)) << "the picture reaches the top";
  }
  PagePicture empty;
  player::ComposeCameraCell(nullptr, 16, 9, false, empty);
  ASSERT_EQ(empty.pixels.size(), size_t{16} * 9 * 4);
  EXPECT_EQ(At(empty, 8, 4), kBlack);
}

}  // namespace page_composer_test
