#pragma once

// The request envelope {"head", "body"}. The head describes the application and the request
// with thirteen keys in a fixed order; the body is the endpoint's request bean.

#include "utils/json/ordered_json.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <optional>

namespace stelo {

struct CommonRequestHead {
    std::optional<QString> androidId;
    QString manufacture;
    QString model;
    QString manufactureName = QStringLiteral("microsoft");
    QString modelName = QStringLiteral("x86");
    QString appName;
    qint64 appVersionCode = 0;
    QString appVersionName;
    qint64 seq = 0;
    qint64 timestamp = 0;
    std::optional<QString> region;
    QString language;
    QString deviceKey;

    OrderedJson toJson() const;
};

struct CommonRequest {
    CommonRequestHead head;
    OrderedJson body;

    OrderedJson toJson() const;
};

// The request sequence number: 0 at start, one more before each request is wrapped. It only
// grows, and overlapping requests get distinct numbers.
class RequestSequence {
public:
    static RequestSequence &processWide();

    qint64 next() { return ++m_value; }
    qint64 current() const { return m_value.load(); }

private:
    std::atomic<qint64> m_value{0};
};

} // namespace stelo
