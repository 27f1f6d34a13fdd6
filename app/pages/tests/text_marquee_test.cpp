// The login page's scrolling texts on the fake clock: in a layout too narrow for it the
// text is given less than it asks for and scrolls after the pause (the region name's
// 1 s), reaches its end after the 3 s scroll, waits and comes back in 800 ms; text that
// fits never moves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "core/clock.h"
#include "core/fake_clock.h"
#include "pages/chrome/text_marquee.h"

namespace pages::testing {
namespace text_marquee_test {

using std::chrono::milliseconds;

class TextMarqueeTest : public ::testing::Test {
 protected:
  TextMarqueeTest() : scoped_(clock_) {}
  // A shown row `width` wide holding a marquee of `text` with the region name's timing.
  TextMarquee& make(const QString& text, int width) {
    row_ = std::make_unique<QWidget>();
    auto* line = new QHBoxLayout(row_.get());
    line->setContentsMargins(0, 0, 0, 0);
    auto* marquee = new TextMarquee(new QLabel(text), MarqueeTiming{milliseconds(3000), milliseconds(800), milliseconds(1000)});
    line->addWidget(marquee);
    row_->resize(width, 30);
    row_->show();
    QApplication::processEvents();
    return *marquee;
  }
  core::FakeClock clock_;
  core::ScopedClock scoped_;
  std::unique_ptr<QWidget> row_;
};

TEST_F(TextMarqueeTest, ATooLongNameScrollsToItsEndAndBack) {
  TextMarquee& marquee = make(QStringLiteral("A region name far too long for a box of one hundred pixels"), 100);
  EXPECT_EQ(marquee.width(), 100) << "given less than it asks for";
  EXPECT_GT(marquee.sizeHint().width(), 100);
  EXPECT_EQ(marquee.height(), marquee.sizeHint().height());
  const double extent = marquee.maxExtent();
  ASSERT_GT(extent, 0);
  clock_.advance(milliseconds(999));
  EXPECT_EQ(marquee.offset(), 0) << "still through the pause";
  clock_.advance(milliseconds(1 + 3000));
  EXPECT_DOUBLE_EQ(marquee.offset(), extent);
  clock_.advance(milliseconds(999));
  EXPECT_DOUBLE_EQ(marquee.offset(), extent) << "still at the end through the pause";
  clock_.advance(milliseconds(1 + 800));
  EXPECT_EQ(marquee.offset(), 0);
}

TEST_F(TextMarqueeTest, ANameThatFitsNeverMoves) {
  TextMarquee& marquee = make(QStringLiteral("China"), 300);
  EXPECT_EQ(marquee.maxExtent(), 0);
  for (int i = 0; i < 10; ++i) {
    clock_.advance(milliseconds(1000));
    EXPECT_EQ(marquee.offset(), 0);
  }
}

}  // namespace text_marquee_test
}  // namespace pages::testing
