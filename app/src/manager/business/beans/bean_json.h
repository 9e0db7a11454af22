/*
 * Helpers that the bean codecs share: writing an optional as its value or a default JSON value,
 * writing a list of beans through each bean's toJson, and reading a JSON array through
 * Bean::fromJson. Reading rejects the whole array at its first element that is not an object.
 */
#pragma once

// Small pieces shared by the bean readers and writers.

#include "utils/json/json_read.h"
#include "utils/json/ordered_json.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace stelo::beanjson {

template <typename T> OrderedJson nullable(const std::optional<T> &value) {
    return value ? OrderedJson(*value) : OrderedJson();
}

template <typename Bean> OrderedJson writeList(const QList<Bean> &beans) {
    OrderedJson::Array items;
    items.reserve(static_cast<std::size_t>(beans.size()));
    for (const Bean &bean : beans) {
        items.push_back(bean.toJson());
    }
    return OrderedJson(std::move(items));
}

// Every element must be an object; each is read with Bean::fromJson.
template <typename Bean> QList<Bean> readObjects(const QJsonArray &array, const QString &key) {
    QList<Bean> beans;
    beans.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject()) {
            // The key only names the array in this message; nothing is looked up by it.
            throw JsonDecodeError(QStringLiteral("elements of \"%1\" must be objects, got %2")
                                      .arg(key, json::typeName(element)));
        }
        beans.append(Bean::fromJson(element.toObject()));
    }
    return beans;
}

} // namespace stelo::beanjson
