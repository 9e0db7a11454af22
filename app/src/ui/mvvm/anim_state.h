#pragma once

// Whether the page has been placed in the window. A page whose view model is already `normal`
// keeps showing its loading view until then; it turns true once and stays.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class AnimState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool complete READ complete WRITE setComplete NOTIFY completeChanged)

public:
    explicit AnimState(QObject *parent = nullptr);

    bool complete() const { return m_complete; }
    void setComplete(bool value);

signals:
    void completeChanged();

private:
    bool m_complete = false;
};

} // namespace stelo
