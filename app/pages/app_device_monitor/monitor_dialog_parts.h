// The pieces the baby-care and people-following dialogs of the detection tab share: the header (a bold title
// and a close button that rejects the dialog) and a divider in the theme's colour.
#pragma once

#include <QString>

class QDialog;
class QFrame;
class QHBoxLayout;

namespace pages {

QHBoxLayout* dialogHeader(QDialog* dialog, const QString& title, const QString& titleName);
QFrame* dialogDivider();

}  // namespace pages
