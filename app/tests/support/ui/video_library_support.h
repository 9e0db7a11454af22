#pragma once

// What the video page's tests need (the QML ones as the context property VideoLibrary): the
// application's library (on the test prefix's database) emptied and filled with records, and
// video files made and deleted.

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace stelo::test {

class VideoLibrarySupport : public QObject {
    Q_OBJECT

public:
    explicit VideoLibrarySupport(QObject *parent = nullptr);

    // Opens the database and the library once; removes every record.
    Q_INVOKABLE void reset();
    // Stores a video; is3D true, false or null (undefined format). Gives its id.
    Q_INVOKABLE qint64 add(const QString &path, const QVariant &is3D, qint64 addTimestamp);
    // A small file in the test's folder; gives its path.
    Q_INVOKABLE QString makeFile(const QString &name);
    Q_INVOKABLE bool removeFile(const QString &path);

private:
    QTemporaryDir m_folder;
};

} // namespace stelo::test
