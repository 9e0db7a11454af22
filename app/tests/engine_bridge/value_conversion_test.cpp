/*
 * Checks toEncodable and toQVariant against a table of paired values in both directions, including
 * the exact Qt type each conversion yields. A second test covers one-way forms for Qt values the
 * engine has no direct kind for: wide integers that fit in 32 bits, string lists, hashes, dates
 * and maps with non-text keys.
 */
#include "engine_bridge/value_conversion.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

TEST(ValueConversion, ChannelValuesAndQtValuesMatchBothWays) {
    struct Case {
        const char *name;
        QVariant qt;
        EncodableValue engine;
    };
    // Each row must convert to the other value in both directions, so each pair has only one
    // encoding.
    const std::vector<Case> cases = {
        {"null", QVariant(), EncodableValue()},
        {"bool", true, true},
        {"int", 7, int32_t(7)},
        {"large integer", qlonglong(1) << 40, int64_t(1) << 40},
        {"double", 2.5, 2.5},
        {"text", QStringLiteral("Zo\u00eb"), "Zo\xc3\xab"},
        {"bytes", QByteArray("\x01\x02", 2), std::vector<uint8_t>{1, 2}},
        {"int list", QVariant::fromValue(QList<int>{1, -1}), std::vector<int32_t>{1, -1}},
        {"int64 list", QVariant::fromValue(QList<qint64>{qint64(1) << 40}),
         std::vector<int64_t>{int64_t(1) << 40}},
        {"double list", QVariant::fromValue(QList<double>{0.5}), std::vector<double>{0.5}},
        {"float list", QVariant::fromValue(QList<float>{0.25f}), std::vector<float>{0.25f}},
        {"list", QVariantList{1, QStringLiteral("a")}, EncodableList{int32_t(1), "a"}},
        {"nested map",
         QVariantMap{{QStringLiteral("steam_570"),
                      QVariantMap{{QStringLiteral("processId"), 0}, {QStringLiteral("state"), 4}}}},
         EncodableMap{{"steam_570", EncodableMap{{"processId", int32_t(0)}, {"state", int32_t(4)}}}}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toEncodable(row.qt), row.engine);
        EXPECT_EQ(toQVariant(row.engine), row.qt);
        // Equal values can still differ in type, such as int against qlonglong, so the meta type
        // is compared too.
        EXPECT_EQ(toQVariant(row.engine).metaType(), row.qt.metaType());
    }
}

TEST(ValueConversion, QtOnlyKindsAndNonTextKeysHaveAPlainForm) {
    // A qlonglong that fits becomes int32, so converting it back gives an int, not a qlonglong.
    EXPECT_EQ(toEncodable(qlonglong(5)), EncodableValue(int32_t(5))) << "integers that fit take 32 bits";
    EXPECT_EQ(toEncodable(QStringList{QStringLiteral("a")}), EncodableValue(EncodableList{"a"}));
    EXPECT_EQ(toEncodable(QVariantHash{{QStringLiteral("k"), 1}}),
              EncodableValue(EncodableMap{{"k", int32_t(1)}}));
    // A kind with no engine counterpart becomes the null value.
    EXPECT_EQ(toEncodable(QDateTime::currentDateTime()), EncodableValue());
    // An integer key becomes its decimal text, since the Qt map has only string keys.
    EXPECT_EQ(toQVariant(EncodableMap{{int32_t(3), "three"}}),
              QVariant(QVariantMap{{QStringLiteral("3"), QStringLiteral("three")}}));
}

} // namespace
} // namespace stelo
