/*
 * Builds the decorative parts of the login window as ready-made widgets: left panels, backgrounds,
 * the logo tile and the QR picture. Most of the artwork is drawn by Painted, which runs a stored
 * function at each repaint, so shapes given as fractions of the area follow the widget's size.
 * Text is laid over it with ordinary labels in a column whose stretches set the vertical position.
 * The Corvane pieces differ: they put a moving polygon widget behind the content and share one
 * panel colour. The caller places the returned widgets, which are created without a parent.
 */
#include "pages/login/login_panels.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "pages/chrome/text_marquee.h"
#include "pages/chrome/theme_access.h"
#include "pages/login/login_geometry_shared.h"
#include "pages/login/widgets/floating_polygons.h"
#include "shell/brand/app_global.h"
#include "translations/tr.h"

namespace pages {

namespace {

// The package's app name serves as a translation key, so the name shown can differ by language.
QString appName() { return shell::trKey(shell::AppGlobal::packageInfo().appName); }

// A widget that paints itself with a function.
class Painted final : public QWidget {
 public:
  // The function is kept for the widget's whole life and runs at each repaint, so what it captures
  // has to be held by value or outlive the widget.
  explicit Painted(std::function<void(QPainter&, QRect)> paint) : paint_(std::move(paint)) {}

 protected:
  // rect() is in the widget's own coordinates and starts at 0,0, which is why the paint functions
  // can use plain fractions of width and height.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint_(painter, rect());
  }

 private:
  std::function<void(QPainter&, QRect)> paint_;
};

// The size is in pixels, and colour.name() gives #RRGGBB without alpha, so a translucent colour
// would come out opaque. The transparent background lets the painted panel show behind the words.
QLabel* text(const QString& value, int size, int weight, const QColor& colour) {
  auto* label = new QLabel(value);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                           .arg(colour.name())
                           .arg(size)
                           .arg(weight));
  return label;
}

}  // namespace

// The initial is taken once, when the tile is made, so a later change of language does not reach
// it. An empty app name leaves a plain coloured tile.
QWidget* makeLogoTile(int size, QColor colour, int radius) {
  const QString initial = appName().left(1).toUpper();
  auto* tile = new Painted([colour, radius, initial](QPainter& painter, QRect area) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(area, radius, radius);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // The letter is half the tile's height: 29 pixels in a tile of 58.
    font.setPixelSize(area.height() / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(area, Qt::AlignCenter, initial);
  });
  tile->setFixedSize(size, size);
  return tile;
}

// The pattern comes from arithmetic on the cell position, not from data to encode, so each repaint
// draws the same picture. With `marked` a label band is laid across the middle.
QWidget* makeQrPicture(int size, bool marked) {
  auto* picture = new Painted([marked](QPainter& painter, QRect area) {
    painter.fillRect(area, Qt::white);
    const int cells = 25;
    // Kept fractional so that 25 cells fill the picture exactly: at 180 pixels a cell is 7.2,
    // where a whole 7 would leave 5 pixels over.
    const double cell = area.width() / double(cells);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Squares of 7, 5 and 3 cells in black, white and black leave a ring one cell wide around a
    // solid centre. The brush ends black again, as the next finder and the cells below rely on it.
    const auto finder = [&](int cx, int cy) {
      painter.drawRect(QRectF(cx * cell, cy * cell, 7 * cell, 7 * cell));
      painter.setBrush(Qt::white);
      painter.drawRect(QRectF((cx + 1) * cell, (cy + 1) * cell, 5 * cell, 5 * cell));
      painter.setBrush(Qt::black);
      painter.drawRect(QRectF((cx + 2) * cell, (cy + 2) * cell, 3 * cell, 3 * cell));
    };
    finder(0, 0);
    finder(cells - 7, 0);
    finder(0, cells - 7);
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x) {
        // Tests 8 cells, not 7, to keep a white gap of one cell between each finder and the
        // pattern.
        const bool inFinder = (x < 8 && y < 8) || (x >= cells - 8 && y < 8) || (x < 8 && y >= cells - 8);
        // About two cells in five turn black. For x = 10, y = 2 the sum is 70 + 26 + 20 = 116, and
        // 116 % 5 = 1, so the cell is filled; at y = 1 it is 93, remainder 3, and stays white.
        if (!inFinder && ((x * 7 + y * 13 + x * y) % 5 < 2)) painter.drawRect(QRectF(x * cell, y * cell, cell, cell));
      }
    if (!marked) return;
    // A picture 180 high gets a band from 72 to 108. It is drawn last, nearly opaque, so that the
    // cells under it do not disturb the text.
    const QRectF band(0, area.height() * 0.4, area.width(), area.height() * 0.2);
    painter.fillRect(band, QColor(255, 255, 255, 230));
    painter.setPen(QColor(0x60, 0x66, 0x70));
    QFont font = painter.font();
    // The floor of 9 pixels takes over when the picture is less than 120 high.
    font.setPixelSize(std::max(9, area.height() / 12));
    painter.setFont(font);
    painter.drawText(band, Qt::AlignCenter, QStringLiteral("placeholder"));
  });
  picture->setFixedSize(size, size);
  return picture;
}

