#pragma once

// The pinyin syllable of every ideograph of the CJK block U+4E00..U+9FA5, made once on a worker
// at start-up: making ICU's transliterator and running it over the block takes a few hundred
// milliseconds, which the first search or alphabetical sort would otherwise spend on the UI
// thread. Once made, the table is read from any thread without locks.

#include "manager/base/base_async_mgr.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace stelo {

class PinyinTable : public BaseAsyncMgr {
    Q_OBJECT

public:
    static constexpr char16_t kFirst = 0x4E00;
    static constexpr char16_t kLast = 0x9FA5;

    static PinyinTable &getInstance();

    // The syllable of the ideograph (empty when it has none); none while the table is not made
    // yet or for a character outside the block.
    std::optional<QString> syllableOf(QChar ideograph) const;

    // The table as the worker makes it, index 0 for kFirst.
    static std::vector<QString> build();

protected:
    QCoro::Task<> initInternal() override;

private:
    PinyinTable() = default;

    std::atomic<std::shared_ptr<const std::vector<QString>>> m_syllables;
};

} // namespace stelo
