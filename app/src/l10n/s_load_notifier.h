#pragma once

// Tells the interface that S.load made another catalog current, so that QML texts are read again.

#include <QObject>

namespace stelo {

class SLoadNotifier : public QObject {
    Q_OBJECT

public:
    static SLoadNotifier &instance();

signals:
    void loaded();

private:
    SLoadNotifier() = default;
};

} // namespace stelo
