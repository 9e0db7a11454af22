#include "manager/locale/locale.h"

#include <QHash>

namespace stelo {
namespace {

// Deprecated language subtags of the IANA language subtag registry and their preferred values.
const QHash<QString, QString> &deprecatedLanguages() {
    static const QHash<QString, QString> table = {
        {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
        {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
        {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"},
        {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"},
        {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
        {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"},
        {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
        {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
        {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
        {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
        {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
        {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
        {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
    };
    return table;
}

// Deprecated region subtags of the same registry that have a preferred value.
const QHash<QString, QString> &deprecatedCountries() {
    static const QHash<QString, QString> table = {
        {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
    };
    return table;
}

} // namespace

QString canonicalLanguageCode(const QString &code) {
    return deprecatedLanguages().value(code, code);
}

QString canonicalCountryCode(const QString &code) {
    return deprecatedCountries().value(code, code);
}

Locale::Locale(QString languageCode, std::optional<QString> countryCode)
    : m_languageCode(std::move(languageCode))
    , m_countryCode(std::move(countryCode)) {}

Locale Locale::fromSubtags(QString languageCode, std::optional<QString> scriptCode,
                           std::optional<QString> countryCode) {
    Locale locale(std::move(languageCode), std::move(countryCode));
    locale.m_scriptCode = std::move(scriptCode);
    return locale;
}

QString Locale::languageCode() const {
    return canonicalLanguageCode(m_languageCode);
}

std::optional<QString> Locale::countryCode() const {
    if (!m_countryCode) {
        return std::nullopt;
    }
    return canonicalCountryCode(*m_countryCode);
}

QString Locale::toString() const {
    QString text = languageCode();
    if (m_scriptCode && !m_scriptCode->isEmpty()) {
        text += QLatin1Char('_') + *m_scriptCode;
    }
    const std::optional<QString> country = countryCode();
    if (country && !country->isEmpty()) {
        text += QLatin1Char('_') + *country;
    }
    return text;
}

bool LocaleExt::equals(const Locale &a, const Locale &b) {
    return a.languageCode() == b.languageCode() && a.countryCode() == b.countryCode() &&
           a.scriptCode() == b.scriptCode();
}

} // namespace stelo
