#pragma once

// The application's backend for development and the demo: the four REST operations inside the
// {head, body} envelope, on 127.0.0.1 only, answered from the demo data set. Each operation is
// served under its path and under "/api" + path (the China hosts carry that prefix). Every
// request is logged as one line.

#include "demo_data.h"

#include <QHttpServer>
#include <QTextStream>

#include <functional>
#include <optional>

namespace stelo::devbackend {

class DevBackend {
public:
    // Usage-report lines are appended to reportFile when it is given.
    explicit DevBackend(QTextStream &log, const QString &reportFile = {});

    // Listens on 127.0.0.1 (port 0: any free port) and loads the demo data for the address it
    // got. Returns the port, or 0 when the port cannot be had.
    quint16 listen(quint16 port);
    QString origin() const;

    // The body of the reply to one operation's request body.
    QJsonObject queryOta(const QJsonObject &body) const;
    QJsonObject querySupportOtaModule(const QJsonObject &body) const;
    QJsonObject getGameFileUrl(const QJsonObject &body) const;
    QJsonObject getCustomAppInfoById(const QJsonObject &body) const;

private:
    using Operation = QJsonObject (DevBackend::*)(const QJsonObject &) const;

    void serve(const QString &path, const QString &command, Operation operation);
    QHttpServerResponse answer(const QString &command, Operation operation,
                               const QHttpServerRequest &request);

    QTextStream &m_log;
    QHttpServer m_server;
    quint16 m_port = 0;
    std::optional<DemoData> m_data;
    qint64 m_traceCounter = 0;
};

} // namespace stelo::devbackend
