// The end-to-end tests' widget map (runner/widget_map.h) for the windows this process
// starts: every child gets a map of its own beside this process's, named by the one
// who starts it, so no two processes write one file and a test finds a given window's
// map by its name:
//   "<map>.live-extension-<id>"                 live extension window <id>
//   "<map>.live-extension-<id>-sub-window-<n>"  that window's sub render window <n>
//   "<map>.sub-window"                          the main window's sub render window
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace platform {

inline constexpr const char* kWidgetMapVariable = "CORVANE_E2E_WIDGET_MAP";
// The shown widgets' texts (runner/widget_texts.h), named for a child the same way.
inline constexpr const char* kWidgetTextsVariable = "CORVANE_E2E_WIDGET_TEXTS";

QString liveExtensionWidgetMapName(int windowId);
QString liveExtensionSubWindowWidgetMapName(int windowId, int number);
inline QString mainSubWindowWidgetMapName() { return QStringLiteral("sub-window"); }

// Points the child's map at "<this process's map>.<name>", and its texts file likewise
// when this process keeps one; nothing while this process keeps no map.
void nameChildWidgetMap(QProcessEnvironment& environment, const QString& name);

}  // namespace platform
