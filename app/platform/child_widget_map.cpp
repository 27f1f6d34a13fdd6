/*
 * Builds the map names of child windows and puts them into a child's environment, appended to this
 * process's own names.
 */
#include "platform/child_widget_map.h"

namespace platform {

QString liveExtensionWidgetMapName(int windowId) { return QStringLiteral("live-extension-%1").arg(windowId); }

QString liveExtensionSubWindowWidgetMapName(int windowId, int number) {
  // Window 3 with number 1 gives "live-extension-3-sub-window-1".
  return liveExtensionWidgetMapName(windowId) + QStringLiteral("-sub-window-%1").arg(number);
}

void nameChildWidgetMap(QProcessEnvironment& environment, const QString& name) {
  const QString own = qEnvironmentVariable(kWidgetMapVariable);
  // Without an own map the child's environment stays untouched, and the texts variable is not
  // looked at either.
  if (own.isEmpty() || name.isEmpty()) return;
  environment.insert(QString::fromLatin1(kWidgetMapVariable), own + u'.' + name);
  if (const QString texts = qEnvironmentVariable(kWidgetTextsVariable); !texts.isEmpty())
    environment.insert(QString::fromLatin1(kWidgetTextsVariable), texts + u'.' + name);
}

}  // namespace platform
