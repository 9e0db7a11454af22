// The pinyin table made at start-up on a worker: the same readings as ICU gives one ideograph at
// a time, read through the pinyin helpers once it is there, and from several threads at once.

#include "utils/text/pinyin.h"
#include "utils/text/pinyin_table.h"

#include "support/await.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace stelo {
namespace {

TEST(PinyinTableTest, MadeOnAWorkerWithIcusReadingsAndReadFromAnyThread) {
    PinyinTable &table = PinyinTable::getInstance();
    const bool started = test::await(table.init());
    EXPECT_TRUE(started);
    ASSERT_TRUE(table.dataReady());

    EXPECT_EQ(table.syllableOf(QChar(0x4E2D)), QStringLiteral("zhong"));
    EXPECT_EQ(table.syllableOf(QChar(0x9FA6)), std::nullopt) << "outside the block";
    EXPECT_EQ(table.syllableOf(QChar('a')), std::nullopt);
    for (char32_t unit = PinyinTable::kFirst; unit <= PinyinTable::kLast; unit += 97) {
        const QChar ideograph(static_cast<char16_t>(unit));
        EXPECT_EQ(table.syllableOf(ideograph), PinyinHelper::transliterate(ideograph)) << int(unit);
    }
    EXPECT_EQ(PinyinHelper::getPinyin(QString::fromUtf8("中国 game")), QStringLiteral("zhongguo game"));
    EXPECT_EQ(PinyinHelper::getShortPinyin(QString::fromUtf8("安装")), QStringLiteral("az"));

    std::atomic<int> mismatches = 0;
    std::vector<QThread *> readers;
    for (int i = 0; i < 4; ++i) {
        readers.push_back(QThread::create([&] {
            for (char32_t unit = PinyinTable::kFirst; unit <= PinyinTable::kLast; ++unit) {
                const std::optional<QString> syllable = table.syllableOf(QChar(static_cast<char16_t>(unit)));
                if (!syllable) {
                    ++mismatches;
                }
            }
        }));
        readers.back()->start();
    }
    for (QThread *reader : readers) {
        reader->wait();
        delete reader;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(test::await(table.init())) << "made once";
}

} // namespace
} // namespace stelo
