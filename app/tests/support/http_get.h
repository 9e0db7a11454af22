#pragma once

// A plain GET of a whole reply, for tests of the servers the application talks to.

#include "support/await.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace stelo::test {

struct HttpReply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

inline HttpReply httpGet(QNetworkAccessManager &network, const QString &url) {
    auto fetch = [&network](QString address) -> QCoro::Task<HttpReply> {
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(address)));
        co_await reply;
        reply->deleteLater();
        co_return HttpReply{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                            reply->readAll(),
                            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
    };
    return await(fetch(url));
}

} // namespace stelo::test
