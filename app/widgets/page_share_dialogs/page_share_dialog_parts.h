// The small parts the page-share dialogs are built from: the colours of the theme in
// effect, the drawn glyphs, the title row, labelled fields, switches, error lines, the
// filled button, the action row and the tinted guide panel.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace widgets {

inline constexpr int kDialogPadding = 24;

struct DialogPalette {
  QColor text;
  QColor secondaryText;
  QColor primary;
  QColor onPrimary;
  QColor primaryContainer;  // the primary colour when the theme has none
  QColor secondary;
  QColor tertiary;          // the secondary colour: the theme has no tertiary
  QColor surface;
  QColor outline;
  QColor error;
  QColor onError;
  QColor green;
  QColor card;
  QColor divider;
};
DialogPalette dialogPalette();

enum class DialogGlyph {
  screenShare, cast, globe, password, lock, shield, power, info, camera, ear, microphone, eye, eyeOff, edit,
  qrCode, refresh, copy, tune, locate, restart, stop, trash, person, personSearch, linkOff, close, check, star,
  starFilled, login, radar, key, history
};
QIcon glyphIcon(DialogGlyph glyph, const QColor& colour, int side = 20);
// An icon of `side` drawn by `draw` on a 24 x 24 grid with round strokes of `stroke` in
// `colour` (at twice the pixels, for sharp edges on scaled screens).
QIcon drawnGlyphIcon(const QColor& colour, int side, qreal stroke, const std::function<void(QPainter&)>& draw);
QLabel* glyphLabel(DialogGlyph glyph, const QColor& colour, int side = 20);

// The glyph and the title on one line, cut with an ellipsis.
QWidget* dialogTitleRow(DialogGlyph glyph, const QString& title, const DialogPalette& palette);
// The label over an outlined field, with an optional button at the field's end.
QWidget* labelledField(const QString& label, QLineEdit* field, const DialogPalette& palette,
                       QToolButton* trailing = nullptr);
// A hidden line in the error colour under a field.
QLabel* errorLabel(const QString& name, const DialogPalette& palette);
// A line with a glyph, a text (and a subtitle under it when given) and the switch at its
// end; the switch (the returned box) is added to `into`.
QCheckBox* dialogSwitch(QBoxLayout* into, DialogGlyph glyph, const QString& text, const QString& name, const DialogPalette& palette,
                        const QString& subtitle = {});
QPushButton* filledButton(DialogGlyph glyph, const QString& text, const QString& name, const DialogPalette& palette,
                          const QColor& fill = {}, const QColor& onFill = {});
QToolButton* glyphButton(DialogGlyph glyph, const QString& tooltip, const QString& name, const QColor& colour);
// The buttons at the bottom right, in the given order.
QHBoxLayout* actionRow(std::initializer_list<QWidget*> buttons);
// A small glyph and a wrapping text, both in the secondary text colour.
QWidget* guideLine(DialogGlyph glyph, const QString& text, const DialogPalette& palette);
// A line of text cut with an ellipsis at its width (plain text).
QLabel* elidedLabel(const QString& text, int pixelSize, bool bold, const QColor& colour, const QString& name = {});

// A lightly tinted box with an accent stripe along its left edge and an info glyph.
QWidget* makeGuidePanel(const DialogPalette& palette, QVBoxLayout** column);

}  // namespace widgets