// The stretches of 3 above and 4 below share the spare height, so the name, slogan and camera sit
// a little above the middle.
QWidget* makeDefaultLeftPanel() {
  auto* panel = new Painted([](QPainter& painter, QRect area) {
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, QColor(0xE8, 0xF4, 0xFB));
    gradient.setColorAt(1, QColor(0xC9, 0xE6, 0xF2));
    painter.fillRect(area, gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.drawRoundedRect(QRectF(area.width() * 0.12, area.height() * 0.18, area.width() * 0.76, area.height() * 0.64), 24, 24);
  });
  auto* column = new QVBoxLayout(panel);
  column->addStretch(3);
  column->addWidget(text(appName(), 34, 700, QColor(0x5f, 0x66, 0x6e)));
  // The slogan scrolls when the panel is too narrow for it.
  auto* slogan = new TextMarquee(text(shell::trKey("随时随地，守护您的家"), 16, 400, QColor(0x70, 0x78, 0x80)),
                                  MarqueeTiming{std::chrono::milliseconds(3000), std::chrono::milliseconds(800),
                                                std::chrono::milliseconds(1200)});
  slogan->setObjectName(QStringLiteral("sloganMarquee"));
  column->addWidget(slogan, 0, Qt::AlignHCenter);
  auto* camera = new Painted([](QPainter& painter, QRect area) {
    painter.setPen(Qt::NoPen);
    // The theme is read while painting, so a new primary colour shows at the next repaint without
    // rebuilding the panel.
    painter.setBrush(colourOf(currentTheme().primary));
    painter.drawRoundedRect(QRectF(14, 10, area.width() - 28, area.height() * 0.62), 26, 26);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(area.width() / 2.0, area.height() * 0.38), 22, 22);
    painter.setBrush(QColor(0x2b, 0x33, 0x3d));
    painter.drawEllipse(QPointF(area.width() / 2.0, area.height() * 0.38), 13, 13);
    painter.setBrush(QColor(0x9a, 0xa3, 0xad));
    // The stand starts just under the body: at a height of 112 the body ends near 79 and the stand
    // runs from about 81 to 103.
    painter.drawRect(QRectF(area.width() / 2.0 - 8, area.height() * 0.72, 16, area.height() * 0.2));
  });
  camera->setFixedSize(138, 112);
  column->addSpacing(18);
  column->addWidget(camera, 0, Qt::AlignHCenter);
  column->addStretch(4);
  return panel;
}

namespace {
// Used by both the whole-page background and the panel with its own background, so the left side
// looks the same either way.
QColor corvanePanelColour(bool dark) { return dark ? QColor(0x10, 0x15, 0x1D) : QColor(0xF7, 0xFA, 0xFE); }
}  // namespace

