/*
 * Checks getSortInfo, which gives a name a kind and a letter to sort by, and the order those infos
 * put a list in. As the cases show, kind 0 is for a first letter such as a or Z, 1 for a Chinese
 * ideograph, and 2 for the rest.
 */
#include "utils/struct/sort_info.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace stelo {
namespace {

TEST(SortInfoTest, KindAndLetterOfTheFirstCharacter) {
    struct Case {
        QString name;
        int kind;
        QString letter;
    };
    // Letters are lowercased, so É gives é. Ideographs take their pinyin initial: 中 gives z.
    // Anything else gives its first UTF-16 unit, so a character beyond the Basic Multilingual
    // Plane gives its high surrogate.
    const QList<Case> cases{
        {"apple", 0, "a"},
        {"Apple", 0, "a"},
        {"Zebra", 0, "z"},
        {QString::fromUtf8("中国"), 1, "z"},
        {QString::fromUtf8("安装"), 1, "a"},
        {QString(QChar(0x4E00)), 1, "y"},
        {QString(QChar(0x9FA6)), 2, QString(QChar(0x9FA6))},
        {QString::fromUtf8("㐀"), 2, QString::fromUtf8("㐀")},
        {QString::fromUtf8("𠀀"), 2, QString(QChar(0xD840))},
        {"3D Movie", 2, "3"},
        {QString::fromUtf8("Éclair"), 2, QString::fromUtf8("é")},
        {"_x", 2, "_"},
        {"", 2, ""},
    };
    // The last ideograph of the range still counts as Chinese.
    EXPECT_EQ(getSortInfo(QString(QChar(0x9FA5))).kind, 1);
    for (const Case &c : cases) {
        const SortInfo info = getSortInfo(c.name);
        EXPECT_EQ(info.kind, c.kind) << c.name.toStdString();
        EXPECT_EQ(info.letter, c.letter) << c.name.toStdString();
    }
}

TEST(SortInfoTest, LatinFirstThenChineseByPinyinThenTheRest) {
    QStringList names{QString::fromUtf8("中国"), "3D Movie", "Zebra", QString::fromUtf8("安装"), "apple", ""};
    // The result puts kind 0, then kind 1, then kind 2 last. The empty name ends up before 3D
    // Movie, though it started after it.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return getSortInfo(a) < getSortInfo(b); });
    EXPECT_EQ(names, (QStringList{"apple", "Zebra", QString::fromUtf8("安装"), QString::fromUtf8("中国"), "",
                                  "3D Movie"}));
    EXPECT_EQ(getSortInfo("apple"), getSortInfo("Apple"));
}

} // namespace
} // namespace stelo
