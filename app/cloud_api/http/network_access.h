// The process's one QNetworkAccessManager, on a thread of its own. Its replies live
// there too: a busy UI thread then neither holds back the start of a transfer nor
// stalls the manager, which hands each new TLS connection over to the thread of its
// reply and waits for that thread before it goes on with any other transfer.
#pragma once

#include <functional>

class QNetworkAccessManager;

namespace cloud_api::http {

// Runs `job` on the network thread (started on first use). Any thread.
void onNetworkThread(std::function<void()> job);

// The manager; on the network thread only. Deleted there, by a Qt post routine,
// while the application object still stands.
QNetworkAccessManager& networkAccess();

}  // namespace cloud_api::http
