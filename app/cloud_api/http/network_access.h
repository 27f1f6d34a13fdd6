// The process's one QNetworkAccessManager, made on first use on the UI thread and
// owned by the application object.
#pragma once

class QNetworkAccessManager;

namespace cloud_api::http {

QNetworkAccessManager& networkAccess();

}  // namespace cloud_api::http
