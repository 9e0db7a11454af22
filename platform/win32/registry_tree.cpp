/*
 * Turns the text of a Wine hive file into an immutable RegistryTree. parseRegistryText reads the
 * text line by line through LineReader. Each [section] line goes to
 * RegistryTreeBuilder::ensureKey, which finds or creates the key's node through a hash map keyed
 * by parent index and folded name. Value lines are decoded by parseData and appended, in file
 * order, to the current section's node. finish then sorts children and values by folded name and
 * keeps one value per name, so that RegistryTree::child and RegistryTree::value can binary-search;
 * it must run after the last line and before any lookup.
 */
#include "win32/registry_tree.h"

#include "win32/keyed_hash.h"
#include "win32/unicode.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace stelo::win32 {
namespace {

// Only the start of the first line is compared, so further text after the header on that line is
// accepted.
constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

// Gives the digit's value in either case, or -1 for any other character; callers stop scanning at
// a negative result.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Skips spaces and tabs only; pos may end equal to line.size().
void skipBlanks(std::string_view line, std::size_t &pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
        ++pos;
    }
}

// A quoted text of the file from pos (just after the opening quote) up to the unescaped
// terminator, which pos is left after. Wine's escapes: \a \b \e \f \n \r \t \v, \x with up to
// four hex digits, up to three octal digits, and a backslash before any other character
// standing for that character. Text between escapes is UTF-8.
std::optional<std::u16string> parseQuoted(std::string_view line, std::size_t &pos, char terminator) {
    std::u16string out;
    // Plain characters are not copied one by one: runStart marks where a stretch of raw UTF-8
    // begins, and flushRun converts the whole stretch when an escape or the terminator is reached,
    // so a multibyte sequence is never split.
    std::size_t runStart = pos;
    const auto flushRun = [&](std::size_t end) {
        out += utf8ToUtf16(line.substr(runStart, end - runStart));
    };
    while (pos < line.size()) {
        const char c = line[pos];
        if (c == terminator) {
            flushRun(pos);
            ++pos;
            return out;
        }
        if (c != '\\') {
            ++pos;
            continue;
        }
        flushRun(pos);
        ++pos;
        // A backslash as the last character of the line leaves the text unterminated, and the
        // whole quote fails.
        if (pos >= line.size()) {
            return std::nullopt;
        }
        const char e = line[pos];
        switch (e) {
        case 'a':
            out.push_back(u'\a');
            ++pos;
            break;
        case 'b':
            out.push_back(u'\b');
            ++pos;
            break;
        case 'e':
            out.push_back(char16_t(27));
            ++pos;
            break;
        case 'f':
            out.push_back(u'\f');
            ++pos;
            break;
        case 'n':
            out.push_back(u'\n');
            ++pos;
            break;
        case 'r':
            out.push_back(u'\r');
            ++pos;
            break;
        case 't':
            out.push_back(u'\t');
            ++pos;
            break;
        case 'v':
            out.push_back(u'\v');
            ++pos;
            break;
        case 'x': {
            // For example, "\x41" gives u'A', while "\x" followed by a non-hex character gives a
            // literal 'x'. Because at most four digits are read, "\x12345" gives 0x1234, and the
            // '5' starts the next raw run; four digits always fit in a char16_t.
            ++pos;
            unsigned value = 0;
            int digits = 0;
            while (digits < 4 && pos < line.size() && hexDigit(line[pos]) >= 0) {
                value = value * 16 + static_cast<unsigned>(hexDigit(line[pos]));
                ++pos;
                ++digits;
            }
            out.push_back(digits == 0 ? u'x' : static_cast<char16_t>(value));
            break;
        }
        default:
            // The loop starts at e itself, so e is the first digit. For example, "\101" gives u'A'
            // and "\0" gives NUL; three octal digits reach at most 0777, which is 511.
            if (e >= '0' && e <= '7') {
                unsigned value = 0;
                for (int digits = 0; digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7';
                     ++digits) {
                    value = value * 8 + static_cast<unsigned>(line[pos] - '0');
                    ++pos;
                }
                out.push_back(static_cast<char16_t>(value));
            } else {
                // The escaped character starts the next raw run, so "\\" keeps one backslash and
                // "\"" keeps a quote. The continue skips the runStart reset below, which would
                // otherwise drop that character.
                runStart = pos;
                ++pos;
                continue;
            }
        }
        runStart = pos;
    }
    // The terminator was not found on this line, so a quoted text never spans lines.
    return std::nullopt;
}

