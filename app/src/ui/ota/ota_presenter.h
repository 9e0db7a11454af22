#pragma once

// What an update row (in the update centre) or the update bar offers for an item: the kind of
// button, its text, what a tap does and whether the red dot shows; and the row's update chip.
// The views only draw what these give.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace stelo {

enum class OtaView { dialog, bar };

struct OtaButtonSpec {
    // none: no button; check: the outlined "Check for Updates"; plain: a brand button; progress:
    // the animated progress button (an empty text shows the percentage); installing: inert.
    enum class Kind { none, check, plain, progress, installing };
    enum class Action { none, check, download, pause, install };

    Kind kind = Kind::none;
    QString text;
    Action action = Action::none;
    bool redDot = false;
    // The progress a progress button stands at; -1 for the item's download progress.
    double progress = 0;

    bool operator==(const OtaButtonSpec &) const = default;
};

class OtaPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit OtaPresenter(QObject *parent = nullptr);

    static OtaButtonSpec button(int status, bool validVersion, OtaView view);
    static QString chip(bool hasOffer, int status, bool validVersion, const QString &offerVersion);

    // The spec as a map {kind, text, action, redDot, progress} with kind and action as their names.
    Q_INVOKABLE static QVariantMap buttonFor(int status, bool validVersion, bool inBar);
    Q_INVOKABLE static QString chipFor(bool hasOffer, int status, bool validVersion,
                                       const QString &offerVersion);
    Q_INVOKABLE static bool isValidVersion(const QString &version);
};

} // namespace stelo
