#pragma once

// Qt's own texts (the file picker's labels and buttons, the standard dialogs' buttons) in the
// application's language, from the translations Qt installs beside itself. One set is installed
// at a time; a language Qt has no texts for leaves Qt's English.

#include <QString>

namespace stelo {

class QtTranslations {
public:
    // localeName as the catalogs name it ("de", "zh_CN"); false when Qt has no texts for it or
    // there is no application object yet.
    static bool install(const QString &localeName);
};

} // namespace stelo