// Paints the left four sevenths in the panel colour and the rest in pageBackground, with one
// polygon field across both. The field sits in a layout without margins, so it follows the page's
// size without further code.
QWidget* makeWholePagePolygonBackground(bool dark, QColor pageBackground) {
  auto* page = new Painted([dark, pageBackground](QPainter& painter, QRect area) {
    // Multiplying first keeps the integer division accurate: a width of 1050 gives 600, and the
    // right part takes whatever remains, leaving no gap.
    const int left = area.width() * 4 / 7;
    painter.fillRect(QRect(area.left(), area.top(), left, area.height()), corvanePanelColour(dark));
    painter.fillRect(QRect(area.left() + left, area.top(), area.width() - left, area.height()), pageBackground);
  });
  page->setObjectName(QStringLiteral("wholePagePolygons"));
  // Clicks pass through the picture and its children to what lies beneath.
  page->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* polygons = new CorvaneFloatingPolygons(dark, loginPolygonFieldConfig(), {}, page);
  polygons->setObjectName(QStringLiteral("polygons"));
  auto* fill = new QVBoxLayout(page);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(polygons);
  return page;
}

// With ownBackground the panel fills itself and carries its own polygons; without it, it stays
// unpainted so that a picture behind it can show through.
QWidget* makeCorvaneLeftPanel(bool dark, bool ownBackground) {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("corvanePanel"));
  // The palette's Window colour set below is painted only while this is on.
  panel->setAutoFillBackground(ownBackground);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, corvanePanelColour(dark));
  panel->setPalette(palette);
  QWidget* polygons = nullptr;
  if (ownBackground) {
    // Not added to the column, because it has to lie behind the content at full size; Fitter sets
    // its geometry instead.
    polygons = new CorvaneFloatingPolygons(dark, loginPolygonFieldConfig(), {}, panel);
    polygons->setObjectName(QStringLiteral("polygons"));
  }
  auto* column = new QVBoxLayout(panel);
  auto* row = new QHBoxLayout;
  row->addWidget(makeLogoTile(58, QColor(0x08, 0x7E, 0xF5)));
  auto* name = new QLabel(appName());
  name->setStyleSheet(QStringLiteral("color: %1; font-size: 25px; font-weight: 700; background: transparent;")
                          .arg((dark ? QColor(0xDC, 0xE8, 0xF8) : QColor(0x17, 0x2B, 0x4D)).name()));
  row->addWidget(name, 1);
  column->addLayout(row);
  column->addStretch(4);
  auto* first = new QLabel(shell::trKey("看见，更安心"));
  first->setObjectName(QStringLiteral("corvaneSlogan"));
  // Longer in other languages than in Chinese: the line wraps rather than widening the
  // panel and being cut at its edge.
  first->setWordWrap(true);
  first->setStyleSheet(QStringLiteral("color: %1; font-size: 30px; font-weight: 700; background: transparent;")
                           .arg((dark ? QColor(0x4F, 0xA3, 0xFF) : QColor(0x08, 0x7E, 0xF5)).name()));
  auto* second = new QLabel(shell::trKey("你的家，尽在眼前"));
  second->setObjectName(QStringLiteral("corvaneTagline"));
  second->setWordWrap(true);
  second->setStyleSheet(QStringLiteral("color: %1; font-size: 39px; font-weight: 800; background: transparent;")
                            .arg((dark ? QColor(0xF5, 0xF7, 0xFA) : QColor(0x10, 0x2A, 0x43)).name()));
  auto* bar = new QWidget;
  bar->setFixedSize(64, 4);
  bar->setStyleSheet(QStringLiteral("background: %1;").arg((dark ? QColor(0x45, 0xD0, 0xD6) : QColor(0x13, 0xB9, 0xC7)).name()));
  column->addWidget(first);
  column->addSpacing(8);
  column->addWidget(second);
  column->addSpacing(24);
  column->addWidget(bar);
  column->addStretch(5);
  // The insets follow the panel's width; the polygons fill it.
  class Fitter final : public QObject {
   public:
    // Being a child of the panel, the filter is deleted with it. `polygons` is null when the panel
    // has no background of its own.
    Fitter(QWidget* panel, QWidget* polygons, QVBoxLayout* column) : QObject(panel), polygons_(polygons), column_(column) {
      panel->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Resize) {
        auto* panel = static_cast<QWidget*>(watched);
        if (polygons_) {
          polygons_->setGeometry(panel->rect());
          // Keeps the polygons beneath the labels and the logo tile.
          polygons_->lower();
        }
        // 9 % of the width, held between 36 and 56: a panel of 500 gets 45, one of 300 gets 36
        // instead of 27, and one of 700 gets 56 instead of 63.
        const int inset = LoginGeometryShared::corvaneInset(panel->width());
        column_->setContentsMargins(inset, 52, inset, 48);
      }
      // The event is only observed; returning true would keep the resize from the panel.
      return false;
    }

   private:
    QWidget* polygons_;
    QVBoxLayout* column_;
  };
  new Fitter(panel, polygons, column);
  return panel;
}

