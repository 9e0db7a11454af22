#pragma once

// Decoder of Valve's key-value text format as Steam writes it (libraryfolders.vdf, *.acf):
// line by line, one key per line, a section opened by a key alone and a "{" on the next line.
// Escape sequences stay as written, so a path with doubled backslashes keeps them.

#include "utils/vdf/vdf_value.h"

#include <QString>
#include <QStringView>

#include <stdexcept>

namespace stelo {

// A document that is not valid VDF. The message is one of "Invalid syntax on line N.",
// "Open parentheses somewhere.", "Unclosed quote from line N." and "Nested too deeply on line N.".
class VdfFormatError : public std::runtime_error {
public:
    explicit VdfFormatError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
};

class VdfDecoder {
public:
    // Sections nest at most this deep; Steam's own files use a handful of levels, and a deeper
    // document (a damaged or hostile file) is refused rather than walked.
    static constexpr qsizetype maxDepth = 256;

    // The document's root map. Throws VdfFormatError.
    VdfMap convert(QStringView input) const;
};

class VdfCodec {
public:
    const VdfDecoder &decoder() const { return m_decoder; }
    // The document's root map. Throws VdfFormatError.
    VdfMap decode(QStringView input) const { return m_decoder.convert(input); }

private:
    VdfDecoder m_decoder;
};

} // namespace stelo
