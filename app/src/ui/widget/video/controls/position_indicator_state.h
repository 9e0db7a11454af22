#pragma once

// The position text of the controls, "position / duration", both in the format the duration asks
// for: minutes and seconds up to an hour, then hours, then days.

#include "ui/widget/video/controls/player_bound_state.h"

#include <QtQml/qqmlregistration.h>

namespace stelo {

class MaterialDesktopPositionIndicatorState : public PlayerBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit MaterialDesktopPositionIndicatorState(QObject *parent = nullptr);
    QString text() const;

    // The label of a duration in milliseconds, formatted as the reference duration asks.
    static QString label(qint64 durationMs, qint64 referenceMs);

signals:
    void textChanged();

protected:
    void bind(Player &player) override;

private:
    qint64 m_position = 0;
    qint64 m_duration = 0;
};

} // namespace stelo
