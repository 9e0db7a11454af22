#pragma once

// What the QML tests need from C++, as the context property TestSupport: screenshots of the whole
// window (overlays included) written to build/<preset>/screens and read back by pixel, the
// edition, the agreement's run state, the preferences file, a recording opener for links and the
// fake tray.

#include "ui/mvvm/base_view_model.h"
#include "ui/router_config/stelo_router_config.h"

#include <QCoroQmlTask>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <QQuickItem>

namespace stelo::test {

// A page view model whose state the test sets.
class TestViewModel : public BaseViewModel {
    Q_OBJECT

public:
    using BaseViewModel::BaseViewModel;

    Q_INVOKABLE void setState(int state) { changeState(static_cast<PageState::Value>(state)); }
};

class QmlTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screensDir READ screensDir CONSTANT)

public:
    explicit QmlTestSupport(QObject *parent = nullptr);

    static QString screensDir();

    // Grabs the window of the item, saves it as screens/<name>.png and keeps it for pixel().
    Q_INVOKABLE bool grab(QQuickItem *item, const QString &name);
    // A pixel of the last grab, at window coordinates.
    Q_INVOKABLE QColor pixel(qreal x, qreal y) const;
    // How many pixels of the last grab inside the rectangle are light (all channels above level).
    Q_INVOKABLE int lightPixels(qreal x, qreal y, qreal width, qreal height, int level = 160) const;
    // A router of its own for one test.
    Q_INVOKABLE stelo::SteloRouter *newRouter();
    // "stelo" (full) or "steloLite".
    Q_INVOKABLE void setProduct(const QString &product);
    // The colour theme ("official", "brava", "koloss") of the edition and of the brand colours.
    Q_INVOKABLE void setTheme(const QString &theme);
    Q_INVOKABLE void resetAgreement();
    // Makes the catalog of the locale ("de_DE") current; "en_US" puts the English texts back.
    Q_INVOKABLE static void loadLocale(const QString &name);
    // The raw text of the key in the catalog file ("de", "ja").
    Q_INVOKABLE static QString catalogText(const QString &catalog, const QString &key);
    Q_INVOKABLE void setStoredBool(const QString &key, bool value);
    // The stored value as a fresh store reads it back from the file.
    Q_INVOKABLE bool fileBool(const QString &key);
    // The addresses the opener was called with.
    Q_INVOKABLE QStringList openedAddresses() const;
    // What the pages asked of the fake tray so far, and a right press on its icon.
    Q_INVOKABLE static QStringList trayCalls();
    Q_INVOKABLE static void trayRightDown();
    // A game record (GameVO) from its fields; enum values by name ("steloInstalled").
    Q_INVOKABLE static QVariant game(const QVariantMap &fields);
    // A task that resolves to value after ms milliseconds.
    Q_INVOKABLE QCoro::QmlTask later(const QVariant &value, int ms);

signals:
    // A task of later() resolves: its waiter runs on the value as this returns, so a test that
    // has seen the signal knows the outcome has been handled.
    void laterResolved();

private:
    QCoro::Task<QVariant> valueAfter(QVariant value, int ms);

    QTemporaryDir m_openerDir;
    QString m_openerLog;
    QImage m_grab;
};

} // namespace stelo::test