// Encodes as UTF-16LE plus a two-byte NUL; for example, u"A" becomes 41 00 00 00. The reserve
// counts the terminator.
std::vector<std::uint8_t> textData(std::u16string_view text) {
    std::vector<std::uint8_t> data;
    data.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        data.push_back(static_cast<std::uint8_t>(c & 0xFF));
        data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

// A hexadecimal number of 1 to maxDigits digits at pos.
std::optional<std::uint32_t> parseHexNumber(std::string_view line, std::size_t &pos, int maxDigits) {
    std::uint32_t value = 0;
    int digits = 0;
    // Reading stops after maxDigits digits and leaves any further digits for the caller; a digit
    // count of zero is the only failure.
    while (digits < maxDigits && pos < line.size() && hexDigit(line[pos]) >= 0) {
        value = value * 16 + static_cast<std::uint32_t>(hexDigit(line[pos]));
        ++pos;
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return value;
}

// "01,02,ab" after "hex:" or "hex(N):"; continuation lines are already joined.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text) {
    // Blank text gives an empty byte list rather than a failure. A trailing comma is accepted:
    // "01," gives one byte, because the end is reached after the comma.
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    while (true) {
        skipBlanks(text, pos);
        if (pos >= text.size()) {
            return bytes;
        }
        // Two digits at most, so "abc" reads ab and then fails on 'c', which is not a comma.
        const auto byte = parseHexNumber(text, pos, 2);
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(*byte));
        skipBlanks(text, pos);
        if (pos >= text.size()) {
            return bytes;
        }
        if (text[pos] != ',') {
            return std::nullopt;
        }
        ++pos;
    }
}

// pos must not exceed text.size(). substr shortens a prefix that runs past the end, so the
// comparison is then simply unequal.
bool startsWith(std::string_view text, std::size_t pos, std::string_view prefix) {
    return text.substr(pos, prefix.size()) == prefix;
}

class LineReader {
public:
    explicit LineReader(std::string_view text)
        : m_text(text) {}

    // Each call yields the next line without its '\n' and without one trailing '\r'. A last line
    // without a newline is still returned, but text ending in '\n' gives no empty line after it.
    bool next(std::string_view &line) {
        if (m_pos >= m_text.size()) {
            return false;
        }
        const auto end = m_text.find('\n', m_pos);
        line = m_text.substr(m_pos, end == std::string_view::npos ? std::string_view::npos : end - m_pos);
        m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// A key's name within its parent, the way the builder finds it again.
struct ChildKey {
    std::uint32_t parent = 0;
    std::u16string foldedName;

    bool operator==(const ChildKey &other) const = default;
};

// Names come from the file: hashed with the process's secret key, so a file cannot choose
// siblings that share one bucket.
struct ChildKeyHash {
    std::size_t operator()(const ChildKey &key) const noexcept {
        // The parent index is mixed in, so that equal names under different parents hash apart.
        return keyedHash(key.foldedName) ^ (std::size_t(key.parent) * 0x9E3779B97F4A7C15ULL);
    }
};

// The components of a key path, or nothing when it is past the registry's limits.
std::optional<std::vector<std::u16string_view>> keyComponents(std::u16string_view path) {
    // At most one component more than the limit is collected: that is enough to see that a path is
    // too deep without splitting all of it. For example, 600 levels give 513 names, and the path
    // is rejected.
    std::vector<std::u16string_view> names = keyPathComponents(path, kMaxKeyDepth + 1);
    if (names.size() > kMaxKeyDepth || std::any_of(names.begin(), names.end(), [](std::u16string_view name) {
            return name.size() > kMaxKeyNameLength;
        })) {
        return std::nullopt;
    }
    return names;
}

} // namespace

// Collects nodes in m_tree while m_children maps each (parent, folded name) pair to its node
// index, so that repeated sections reuse their node. Children and values stay in insertion order
// until finish.
class RegistryTreeBuilder {
public:
    // The node of a key path, created with its missing ancestors; nothing for a path past the
    // registry's limits, whose section is skipped like any line that does not parse.
    std::optional<std::uint32_t> ensureKey(std::u16string_view path) {
        const auto names = keyComponents(path);
        if (!names) {
            return std::nullopt;
        }
        // A path with no components, such as "[]" or "[\\]", resolves to the root itself.
        std::uint32_t node = RegistryTree::root;
        for (const std::u16string_view name : *names) {
            ChildKey key{node, foldCase(name)};
            const auto found = m_children.find(key);
            if (found != m_children.end()) {
                node = found->second;
                continue;
            }
            // The new node's index is its position before push_back. m_nodes[node] is indexed only
            // after the push, because the push may reallocate the vector.
            const auto index = static_cast<std::uint32_t>(m_tree.m_nodes.size());
            RegistryKeyNode child;
            child.name = std::u16string(name);
            child.foldedName = key.foldedName;
            m_tree.m_nodes.push_back(std::move(child));
            m_tree.m_nodes[node].children.push_back(index);
            m_children.emplace(std::move(key), index);
            node = index;
        }
        return node;
    }

