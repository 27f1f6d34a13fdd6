// For the end-to-end tests that read what the client shows: every text of every shown
// widget, one line each: "objectName<TAB>class<TAB>named ancestor<TAB>where<TAB>text"
// (the object name "-" when it has none; tabs, returns and backslashes in the text
// escaped as \t, \n and \\), so a test can find a text shown without its translation
// and name the widget that shows it.
#pragma once

#include <QByteArray>

namespace runner {

// The texts of every shown widget of the application's windows.
QByteArray shownWidgetTexts();

}  // namespace runner
