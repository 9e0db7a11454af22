/*
 * Maps an item's status and version validity to a button spec and the row's chip text. button and
 * chip hold the rules for C++ use; the invokable variants wrap them for QML, turning Kind and
 * Action into their names.
 */
#include "ui/ota/ota_presenter.h"

#include "l10n/s.h"
#include "manager/ota/ota_item.h"
#include "utils/struct/version_code.h"

namespace stelo {
namespace {

using Kind = OtaButtonSpec::Kind;
using Action = OtaButtonSpec::Action;

// These names are the strings buttonFor puts in its map; none and any value outside the switch
// give "none".
QString kindName(Kind kind) {
    switch (kind) {
    case Kind::check:
        return QStringLiteral("check");
    case Kind::plain:
        return QStringLiteral("plain");
    case Kind::progress:
        return QStringLiteral("progress");
    case Kind::installing:
        return QStringLiteral("installing");
    case Kind::none:
        break;
    }
    return QStringLiteral("none");
}

QString actionName(Action action) {
    switch (action) {
    case Action::check:
        return QStringLiteral("check");
    case Action::download:
        return QStringLiteral("download");
    case Action::pause:
        return QStringLiteral("pause");
    case Action::install:
        return QStringLiteral("install");
    case Action::none:
        break;
    }
    return QStringLiteral("none");
}

} // namespace

OtaPresenter::OtaPresenter(QObject *parent)
    : QObject(parent) {}

OtaButtonSpec OtaPresenter::button(int status, bool validVersion, OtaView view) {
    const S &s = S::current();
    // The bar always speaks of an update: its module, the application, is installed.
    const bool fresh = !validVersion && view == OtaView::dialog;
    switch (status) {
    case OtaStatus::available:
        // Only the available and downloaded buttons show the red dot.
        return {Kind::plain, fresh ? s.str_download_install() : s.str_download_update(), Action::download,
                true};
    case OtaStatus::downloading:
        // An empty text with progress -1 makes the button show the item's own download percentage.
        return {Kind::progress, QString(), Action::pause, false, -1};
    case OtaStatus::paused:
        return {Kind::progress, s.str_continue(), Action::download, false, -1};
    case OtaStatus::downloaded:
        // The downloaded button stands full, at progress 1.
        return {Kind::progress, fresh ? s.str_to_install() : s.str_install_update(), Action::install, true,
                1};
    case OtaStatus::installing:
        return {Kind::installing, s.str_installing(), Action::none, false};
    default:
        break;
    }
    // Any other status, such as none or installed, leaves the bar without a button and gives the
    // dialog the check button.
    if (view == OtaView::bar) {
        return {};
    }
    return {Kind::check, s.str_check_updates(), Action::check, false};
}

QString OtaPresenter::chip(bool hasOffer, int status, bool validVersion, const QString &offerVersion) {
    const S &s = S::current();
    // For example, an offer of a valid version with status available gives
    // str_update_to(offerVersion); status installed gives str_update_to_date.
    if (hasOffer && status != OtaStatus::none && status != OtaStatus::installed) {
        return validVersion ? s.str_update_to(offerVersion) : s.str_install_to(offerVersion);
    }
    return validVersion ? s.str_update_to_date() : s.str_no_version();
}

QVariantMap OtaPresenter::buttonFor(int status, bool validVersion, bool inBar) {
    const OtaButtonSpec spec = button(status, validVersion, inBar ? OtaView::bar : OtaView::dialog);
    return {{QStringLiteral("kind"), kindName(spec.kind)},
            {QStringLiteral("text"), spec.text},
            {QStringLiteral("action"), actionName(spec.action)},
            {QStringLiteral("redDot"), spec.redDot},
            {QStringLiteral("progress"), spec.progress}};
}

QString OtaPresenter::chipFor(bool hasOffer, int status, bool validVersion, const QString &offerVersion) {
    return chip(hasOffer, status, validVersion, offerVersion);
}

bool OtaPresenter::isValidVersion(const QString &version) {
    // A null string becomes nullopt, while an empty but non-null one is passed as a value.
    return stelo::isValidVersion(version.isNull() ? std::nullopt : std::optional<QString>(version));
}

} // namespace stelo
