#pragma once

// The two font families the text styles name, registered from their files at start-up: the
// Noto CJK collection of the system and the condensed display face installed into the build
// folder. A family whose file is missing is logged and texts fall back to the default family.

#include <QList>
#include <QString>

namespace stelo {

struct FontFile {
    QString family;     // the name the styles use ("NotoSansSC-Regular")
    QString path;       // the font file
    QString fileFamily; // the family inside the file that the name stands for
};

class FontRegistry {
public:
    static QList<FontFile> defaultFonts();
    // Loads each file and makes its family answer to the style's name; false when any is missing.
    static bool registerFonts(const QList<FontFile> &fonts);
    // The default fonts, once per process.
    static void ensureRegistered();
};

} // namespace stelo
