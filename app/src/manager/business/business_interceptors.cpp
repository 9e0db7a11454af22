/*
 * Supplies the backend client's request and reply stages. The default head source reads the
 * application locale, the wall clock and the process-wide sequence. For each request,
 * HeaderInterceptor builds a fresh head from brand, product, build and that source, then wraps the
 * object body in the envelope. StringToMapInterceptor parses a text reply into a JSON object and
 * throws when it is not one.
 */
#include "manager/business/business_interceptors.h"

#include "dimension/dimension.h"
#include "flavors/f.h"
#include "manager/environment/environment.h"
#include "manager/locale/language_region_repo.h"
#include "utils/log/fe_log.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace stelo {
namespace {

// "Brand.quorra" → "quorra".
template <typename Enum> QString enumName(Enum value) {
    // Keeps what follows the first dot; a name with no dot gives an empty string.
    return toText(value).section(QLatin1Char('.'), 1);
}

} // namespace

RequestHeadSource defaultRequestHeadSource() {
    // Before the window resolves the locale, the stored one may still be the platform's raw name
    // ("c.utf-8"); the backend only knows the application's own locales.
    return {
        [] { return LanguageRegionRepo::resolutionLocale(LanguageRegionRepo::getInstance().appLocale()); },
        [] { return QDateTime::currentMSecsSinceEpoch(); }, &RequestSequence::processWide()};
}

CommonRequestHead HeaderInterceptor::nextHead() {
    const Dimension &dimension = Dimension::getInstance();
    const Environment &environment = Environment::getInstance();
    const Locale locale = m_source.locale();

    CommonRequestHead head;
    head.manufacture = enumName(dimension.brand());
    head.model = F::requestModel();
    head.appName = enumName(dimension.product());
    head.appVersionCode = environment.buildNumber();
    head.appVersionName = environment.versionName();
    // Each call advances the shared counter, so two heads built in one process never carry the
    // same seq.
    head.seq = m_source.sequence->next();
    head.timestamp = m_source.nowMs();
    // A locale with no country, or an empty one, leaves region unset in the head.
    if (const std::optional<QString> country = locale.countryCode(); country && !country->isEmpty()) {
        head.region = *country;
    }
    head.language = locale.toString();
    return head;
}

void HeaderInterceptor::onRequest(RequestOptions &options) {
    // Non-object data is refused before a sequence number is taken, so a rejected request uses no
    // number.
    if (!options.data.isObject()) {
        throw std::invalid_argument("the request data must be a JSON object");
    }
    // The original data is moved into the envelope's body, then replaced by the whole envelope's
    // JSON.
    CommonRequest envelope{nextHead(), std::move(options.data)};
    options.data = envelope.toJson();
    log.d("HttpClient", QStringLiteral("request %1, data %2").arg(options.uri(), options.data.toText()));
}

void StringToMapInterceptor::onResponse(HttpResponse &response) {
    // Replies that already hold JSON, or hold nothing, pass through untouched for later stages.
    const QString *text = std::get_if<QString>(&response.data);
    if (text == nullptr) {
        return;
    }
    log.d("Business", QStringLiteral("response from %1, data %2").arg(response.realUri.toString(), *text));
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw std::runtime_error(QStringLiteral("the reply text is not JSON: %1 at offset %2")
                                     .arg(parseError.errorString())
                                     .arg(parseError.offset)
                                     .toStdString());
    }
    if (!document.isObject()) {
        throw std::runtime_error("the reply text is JSON but not an object");
    }
    response.data = QJsonValue(document.object());
}

} // namespace stelo
