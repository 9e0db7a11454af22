#pragma once

// What a VDF document (Valve's key-value text format) decodes to: texts, numbers, booleans,
// null, and nested maps whose keys keep the order in which they first appeared.

#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace stelo {

class VdfMap;

class VdfValue {
public:
    enum class Kind { null, boolean, integer, real, text, map };

    // Null.
    VdfValue() = default;
    // A nested map.
    explicit VdfValue(std::shared_ptr<VdfMap> map);
    // The value a document's text stands for: an integer or floating-point number, true, false,
    // null, or else the text itself.
    static VdfValue fromWritten(QStringView written);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }
    bool isMap() const { return kind() == Kind::map; }
    bool isText() const { return kind() == Kind::text; }

    // The value as the document wrote it; "" for a map.
    QString written() const;
    // Null unless the value is of that kind.
    const QString *text() const { return std::get_if<QString>(&m_data); }
    std::optional<qint64> integer() const;
    std::optional<double> real() const;
    std::optional<bool> boolean() const;
    const VdfMap *map() const;
    VdfMap *map();

    // An integer in decimal digits; any other plain value as it was written.
    QString toText() const;

    // Maps compare entry by entry, in order.
    bool operator==(const VdfValue &other) const;

private:
    friend class VdfMap;

    std::variant<std::nullptr_t, bool, qint64, double, QString, std::shared_ptr<VdfMap>> m_data = nullptr;
    // Kept (not null) only where the value's own text form differs from what was written
    // ("007", "1.50"); such a text is never empty.
    QString m_written;
};

class VdfMap {
public:
    using Entry = std::pair<QString, VdfValue>;

    VdfMap() = default;
    VdfMap(const VdfMap &) = default;
    VdfMap(VdfMap &&) noexcept = default;
    VdfMap &operator=(const VdfMap &) = default;
    VdfMap &operator=(VdfMap &&) noexcept = default;
    // Releases nested maps one after another rather than each from inside its parent, so the
    // stack does not grow with the depth of the tree.
    ~VdfMap();

    const std::vector<Entry> &entries() const { return m_entries; }
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    // The value under key, or null when there is none.
    const VdfValue *find(const QString &key) const;
    VdfValue *find(const QString &key);

    // The value under key; a key not yet present is appended with a null value (the flag says
    // so). The pointer holds until the next change of the map.
    std::pair<VdfValue *, bool> findOrAppend(const QString &key);
    // Stores value under key. A key already present keeps its place and gets the new value.
    VdfValue &insert(const QString &key, VdfValue value);

    bool operator==(const VdfMap &other) const { return m_entries == other.m_entries; }

private:
    qsizetype indexOf(const QString &key) const;
    // Moves every nested map that only this map holds onto pending.
    void detachSoleChildren(std::vector<std::shared_ptr<VdfMap>> &pending);

    std::vector<Entry> m_entries;
    // Position + 1 of each key, built once a map grows beyond a few entries; small maps are
    // searched in order. Keys come from files: Qt's string hash is seeded per process, so a file
    // cannot choose keys that share one bucket.
    QHash<QString, qsizetype> m_index;
};

} // namespace stelo
