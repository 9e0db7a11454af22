#include "ui/theme/font_registry.h"

#include "utils/log/fe_log.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace stelo {
namespace {

const QString kFontRegistryTag = QStringLiteral("FontRegistry");

bool registerFont(const FontFile &font) {
    if (!QFile::exists(font.path)) {
        log.w(
            kFontRegistryTag,
            QStringLiteral("font file missing: %1, %2 uses the default family").arg(font.path, font.family));
        return false;
    }
    const int id = QFontDatabase::addApplicationFont(font.path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || !families.contains(font.fileFamily)) {
        log.w(kFontRegistryTag,
              QStringLiteral("font file %1 has no family %2 (has %3), %4 uses the default family")
                  .arg(font.path, font.fileFamily, families.join(QLatin1Char(',')), font.family));
        return false;
    }
    QFont::insertSubstitution(font.family, font.fileFamily);
    log.d(kFontRegistryTag, QStringLiteral("font %1 from %2").arg(font.family, font.path));
    return true;
}

} // namespace

QList<FontFile> FontRegistry::defaultFonts() {
    return {
        {QStringLiteral("NotoSansSC-Regular"), QStringLiteral(STELO_NOTO_CJK_FILE),
         QStringLiteral("Noto Sans CJK SC")},
        {QStringLiteral("BarlowCondensed-Bold"), QStringLiteral(STELO_FONT_DIR "/BarlowCondensed-Bold.ttf"),
         QStringLiteral("Barlow Condensed")},
    };
}

bool FontRegistry::registerFonts(const QList<FontFile> &fonts) {
    bool all = true;
    for (const FontFile &font : fonts) {
        all = registerFont(font) && all;
    }
    return all;
}

void FontRegistry::ensureRegistered() {
    static const bool registered = registerFonts(defaultFonts());
    Q_UNUSED(registered);
}

} // namespace stelo
