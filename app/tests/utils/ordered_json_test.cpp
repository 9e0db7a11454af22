#include "utils/json/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(OrderedJsonTest, MembersKeepTheirOrderAndTextIsCompact) {
    const OrderedJson value = OrderedJson::object({
        {QStringLiteral("z"), 1},
        {QStringLiteral("a"), OrderedJson::Array{true, false, nullptr, qint64(-9007199254740993)}},
        {QStringLiteral("m"), OrderedJson::object({})},
    });
    EXPECT_EQ(value.toJson(), R"({"z":1,"a":[true,false,null,-9007199254740993],"m":{}})");
}

TEST(OrderedJsonTest, TextsAreEscapedOnlyWhereJsonRequires) {
    const QString text =
        QStringLiteral("q\" b\\ /\n\t\x01 ü 漢 ") + QChar(0xD83D) + QChar(0xDE00) + QChar(0xD800) + u'x';
    const QByteArray json = OrderedJson(text).toJson();
    EXPECT_EQ(json,
              QByteArray(R"("q\" b\\ /\n\t\u0001 )") + QStringLiteral("ü 漢 😀").toUtf8() + R"(\ud800x")");
    // Anything but the unpaired surrogate reads back unchanged.
    const QJsonObject back =
        QJsonDocument::fromJson("{\"k\":" + OrderedJson(text.left(12)).toJson() + "}").object();
    EXPECT_EQ(back.value(QStringLiteral("k")).toString(), text.left(12));
}

TEST(OrderedJsonTest, FractionsAlwaysShowAFractionPartAndReadBackExactly) {
    const struct {
        double value;
        const char *text;
    } cases[] = {{0.0, "0.0"}, {1.0, "1.0"}, {0.25, "0.25"}, {0.1, "0.1"}, {-3.0, "-3.0"}, {1e21, "1e+21"}};
    for (const auto &c : cases) {
        const QByteArray json = OrderedJson::fraction(c.value).toJson();
        EXPECT_EQ(json, QByteArray(c.text));
        EXPECT_EQ(QJsonDocument::fromJson("[" + json + "]").array().at(0).toDouble(), c.value) << c.text;
    }
}

} // namespace
} // namespace stelo
