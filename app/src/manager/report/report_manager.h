#pragma once

// Usage reports: each event becomes one line of the device's common fields, the event's name,
// its parameters and the time, posted as a form to the ingestion endpoint. Only the China
// edition sends; elsewhere the line is built and logged only. The lines carry device data, so
// until the user has agreed to the privacy policy they are held in memory, in their order, and
// sent once the agreement is accepted; a run that ends before drops them. Nothing is retried or
// stored: an event that cannot be sent is dropped with a log line.

#include "manager/base/base_async_mgr.h"
#include "manager/report/report_common_fields.h"
#include "manager/report/report_params.h"
#include "manager/report/report_utils.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace stelo {

class AgreementConsent;

// Where the lines go. The address and the identifiers are build settings and never logged.
struct ReportTarget {
    QString url;
    QString groupId;
    QString streamId;
    // A stalled connection is given up after this long without data.
    std::chrono::milliseconds transferTimeout{30000};
    // However steadily an answer trickles in, the exchange ends after this long.
    std::chrono::milliseconds deadline{60000};
    // The endpoint answers with a short JSON object; anything much larger is not its answer.
    qint64 maxReplyBytes = 64 * 1024;

    static QString path() { return QStringLiteral("/bexa2nd/dataproxy/message"); }
    // The build's host with the endpoint's path, and the build's identifiers.
    static ReportTarget fromBuild();
};

class ReportManager : public BaseAsyncMgr {
    Q_OBJECT

public:
    static ReportManager &getInstance();
    // A separate instance for tests; utils and consent must outlive it.
    static std::unique_ptr<ReportManager> create(ReportTarget target, ReportUtils &utils,
                                                 AgreementConsent &consent);

    // Reports one usage event; true when the endpoint accepted it, false also for a line held
    // until the agreement is accepted. Never throws; callers do not wait for it.
    QCoro::Task<bool> reportEvent(QString eventName, std::optional<ReportParams> params = std::nullopt);

protected:
    QCoro::Task<> initInternal() override;

private:
    ReportManager(ReportTarget target, ReportUtils &utils, AgreementConsent &consent);

    QCoro::Task<ReportCommonFields> _getUpdatedCommonFields();
    QCoro::Task<> _initCommonFields();
    QCoro::Task<bool> _sendToFerrow(QString line);
    void _sendHeldLines();
    QCoro::Task<> _sendHeldInOrder();

    ReportTarget m_target;
    ReportUtils &m_utils;
    AgreementConsent &m_consent;
    std::optional<ReportCommonFields> m_commonFields;
    // Lines waiting for the agreement, oldest first; while they go out, newer lines queue behind.
    QStringList m_heldLines;
    bool m_sendingHeld = false;
};

// The parameter text of a line: "key#value" joined by ";" in the given order, a null value as
// "null". A ";" or "#" inside a value becomes ",", so it cannot split the entry.
QString _formatEventParams(const std::optional<ReportParams> &params);

} // namespace stelo
