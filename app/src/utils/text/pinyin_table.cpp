#include "utils/text/pinyin_table.h"

#include "utils/async/compute.h"
#include "utils/text/pinyin.h"

namespace stelo {

PinyinTable &PinyinTable::getInstance() {
    static auto *instance = new PinyinTable();
    return *instance;
}

std::optional<QString> PinyinTable::syllableOf(QChar ideograph) const {
    const char16_t unit = ideograph.unicode();
    if (unit < kFirst || unit > kLast) {
        return std::nullopt;
    }
    const std::shared_ptr<const std::vector<QString>> syllables = m_syllables.load(std::memory_order_acquire);
    if (!syllables) {
        return std::nullopt;
    }
    return (*syllables)[unit - kFirst];
}

std::vector<QString> PinyinTable::build() {
    std::vector<QString> syllables;
    syllables.reserve(kLast - kFirst + 1);
    for (char32_t unit = kFirst; unit <= kLast; ++unit) {
        syllables.push_back(PinyinHelper::transliterate(QChar(static_cast<char16_t>(unit))));
    }
    return syllables;
}

QCoro::Task<> PinyinTable::initInternal() {
    std::vector<QString> syllables =
        co_await _compute([](int) { return build(); }, 0, QStringLiteral("pinyinTable"));
    m_syllables.store(std::make_shared<const std::vector<QString>>(std::move(syllables)),
                      std::memory_order_release);
}

} // namespace stelo
