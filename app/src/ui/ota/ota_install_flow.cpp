/*
 * Runs the install of a downloaded update as coroutines. start checks the file through the
 * manager; the result ends the flow silently, reports damage, asks for confirmation or installs.
 * confirm installs directly, and cancel sets the item back to downloaded. The coroutines are
 * static and hold the flow only through a QPointer, so they keep running after the flow is
 * destroyed and then only skip its signals.
 */
#include "ui/ota/ota_install_flow.h"

#include "manager/ota/stelo_ota.h"
#include "ui/ota/ota_center.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

#include <QPointer>

namespace stelo {
namespace {

const QString kOtaInstallFlowTag = QStringLiteral("OtaBar");

} // namespace

OtaInstallFlow::OtaInstallFlow(QObject *parent)
    : QObject(parent) {}

void OtaInstallFlow::start(OtaItem *item, bool confirmWanted) {
    // The shared pointer keeps the item alive across the awaits, even if the manager drops it.
    OtaItemPtr held = OtaCenter::instance().shared(item);
    if (!held) {
        log.w(kOtaInstallFlowTag, QStringLiteral("install of an item the manager does not hold"));
        return;
    }
    runDetached(run(QPointer<OtaInstallFlow>(this), held, confirmWanted), kOtaInstallFlowTag);
}

QCoro::Task<> OtaInstallFlow::run(QPointer<OtaInstallFlow> self, OtaItemPtr item, bool confirmWanted) {
    const SteloOta::OfferCheck check = co_await OtaCenter::instance().manager().checkFileAndRollbackOta(item);
    if (check == SteloOta::OfferCheck::offerChanged) {
        // The answer that changed the offer has set the item for the new one.
        co_return;
    }
    if (check == SteloOta::OfferCheck::invalid) {
        if (self) {
            emit self->corrupted();
        }
        co_return;
    }
    // Once the flow is gone, confirmWanted is ignored and the install goes ahead.
    if (self && confirmWanted) {
        emit self->confirmNeeded(item.get());
        co_return;
    }
    co_await install(self, item);
}

// The view may go while the install runs: then the failure is only logged by the manager.
QCoro::Task<> OtaInstallFlow::install(QPointer<OtaInstallFlow> self, OtaItemPtr item) {
    // A false result means the install did not start.
    const bool started = co_await OtaCenter::instance().manager().installOneOTA(item);
    if (!started && self) {
        emit self->installFailed();
    }
}

void OtaInstallFlow::confirm(OtaItem *item) {
    if (OtaItemPtr held = OtaCenter::instance().shared(item)) {
        runDetached(install(QPointer<OtaInstallFlow>(this), held), kOtaInstallFlowTag);
    }
}

void OtaInstallFlow::cancel(OtaItem *item) {
    if (item != nullptr) {
        // Only the item's status changes; the manager is not called.
        item->updateStatus(OtaStatus::downloaded);
    }
}

} // namespace stelo
