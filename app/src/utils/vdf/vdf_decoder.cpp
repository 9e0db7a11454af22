#include "utils/vdf/vdf_decoder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace stelo {
namespace {

bool isTokenChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}

bool isLineTerminator(QChar c) {
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029;
}

// The end of a quoted body from pos: each character but a quote or backslash, and each
// backslash with the character after it, kept as written. Stops at a quote, at the end, or at
// a backslash with nothing it can escape (a line end): such a text never closes.
qsizetype scanQuotedBody(QStringView text, qsizetype pos) {
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (c == QLatin1Char('\\')) {
            if (pos + 1 >= text.size() || isLineTerminator(text[pos + 1])) {
                break;
            }
            pos += 2;
        } else if (c == QLatin1Char('"')) {
            break;
        } else {
            ++pos;
        }
    }
    return pos;
}

qsizetype scanToken(QStringView text, qsizetype pos) {
    while (pos < text.size() && isTokenChar(text[pos])) {
        ++pos;
    }
    return pos;
}

// The start of a key line: a quoted key of at least one character or a bare lower-case token,
// then optionally, after blanks or tabs, a quoted value (possibly empty, possibly not yet
// closed) or a bare token. Whatever follows is ignored.
struct KeyLine {
    enum class Value { none, quoted, bare };

    QStringView key;
    Value value = Value::none;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
    // Of a quoted value: whether its closing quote is there.
    bool closed = false;
};

std::optional<KeyLine> matchKeyLine(QStringView text) {
    KeyLine line;
    qsizetype pos = 0;
    if (!text.isEmpty() && text[0] == QLatin1Char('"')) {
        const qsizetype end = scanQuotedBody(text, 1);
        if (end == 1 || end >= text.size() || text[end] != QLatin1Char('"')) {
            return std::nullopt;
        }
        line.key = text.mid(1, end - 1);
        pos = end + 1;
    } else {
        pos = scanToken(text, 0);
        if (pos == 0) {
            return std::nullopt;
        }
        line.key = text.left(pos);
    }
    while (pos < text.size() && (text[pos] == QLatin1Char(' ') || text[pos] == QLatin1Char('\t'))) {
        ++pos;
    }
    if (pos < text.size() && text[pos] == QLatin1Char('"')) {
        line.value = KeyLine::Value::quoted;
        line.valueStart = pos + 1;
        line.valueEnd = scanQuotedBody(text, pos + 1);
        line.closed = line.valueEnd < text.size() && text[line.valueEnd] == QLatin1Char('"');
    } else if (pos < text.size() && isTokenChar(text[pos])) {
        line.value = KeyLine::Value::bare;
        line.valueStart = pos;
        line.valueEnd = scanToken(text, pos);
    }
    return line;
}

QString invalidSyntax(qsizetype lineNumber) {
    return QStringLiteral("Invalid syntax on line %1.").arg(lineNumber);
}

// The document split at each line feed, handed out one line at a time.
class Lines {
public:
    explicit Lines(QStringView input)
        : m_input(input) {}

    bool next(QStringView *line) {
        if (m_pos > m_input.size()) {
            return false;
        }
        qsizetype end = m_input.indexOf(QLatin1Char('\n'), m_pos);
        if (end < 0) {
            end = m_input.size();
        }
        *line = m_input.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        ++m_number;
        return true;
    }
    qsizetype number() const { return m_number; }

private:
    QStringView m_input;
    qsizetype m_pos = 0;
    qsizetype m_number = 0;
};

// Keys repeat throughout a document ("name", "path", "size"): a repeated key shares one string
// rather than allocating its own. A small table where a newer key takes the place of an older.
// Keys that share a slot only cost a copy each, so a plain FNV-1a picks the slot: it is cheaper
// than a seeded hash, and nothing here grows with a chain.
class KeyCache {
public:
    QString get(QStringView key) {
        QString &slot = m_slots[slotOf(key)];
        if (slot != key) {
            slot = key.toString();
        }
        return slot;
    }

private:
    static constexpr std::size_t kSlots = 256;

    static std::size_t slotOf(QStringView key) {
        std::uint64_t hash = 14695981039346656037ULL;
        for (const QChar c : key) {
            hash = (hash ^ c.unicode()) * 1099511628211ULL;
        }
        return hash % kSlots;
    }

