#include "l10n/qt_translations.h"

#include "utils/log/fe_log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace stelo {
namespace {

const char *const kTag = "QtTranslations";

// Owned here, as the application only holds a pointer to it; kept for the process's life (a
// translator that outlives the application object takes itself out of nothing).
std::unique_ptr<QTranslator> &installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool QtTranslations::install(const QString &localeName) {
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_<language>" names Qt's modules' own files, each loaded with it.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(localeName), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        log.w(kTag, QStringLiteral("no Qt texts for ") + localeName + QStringLiteral(" in ") + folder);
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}

} // namespace stelo
