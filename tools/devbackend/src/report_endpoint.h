#pragma once

// The usage-report endpoint of the local backend: takes the form the application posts
// (groupId, streamId, body), answers as the ingestion service does, and appends each reported
// line to a file so that a demo run shows what was reported.

#include <QHttpServer>
#include <QString>
#include <QTextStream>

namespace stelo::devbackend {

// Serves "/bexa2nd/dataproxy/message". Lines go to reportFile when it is not empty.
void serveReports(QHttpServer &server, QTextStream &log, const QString &reportFile);

} // namespace stelo::devbackend
