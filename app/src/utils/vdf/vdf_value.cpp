/*
 * Turns the text of a VDF value into a typed value and keeps decoded entries in maps that preserve
 * first-appearance order. fromWritten tries an integer, then a floating-point number, then the
 * words true, false, null and undefined, and otherwise keeps the text. Where the typed value would
 * print differently from the source, the source text is kept so written() can give it back. A
 * VdfMap stores its entries in a vector and adds a hash from key to position once it grows past
 * eight entries; findOrAppend keeps the two in step. Nested maps are held by shared_ptr, and the
 * destructor frees them through a work list instead of by recursion.
 */
#include "utils/vdf/vdf_value.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <locale.h>

namespace stelo {
namespace {

// A map gets its hash index on the append that takes it past this many entries, so on the ninth;
// up to eight entries, lookups scan linearly with sameKey.
constexpr qsizetype kIndexThreshold = 8;
// Room reserved on a map's first append, so the first few entries do not each reallocate.
constexpr std::size_t kFirstCapacity = 4;

// Repeated keys share their text (the decoder hands out one string per key), so most equal keys
// are found by their address; unequal keys mostly differ in length.
bool sameKey(const QString &a, const QString &b) {
    // Compares UTF-16 code units exactly, with no case folding or normalisation, so "Path" and
    // "path" are different keys.
    return a.size() == b.size() && (a.constData() == b.constData() ||
                                    std::memcmp(a.constData(), b.constData(),
                                                static_cast<std::size_t>(a.size()) * sizeof(QChar)) == 0);
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Returns -1 for any non-hex character, which parseInteger treats as "not a number".
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'a' && u <= 'f') {
        return u - 'a' + 10;
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

// Optional sign, then decimal digits or "0x"/"0X" and hexadecimal digits. A value outside the
// 64-bit range is not an integer (a decimal one may still read as a floating-point number).
std::optional<qint64> parseInteger(QStringView s) {
    bool negative = false;
    if (!s.isEmpty() && (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-'))) {
        negative = s[0] == QLatin1Char('-');
        s = s.mid(1);
    }
    int base = 10;
    // The prefix needs at least one digit after it: "0x" alone stays decimal and then fails on the
    // "x".
    if (s.size() > 2 && s[0] == QLatin1Char('0') && (s[1] == QLatin1Char('x') || s[1] == QLatin1Char('X'))) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty()) {
        return std::nullopt;
    }
    // Accumulated as a negative number, whose range holds the smallest value too.
    const qint64 min = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (QChar c : s) {
        const int digit = base == 16 ? hexDigit(c) : (isDigit(c) ? c.unicode() - '0' : -1);
        if (digit < 0) {
            return std::nullopt;
        }
        // Refuses a digit that would take value * base - digit below the 64-bit minimum, checked
        // before multiplying so nothing overflows. Example: "0x1F" gives 0 * 16 - 1 = -1, then -1
        // * 16 - 15 = -31, negated below to 31.
        if (value < (min + digit) / base) {
            return std::nullopt;
        }
        value = value * base - digit;
    }
    // The minimum has no positive counterpart: "9223372036854775808" accumulates to exactly the
    // minimum and is refused here, while "-9223372036854775808" is kept.
    if (!negative) {
        if (value == min) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

qsizetype skipDigits(QStringView s, qsizetype pos) {
    while (pos < s.size() && isDigit(s[pos])) {
        ++pos;
    }
    return pos;
}

// Optional sign, then "NaN", "Infinity", or digits with an optional fraction and exponent
// ("1.", ".5" and "2e-3" included). Too large a number is an infinity.
std::optional<double> parseReal(QStringView s) {
    qsizetype pos = 0;
    bool negative = false;
    if (!s.isEmpty() && (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-'))) {
        negative = s[0] == QLatin1Char('-');
        pos = 1;
    }
    const QStringView rest = s.mid(pos);
    // The sign has already been stepped over, so "-NaN" is a plain NaN while "-Infinity" keeps its
    // sign.
    if (rest == QLatin1String("NaN")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (rest == QLatin1String("Infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    const qsizetype intEnd = skipDigits(s, pos);
    qsizetype end = intEnd;
    // At least one digit before or after the point is needed: "1." and ".5" pass, a lone "." does
    // not.
    bool digits = intEnd > pos;
    if (end < s.size() && s[end] == QLatin1Char('.')) {
        const qsizetype fractionEnd = skipDigits(s, end + 1);
        digits = digits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!digits) {
        return std::nullopt;
    }
    if (end < s.size() && (s[end] == QLatin1Char('e') || s[end] == QLatin1Char('E'))) {
        qsizetype exponent = end + 1;
        if (exponent < s.size() && (s[exponent] == QLatin1Char('+') || s[exponent] == QLatin1Char('-'))) {
            ++exponent;
        }
        const qsizetype exponentEnd = skipDigits(s, exponent);
        // An "e" must be followed by digits after its optional sign: "2e" and "2e+" are refused.
        if (exponentEnd == exponent) {
            return std::nullopt;
        }
        end = exponentEnd;
    }
    // Any trailing character, a space included, makes the text not a number; fromWritten trims
    // before calling.
    if (end != s.size()) {
        return std::nullopt;
    }
    // strtod under the C locale, whatever the process locale says about decimal points.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    // Only a sign, digits, a point and an exponent reach here, so the Latin-1 conversion loses
    // nothing and strtod_l reads the whole buffer.
    const QByteArray ascii = s.toLatin1();
    return strtod_l(ascii.constData(), nullptr, cLocale);
}

// Digits as the number's own text form writes them: no sign but "-", no leading zero, no blanks.
bool isPlainDecimal(QStringView s) {
    // Examples: "42" and "-12" are plain; "-0", "007", "+5" and " 7" are not, so fromWritten keeps
    // their written text.
    if (!s.isEmpty() && s[0] == QLatin1Char('-')) {
        s = s.mid(1);
        if (s == QLatin1String("0")) {
            return false;
        }
    }
    if (s.isEmpty() || (s[0] == QLatin1Char('0') && s.size() > 1)) {
        return false;
    }
    for (const QChar c : s) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

// A first-character filter, so that most texts, such as paths and names, skip both number parsers;
// '.' admits ".5", while 'N' and 'I' admit NaN and Infinity.
bool couldBeNumber(QChar first) {
    return isDigit(first) || first == QLatin1Char('+') || first == QLatin1Char('-') ||
           first == QLatin1Char('.') || first == QLatin1Char('N') || first == QLatin1Char('I');
}

} // namespace

VdfValue::VdfValue(std::shared_ptr<VdfMap> map)
    : m_data(std::move(map)) {}

// Numbers are parsed from the trimmed text, but the plain-decimal test and the kept text use
// written as given, so " 7" becomes 7 with " 7" kept. "007" is the integer 7 that keeps "007";
// "42" keeps nothing, since written() rebuilds "42".
VdfValue VdfValue::fromWritten(QStringView written) {
    VdfValue value;
    const QStringView trimmed = written.trimmed();
    if (!trimmed.isEmpty() && couldBeNumber(trimmed[0])) {
        if (const auto integer = parseInteger(trimmed)) {
            value.m_data = *integer;
            if (!isPlainDecimal(written)) {
                value.m_written = written.toString();
            }
            return value;
        }
        // A real always keeps its written text, so "1.50" comes back as "1.50" and not as a
        // reformatted double.
        if (const auto real = parseReal(trimmed)) {
            value.m_data = *real;
            value.m_written = written.toString();
            return value;
        }
    }
    // The four words are 4 to 9 characters long, so this length test skips the comparisons for
    // most texts.
    const bool wordLength = written.size() >= 4 && written.size() <= 9;
    if (wordLength && written == QLatin1String("true")) {
        value.m_data = true;
    } else if (wordLength && written == QLatin1String("false")) {
        value.m_data = false;
    } else if (wordLength && written == QLatin1String("undefined")) {
        value.m_written = written.toString();
    } else if (!wordLength || written != QLatin1String("null")) {
        value.m_data = written.toString();
    }
    return value;
}

QString VdfValue::written() const {
    // Kept text comes first; it covers every real and every non-plain number that fromWritten
    // made.
    if (!m_written.isNull()) {
        return m_written;
    }
    switch (kind()) {
    case Kind::null:
        return QStringLiteral("null");
    case Kind::boolean:
        return *boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::integer:
        return QString::number(*integer());
    case Kind::text:
        return *text();
    // A real made by fromWritten has already returned above through its kept text; a map gets a
    // null QString.
    case Kind::real:
    case Kind::map:
        break;
    }
    return {};
}

VdfValue::Kind VdfValue::kind() const {
    // The case numbers follow the order of the alternatives in m_data's variant; reordering that
    // type changes this mapping.
    switch (m_data.index()) {
    case 1:
        return Kind::boolean;
    case 2:
        return Kind::integer;
    case 3:
        return Kind::real;
    case 4:
        return Kind::text;
    case 5:
        return Kind::map;
    default:
        return Kind::null;
    }
}

std::optional<qint64> VdfValue::integer() const {
    const auto *integer = std::get_if<qint64>(&m_data);
    return integer ? std::optional(*integer) : std::nullopt;
}

std::optional<double> VdfValue::real() const {
    const auto *real = std::get_if<double>(&m_data);
    return real ? std::optional(*real) : std::nullopt;
}

std::optional<bool> VdfValue::boolean() const {
    const auto *boolean = std::get_if<bool>(&m_data);
    return boolean ? std::optional(*boolean) : std::nullopt;
}

const VdfMap *VdfValue::map() const {
    const auto *map = std::get_if<std::shared_ptr<VdfMap>>(&m_data);
    return map ? map->get() : nullptr;
}

VdfMap *VdfValue::map() {
    auto *map = std::get_if<std::shared_ptr<VdfMap>>(&m_data);
    return map ? map->get() : nullptr;
}

QString VdfValue::toText() const {
    // An integer prints in canonical digits even when it was written otherwise: "007" gives "7"
    // here but "007" from written().
    if (const auto *integer = std::get_if<qint64>(&m_data)) {
        return QString::number(*integer);
    }
    return written();
}

bool VdfValue::operator==(const VdfValue &other) const {
    // Maps compare by content through VdfMap::operator==, not by the shared_ptr in the variant,
    // which would compare addresses.
    if (isMap() || other.isMap()) {
        return isMap() && other.isMap() && *map() == *other.map();
    }
    // Other kinds need the same alternative and an equal value; kept text is ignored, so "007"
    // equals "7", and a NaN is unequal even to itself.
    return m_data == other.m_data;
}

VdfMap::~VdfMap() {
    // Each popped map is destroyed at the end of its iteration. By then its sole children have
    // already been moved to pending, so its own destructor finds only empty pointers, and tree
    // depth never becomes stack depth.
    std::vector<std::shared_ptr<VdfMap>> pending;
    detachSoleChildren(pending);
    while (!pending.empty()) {
        const std::shared_ptr<VdfMap> map = std::move(pending.back());
        pending.pop_back();
        map->detachSoleChildren(pending);
    }
}

void VdfMap::detachSoleChildren(std::vector<std::shared_ptr<VdfMap>> &pending) {
    for (Entry &entry : m_entries) {
        auto *child = std::get_if<std::shared_ptr<VdfMap>>(&entry.second.m_data);
        // A map that a copy elsewhere still holds is released by its last holder.
        if (child != nullptr && child->use_count() == 1) {
            // Moving out leaves an empty pointer with use count 0 in the entry, so a later pass
            // over the same map pushes nothing.
            pending.push_back(std::move(*child));
        }
    }
}

qsizetype VdfMap::indexOf(const QString &key) const {
    if (!m_index.isEmpty()) {
        // Positions are stored one higher, so value()'s default of 0 means absent and comes out as
        // -1.
        return m_index.value(key, 0) - 1;
    }
    for (qsizetype i = 0; i < size(); ++i) {
        if (sameKey(m_entries[static_cast<std::size_t>(i)].first, key)) {
            return i;
        }
    }
    return -1;
}

const VdfValue *VdfMap::find(const QString &key) const {
    const qsizetype index = indexOf(key);
    return index < 0 ? nullptr : &m_entries[static_cast<std::size_t>(index)].second;
}

VdfValue *VdfMap::find(const QString &key) {
    const qsizetype index = indexOf(key);
    return index < 0 ? nullptr : &m_entries[static_cast<std::size_t>(index)].second;
}

std::pair<VdfValue *, bool> VdfMap::findOrAppend(const QString &key) {
    qsizetype index = -1;
    if (!m_index.isEmpty()) {
        // One lookup: a new key gets its slot here.
        qsizetype &slot = m_index[key];
        if (slot == 0) {
            // The new entry will sit at index size(), stored plus one: with ten entries, slot 11
            // for index 10. It is set before emplace_back so the hash and the vector stay in step.
            slot = size() + 1;
        } else {
            index = slot - 1;
        }
    } else {
        index = indexOf(key);
    }
    if (index >= 0) {
        return {&m_entries[static_cast<std::size_t>(index)].second, false};
    }
    if (m_entries.empty()) {
        m_entries.reserve(kFirstCapacity);
    }
    // emplace_back may reallocate and move every entry, which is why pointers from find and
    // findOrAppend hold only until the next change.
    m_entries.emplace_back(key, VdfValue());
    // The index is built once, on the append that makes the ninth entry, from all entries; after
    // that the branch above records each new key.
    if (m_index.isEmpty() && size() > kIndexThreshold) {
        m_index.reserve(size() * 2);
        for (qsizetype i = 0; i < size(); ++i) {
            m_index.insert(m_entries[static_cast<std::size_t>(i)].first, i + 1);
        }
    }
    return {&m_entries.back().second, true};
}

VdfValue &VdfMap::insert(const QString &key, VdfValue value) {
    // An existing key keeps its position and only its value is replaced; a new key goes at the
    // end.
    VdfValue &slot = *findOrAppend(key).first;
    slot = std::move(value);
    return slot;
}

} // namespace stelo