// The two stretches are equal, so the fixed 130 pixels below the text lift the visible group 65
// pixels above the centre. The tile's white has an alpha of 60 and lets the gradient through.
QWidget* makeZelmoraLeftPanel() {
  auto* panel = new Painted([](QPainter& painter, QRect area) {
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor(0x3A, 0x6F, 0xD8));
    gradient.setColorAt(1, QColor(0x24, 0x3E, 0x8C));
    painter.fillRect(area, gradient);
  });
  auto* column = new QVBoxLayout(panel);
  column->addStretch();
  column->addWidget(makeLogoTile(80, QColor(0xFF, 0xFF, 0xFF, 60), 16), 0, Qt::AlignHCenter);
  column->addWidget(text(appName(), 28, 700, Qt::white));
  column->addWidget(text(shell::trKey("智能看护，安心每一天"), 17, 700, Qt::white));
  column->addSpacing(130);
  column->addStretch();
  return panel;
}

QWidget* makeTebranoLeftPanel() {
  auto* panel = new Painted([](QPainter& painter, QRect area) { painter.fillRect(area, QColor(0x7C, 0x7C, 0x7C)); });
  auto* column = new QVBoxLayout(panel);
  column->addStretch();
  column->addWidget(text(appName(), 28, 700, Qt::white));
  column->addSpacing(16);
  column->addWidget(text(shell::trKey("清晰守护，一目了然"), 17, 700, Qt::white));
  column->addStretch();
  return panel;
}

// Both editions share the two faint circles and differ only in gradient.
QWidget* makeEditionBackground(bool faldor) {
  return new Painted([faldor](QPainter& painter, QRect area) {
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    if (faldor) {
      gradient.setColorAt(0, QColor(0x1B, 0x2A, 0x49));
      gradient.setColorAt(1, QColor(0x3D, 0x6B, 0x8F));
    } else {
      gradient.setColorAt(0, QColor(0xFF, 0xE3, 0xC8));
      gradient.setColorAt(1, QColor(0xF6, 0xB1, 0x9A));
    }
    painter.fillRect(area, gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 28));
    // Both radii come from the width, so the shape stays round at any proportions. At a width of
    // 1000 the centre is at 150 and the radius 250, so the circle runs off the left edge and is
    // cut there.
    painter.drawEllipse(QPointF(area.width() * 0.15, area.height() * 0.8), area.width() * 0.25, area.width() * 0.25);
    painter.drawEllipse(QPointF(area.width() * 0.9, area.height() * 0.15), area.width() * 0.18, area.width() * 0.18);
  });
}

}  // namespace pages
