#pragma once

// Sort keys for display names: Latin names first, then Chinese names by the initial of their
// pinyin reading, then everything else.

#include <QString>

namespace stelo {

struct SortInfo {
    // 0: begins with a Latin letter, 1: with a Chinese ideograph, 2: anything else or empty.
    int kind = 2;
    // Lower case: the first character (kinds 0 and 2) or its pinyin initial (kind 1).
    QString letter;

    friend bool operator==(const SortInfo &a, const SortInfo &b) = default;
    // By kind, then by letter as UTF-16 code units.
    friend bool operator<(const SortInfo &a, const SortInfo &b) {
        return a.kind != b.kind ? a.kind < b.kind : a.letter < b.letter;
    }
};

SortInfo getSortInfo(const QString &name);

} // namespace stelo