    std::array<QString, kSlots> m_slots;
};

class Decoding {
public:
    explicit Decoding(QStringView input)
        : m_lines(input) {
        m_stack.push_back(&m_root);
    }

    VdfMap run() {
        QStringView raw;
        while (m_lines.next(&raw)) {
            line(raw.trimmed());
        }
        if (m_stack.size() != 1) {
            throw VdfFormatError(QStringLiteral("Open parentheses somewhere."));
        }
        return std::move(m_root);
    }

private:
    void line(QStringView t) {
        const bool opensComment = t.startsWith(QLatin1String("/*"));
        const bool closesComment = t.endsWith(QLatin1String("*/"));
        if (opensComment || closesComment) {
            if (!(opensComment && closesComment)) {
                m_inComment = opensComment;
            }
            return;
        }
        if (m_inComment || t.isEmpty() || t.startsWith(QLatin1Char('/'))) {
            return;
        }
        if (t.startsWith(QLatin1Char('{'))) {
            m_awaitingBrace = false;
            return;
        }
        if (m_awaitingBrace) {
            throw VdfFormatError(invalidSyntax(m_lines.number()));
        }
        if (t.startsWith(QLatin1Char('}'))) {
            if (m_stack.empty()) {
                throw VdfFormatError(invalidSyntax(m_lines.number()));
            }
            m_stack.pop_back();
            return;
        }
        keyLine(t);
    }

    void keyLine(QStringView t) {
        const qsizetype firstLine = m_lines.number();
        const std::optional<KeyLine> match = matchKeyLine(t);
        // A section over a plain value (a null top) or a key after the root was closed.
        if (!match || m_stack.empty() || m_stack.back() == nullptr) {
            throw VdfFormatError(invalidSyntax(firstLine));
        }
        VdfMap &top = *m_stack.back();
        const QString key = m_keys.get(match->key);
        switch (match->value) {
        case KeyLine::Value::none:
            openSection(top, key);
            return;
        case KeyLine::Value::bare:
            top.insert(key,
                       VdfValue::fromWritten(t.mid(match->valueStart, match->valueEnd - match->valueStart)));
            return;
        case KeyLine::Value::quoted:
            if (match->closed) {
                top.insert(key, VdfValue::fromWritten(
                                    t.mid(match->valueStart, match->valueEnd - match->valueStart)));
            } else {
                top.insert(key, VdfValue::fromWritten(continuedValue(t, *match, firstLine)));
            }
            return;
        }
    }

    void openSection(VdfMap &top, const QString &key) {
        // The root is on the stack too.
        if (static_cast<qsizetype>(m_stack.size()) > VdfDecoder::maxDepth) {
            throw VdfFormatError(QStringLiteral("Nested too deeply on line %1.").arg(m_lines.number()));
        }
        VdfValue *entry = top.findOrAppend(key).first;
        if (entry->isNull()) {
            *entry = VdfValue(std::make_shared<VdfMap>());
        }
        m_stack.push_back(entry->map());
        m_awaitingBrace = true;
    }

    // A quoted value that goes on over the next lines, joined by line feeds as they stand.
    QString continuedValue(QStringView t, const KeyLine &match, qsizetype firstLine) {
        QString text = t.toString();
        qsizetype end = match.valueEnd;
        QStringView raw;
        // A value stopped at a backslash with nothing to escape never closes.
        while (end == text.size() && m_lines.next(&raw)) {
            text.append(QLatin1Char('\n'));
            text.append(raw);
            end = scanQuotedBody(text, end);
        }
        if (end >= text.size() || text[end] != QLatin1Char('"')) {
            throw VdfFormatError(QStringLiteral("Unclosed quote from line %1.").arg(firstLine));
        }
        return text.mid(match.valueStart, end - match.valueStart);
    }

    Lines m_lines;
    KeyCache m_keys;
    VdfMap m_root;
    // The open sections, innermost last; null for a section named like a plain value.
    std::vector<VdfMap *> m_stack;
    bool m_inComment = false;
    bool m_awaitingBrace = false;
};

} // namespace

VdfMap VdfDecoder::convert(QStringView input) const {
    return Decoding(input).run();
}

} // namespace stelo