    RegistryKeyNode &node(std::uint32_t index) { return m_tree.m_nodes[index]; }

    // Moves the tree out, so the builder holds nothing afterwards.
    RegistryTree finish() {
        auto &nodes = m_tree.m_nodes;
        for (auto &key : nodes) {
            // ensureKey never creates two children with the same folded name, so an unstable sort
            // is enough here.
            std::sort(key.children.begin(), key.children.end(), [&](std::uint32_t a, std::uint32_t b) {
                return nodes[a].foldedName < nodes[b].foldedName;
            });
            // A name set twice keeps its last value, as writing it twice would.
            std::stable_sort(
                key.values.begin(), key.values.end(),
                [](const RegistryValue &a, const RegistryValue &b) { return a.foldedName < b.foldedName; });
            // For example, "A"=1 followed by "a"=2 stay in that order after the stable sort, and
            // the loop replaces the first with the second, leaving one value named "a".
            std::vector<RegistryValue> unique;
            unique.reserve(key.values.size());
            for (auto &value : key.values) {
                if (!unique.empty() && unique.back().foldedName == value.foldedName) {
                    unique.back() = std::move(value);
                } else {
                    unique.push_back(std::move(value));
                }
            }
            key.values = std::move(unique);
        }
        return std::move(m_tree);
    }

private:
    RegistryTree m_tree;
    std::unordered_map<ChildKey, std::uint32_t, ChildKeyHash> m_children;
};

namespace {

// The data after "=" of a value line; more lines are taken from reader for "hex" data that
// ends in a backslash.
std::optional<RegistryValue> parseData(std::string_view line, std::size_t pos, LineReader &reader) {
    RegistryValue value;
    // Choosing the kind of data by its prefix: quoted text is REG_SZ, str(N) is text of type N,
    // dword: is REG_DWORD, and hex or hex(N) is raw bytes.
    if (pos < line.size() && line[pos] == '"') {
        ++pos;
        const auto text = parseQuoted(line, pos, '"');
        if (!text) {
            return std::nullopt;
        }
        value.type = REG_SZ;
        value.data = textData(*text);
        return value;
    }
    if (startsWith(line, pos, "str(")) {
        pos += 4;
        // The type number is hexadecimal; for example, str(2):"x" gives REG_EXPAND_SZ data encoded
        // like REG_SZ.
        const auto type = parseHexNumber(line, pos, 8);
        if (!type || !startsWith(line, pos, "):\"")) {
            return std::nullopt;
        }
        pos += 3;
        const auto text = parseQuoted(line, pos, '"');
        if (!text) {
            return std::nullopt;
        }
        value.type = *type;
        value.data = textData(*text);
        return value;
    }
    if (startsWith(line, pos, "dword:")) {
        pos += 6;
        const auto number = parseHexNumber(line, pos, 8);
        if (!number) {
            return std::nullopt;
        }
        value.type = REG_DWORD;
        // Stored little-endian: dword:00000102 gives 02 01 00 00.
        for (int shift = 0; shift < 32; shift += 8) {
            value.data.push_back(static_cast<std::uint8_t>((*number >> shift) & 0xFF));
        }
        return value;
    }
    if (!startsWith(line, pos, "hex")) {
        return std::nullopt;
    }
    pos += 3;
    // A plain "hex:" is REG_BINARY. "hex(7):" gives type 7 with the bytes exactly as written.
    value.type = REG_BINARY;
    if (startsWith(line, pos, "(")) {
        ++pos;
        const auto type = parseHexNumber(line, pos, 8);
        if (!type || !startsWith(line, pos, ")")) {
            return std::nullopt;
        }
        ++pos;
        value.type = *type;
    }
    if (!startsWith(line, pos, ":")) {
        return std::nullopt;
    }
    ++pos;
    std::string joined;
    std::string_view part = line.substr(pos);
    while (true) {
        // A backslash as the last non-blank character continues the data on the next line; it and
        // the blanks after it are dropped. For example, "01,\" followed by "  02" joins to "01,
        // 02". The lines taken here never reach the main loop, and at the end of the text the data
        // gathered so far is parsed.
        const auto last = part.find_last_not_of(" \t");
        if (last == std::string_view::npos || part[last] != '\\') {
            joined += part;
            break;
        }
        joined += part.substr(0, last);
        if (!reader.next(part)) {
            break;
        }
    }
    auto bytes = parseHexBytes(joined);
    if (!bytes) {
        return std::nullopt;
    }
    value.data = std::move(*bytes);
    return value;
}

} // namespace

std::vector<std::u16string_view> keyPathComponents(std::u16string_view path, std::size_t most) {
    std::vector<std::u16string_view> names;
    std::size_t start = 0;
    // Using <= lets the last component after the final backslash be taken. Empty components from
    // doubled, leading or trailing backslashes are skipped, so "A\\\\B\\" gives A and B.
    while (start <= path.size() && names.size() < most) {
        auto end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            names.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

// Node 0 is the unnamed root, present even in an empty tree.
RegistryTree::RegistryTree()
    : m_nodes(1) {}

// foldedName must already be folded, and the children must be sorted by finish, for the binary
// search to work.
std::optional<std::uint32_t> RegistryTree::child(std::uint32_t parent, std::u16string_view foldedName) const {
    const auto &children = m_nodes[parent].children;
    const auto it = std::lower_bound(children.begin(), children.end(), foldedName,
                                     [&](std::uint32_t index, std::u16string_view name) {
                                         return std::u16string_view(m_nodes[index].foldedName) < name;
                                     });
    if (it == children.end() || m_nodes[*it].foldedName != foldedName) {
        return std::nullopt;
    }
    return *it;
}

const RegistryValue *RegistryTree::value(std::uint32_t key, std::u16string_view name) const {
    // Unlike child, this folds the name itself, so callers may pass any case.
    const std::u16string folded = foldCase(name);
    const auto &values = m_nodes[key].values;
    const auto it =
        std::lower_bound(values.begin(), values.end(), folded,
                         [](const RegistryValue &v, const std::u16string &n) { return v.foldedName < n; });
    if (it == values.end() || it->foldedName != folded) {
        return nullptr;
    }
    return &*it;
}

RegistryTree parseRegistryText(std::string_view text) {
    RegistryTreeBuilder builder;
    LineReader reader(text);
    std::string_view line;
    // A missing header or a wrong one gives a tree holding only the root.
    if (!reader.next(line) || line.substr(0, kHeader.size()) != kHeader) {
        return builder.finish();
    }
    // Unset before the first section and after a section that fails; the value lines under it are
    // dropped until a valid section starts.
    std::optional<std::uint32_t> current;
    while (reader.next(line)) {
        std::size_t pos = 0;
        skipBlanks(line, pos);
        if (pos >= line.size()) {
            continue;
        }
        const char lead = line[pos];
        if (lead == '[') {
            ++pos;
            // The key path uses the same escapes as quoted text. Anything after the closing ']' is
            // ignored.
            const auto path = parseQuoted(line, pos, ']');
            current = path ? builder.ensureKey(*path) : std::nullopt;
            continue;
        }
        if (!current) {
            continue;
        }
        if (lead == '#') {
            // Other lines starting with '#' are skipped.
            if (startsWith(line, pos, "#link")) {
                builder.node(*current).isLink = true;
            }
            continue;
        }
        std::u16string name;
        // '@' names the default value, which keeps the empty name.
        if (lead == '@') {
            ++pos;
        } else if (lead == '"') {
            ++pos;
            auto parsed = parseQuoted(line, pos, '"');
            if (!parsed) {
                continue;
            }
            name = std::move(*parsed);
        } else {
            continue;
        }
        skipBlanks(line, pos);
        if (pos >= line.size() || line[pos] != '=') {
            continue;
        }
        ++pos;
        skipBlanks(line, pos);
        auto value = parseData(line, pos, reader);
        if (!value) {
            continue;
        }
        // The name is folded before it is moved into the value.
        value->foldedName = foldCase(name);
        value->name = std::move(name);
        builder.node(*current).values.push_back(std::move(*value));
    }
    return builder.finish();
}

} // namespace stelo::win32
