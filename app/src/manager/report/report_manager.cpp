#include "manager/report/report_manager.h"

#include "dimension/dimension.h"
#include "report_settings.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/consent/agreement_consent.h"
#include "utils/http/bounded_http_exchange.h"
#include "utils/log/fe_log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <exception>

namespace stelo {
namespace {

const QString kReportManagerTag = QStringLiteral("ReportManager");

QString valueText(const QVariant &value) {
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

// The map's text form for the log: "{key: value, ...}", or "null" without parameters.
QString paramsText(const std::optional<ReportParams> &params) {
    if (!params) {
        return QStringLiteral("null");
    }
    QStringList entries;
    for (const auto &[key, value] : *params) {
        entries.append(key + QStringLiteral(": ") + valueText(value));
    }
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QByteArray formBody(const ReportTarget &target, const QString &line) {
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("groupId"), target.groupId},
        {QStringLiteral("streamId"), target.streamId},
        {QStringLiteral("body"), line},
    };
    QByteArrayList pairs;
    for (const auto &[key, value] : fields) {
        pairs.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    }
    return pairs.join('&');
}

// The reply's body as text, in the charset its content type names (UTF-8 when none or unknown).
QString replyText(const HttpExchangeReply &reply) {
    const QByteArray &body = reply.body;
    for (const QByteArray &part : reply.contentType.split(';')) {
        const QByteArray parameter = part.trimmed();
        if (parameter.toLower().startsWith("charset=")) {
            QStringDecoder decoder(parameter.mid(8).replace('"', "").constData());
            if (decoder.isValid()) {
                return decoder.decode(body);
            }
        }
    }
    return QString::fromUtf8(body);
}

// The reply's field as text: a number in its shortest form ("0"), absent or null as nothing.
std::optional<QString> replyField(const QJsonObject &reply, const QString &name) {
    const QJsonValue value = reply.value(name);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return value.toVariant().toString();
}

} // namespace

ReportTarget ReportTarget::fromBuild() {
    return {QString::fromUtf8(build::reportHost) + path(), QString::fromUtf8(build::reportGroupId),
            QString::fromUtf8(build::reportStreamId)};
}

QString _formatEventParams(const std::optional<ReportParams> &params) {
    if (!params) {
        return {};
    }
    QStringList entries;
    for (const auto &[key, value] : *params) {
        QString text = valueText(value);
        text.replace(QLatin1Char(';'), QLatin1Char(',')).replace(QLatin1Char('#'), QLatin1Char(','));
        entries.append(key + QLatin1Char('#') + text);
    }
    return entries.join(QLatin1Char(';'));
}

ReportManager &ReportManager::getInstance() {
    static auto *instance = new ReportManager(ReportTarget::fromBuild(), ReportUtils::getInstance(),
                                              AgreementConsent::getInstance());
    return *instance;
}

std::unique_ptr<ReportManager> ReportManager::create(ReportTarget target, ReportUtils &utils,
                                                     AgreementConsent &consent) {
    return std::unique_ptr<ReportManager>(new ReportManager(std::move(target), utils, consent));
}

ReportManager::ReportManager(ReportTarget target, ReportUtils &utils, AgreementConsent &consent)
    : m_target(std::move(target))
    , m_utils(utils)
    , m_consent(consent) {
    connect(&m_consent, &AgreementConsent::accepted, this, &ReportManager::_sendHeldLines);
}

QCoro::Task<> ReportManager::initInternal() {
    log.d(kReportManagerTag, "init start");
    co_await _initCommonFields();
    runDetached(reportEvent(QStringLiteral("start_app")), kReportManagerTag);
    log.d(kReportManagerTag, "init end");
}

QCoro::Task<> ReportManager::_initCommonFields() {
    const OwnerGuard guard(this);
    m_commonFields = co_await guarded(guard, m_utils.initializeCommonFields());
    log.d(kReportManagerTag, QStringLiteral("commonFields initialized: ") + m_commonFields->toString());
}

QCoro::Task<ReportCommonFields> ReportManager::_getUpdatedCommonFields() {
    if (!m_commonFields) {
        co_await _initCommonFields();
    }
    co_return m_commonFields->copyWith(m_utils.freshFields());
}

QCoro::Task<bool> ReportManager::reportEvent(QString eventName, std::optional<ReportParams> params) {
    try {
        const ReportCommonFields fields = co_await _getUpdatedCommonFields();
        const QString line = fields.toCsvString(eventName, _formatEventParams(params));
        log.d(kReportManagerTag, QStringLiteral("reportEvent eventName=") + eventName +
                                     QStringLiteral(" params=") + paramsText(params));
        log.d(kReportManagerTag, QStringLiteral("reportEvent body=") + line);
        if (Dimension::getInstance().region() != Region::cn) {
            co_return false;
        }
        if (!m_consent.given() || m_sendingHeld) {
            m_heldLines.append(line);
            log.d(kReportManagerTag,
                  (m_sendingHeld ? QStringLiteral("reportEvent queued behind the held reports: ")
                                 : QStringLiteral("reportEvent held until the agreement is accepted: ")) +
                      eventName);
            co_return false;
        }
        co_return co_await _sendToFerrow(line);
    } catch (const OwnerGone &) {
        throw;
    } catch (const std::exception &error) {
        log.e(kReportManagerTag, QStringLiteral("reportEvent error: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        log.e(kReportManagerTag, QStringLiteral("reportEvent error: unknown error"));
    }
    co_return false;
}

void ReportManager::_sendHeldLines() {
    if (m_sendingHeld || m_heldLines.isEmpty()) {
        return;
    }
    log.d(kReportManagerTag,
          QStringLiteral("agreement accepted, sending %1 held reports").arg(m_heldLines.size()));
    m_sendingHeld = true;
    runDetached(_sendHeldInOrder(), kReportManagerTag);
}

QCoro::Task<> ReportManager::_sendHeldInOrder() {
    const OwnerGuard guard(this);
    while (!m_heldLines.isEmpty()) {
        co_await guarded(guard, _sendToFerrow(m_heldLines.takeFirst()));
    }
    m_sendingHeld = false;
}

QCoro::Task<bool> ReportManager::_sendToFerrow(QString line) {
    HttpExchangeRequest request;
    request.url = QUrl(m_target.url);
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = formBody(m_target, line);
    const HttpExchangeLimits limits{{}, m_target.transferTimeout, m_target.deadline, m_target.maxReplyBytes};
    const QPointer<BoundedHttpExchange> exchange = new BoundedHttpExchange(std::move(request), limits, this);
    const auto release = qScopeGuard([exchange] {
        if (exchange) {
            exchange->deleteLater();
        }
    });
    co_await exchange->run();
    if (!exchange) {
        co_return false;
    }
    if (exchange->error()) {
        const HttpException &error = *exchange->error();
        log.e(kReportManagerTag,
              QStringLiteral("Report exception: ") + error.message() +
                  (error.error().isEmpty() ? QString() : QStringLiteral(": ") + error.error()));
        co_return false;
    }
    const HttpExchangeReply &reply = exchange->reply();
    if (reply.statusCode != 200) {
        log.w(kReportManagerTag, QStringLiteral("Report HTTP error: ") + QString::number(reply.statusCode));
        co_return false;
    }
    const QString text = replyText(reply);
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (!document.isObject()) {
        const QString why = parseError.error != QJsonParseError::NoError
                                ? parseError.errorString()
                                : QStringLiteral("not a JSON object");
        log.e(kReportManagerTag, QStringLiteral("Report exception: the reply is %1: %2").arg(why, text));
        co_return false;
    }
    const QJsonObject answer = document.object();
    const std::optional<QString> code = replyField(answer, QStringLiteral("code"));
    if (code == QStringLiteral("0")) {
        log.d(kReportManagerTag, QStringLiteral("Report success: ") + text);
        co_return true;
    }
    log.w(kReportManagerTag, QStringLiteral("Report failed with code: ") +
                                 code.value_or(QStringLiteral("null")) + QStringLiteral(", msg: ") +
                                 replyField(answer, QStringLiteral("msg")).value_or(QStringLiteral("null")));
    co_return false;
}

} // namespace stelo
