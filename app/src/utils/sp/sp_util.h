#pragma once

// The preferences store: the user's choices and bookkeeping values, kept in one JSON object in
// "shared_preferences.json" in the application-support folder. The file is read once at start-up;
// reads are served from memory and every write rewrites the whole file. A write goes to a temporary
// file that replaces the old one only when complete, and writes run one after the other, so a crash
// or two overlapping writes leave the old or the newest file, never a damaged or an older one.

#include "manager/base/base_async_mgr.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QString>

namespace stelo {

class SpUtil : public BaseAsyncMgr {
    Q_OBJECT

public:
    static SpUtil &getInstance();
    // The application uses getInstance(); tests build their own over a temporary prefix.
    SpUtil();

    static QString fileName() { return QStringLiteral("shared_preferences.json"); }
    // The store's file in the application-support folder of the current prefix.
    static QString defaultFilePath();
    // Writes the bytes through a temporary file renamed over the path, creating the folders. On
    // failure the old file is untouched, the error text is set and the result is false.
    static bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

    // False until start-up has opened the store; reads then give defaults and writes fail.
    bool isOpen() const { return m_open; }

    // Whether a value is stored under the key, of any type.
    bool contains(const QString &key) const { return m_prefs.contains(key); }
    QString getString(const QString &key, const QString &defaultValue) const;
    bool getBool(const QString &key) const;
    // 64-bit, stored as a JSON integer; 0 when absent.
    qint64 getInt(const QString &key) const;

    // The value is readable at once; the result tells whether the file was written.
    QCoro::Task<bool> setString(QString key, QString value);
    QCoro::Task<bool> setBool(QString key, bool value);
    QCoro::Task<bool> setInt(QString key, qint64 value);

protected:
    QCoro::Task<> initInternal() override;
    // A file that is not valid JSON is deleted and the store opened again, empty. A file that
    // cannot be read is kept: the store stays closed, so no write replaces it.
    QCoro::Task<> initError(std::exception_ptr error, StackTrace stackTrace) override;

private:
    QCoro::Task<bool> set(QString key, QJsonValue value);
    QCoro::Task<bool> writeAll();
    QByteArray serialised() const;

    QString m_path;
    QJsonObject m_prefs; // keys without the file's prefix
    bool m_open = false;
    QFuture<void> m_lastWrite; // finishes when the latest queued write has ended
};

} // namespace stelo
