// The look the NVR section's rows share: their section titles (16 px, bold), their
// values (14 px, one line) and the forward arrow of a cell that opens something.
#pragma once

#include <QString>

class QLabel;

namespace pages::nvr_section_look {

QLabel* sectionTitle(const QString& text, const char* name, int topMargin = 0);
QLabel* valueLabel(const char* name);
QLabel* forwardArrow();

}  // namespace pages::nvr_section_look
