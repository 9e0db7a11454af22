#pragma once

// The reply envelope: a required "head" object and the endpoint's reply bean under "body"
// (null when the reply has none).

#include "utils/json/json_read.h"
#include "utils/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace stelo {

struct CommonResponseHead {
    qint64 ret = 0;
    QString errorMsg;
    QString version;
    QString cmd;
    qint64 timeStamp = 0;
    qint64 seq = 0;
    QString traceId;

    // Absent or null keys take their defaults; a value of another type is a decoding error.
    static CommonResponseHead fromJson(const QJsonObject &json);
    OrderedJson toJson() const;
};

template <typename Body> struct CommonResponse {
    CommonResponseHead head;
    std::optional<Body> body;

    static CommonResponse fromJson(const QJsonObject &json) {
        const std::optional<QJsonObject> head = json::optionalObject(json, QStringLiteral("head"));
        if (!head) {
            throw JsonDecodeError(QStringLiteral("\"head\" is required but missing"));
        }
        CommonResponse response;
        response.head = CommonResponseHead::fromJson(*head);
        if (const std::optional<QJsonObject> body = json::optionalObject(json, QStringLiteral("body"))) {
            response.body = Body::fromJson(*body);
        }
        return response;
    }
};

} // namespace stelo
