#pragma once

// The local video library: the video files the user added, kept in the Windows3DMedia table and
// published as one list that is replaced after every write. Adding a file probes it with the
// MediaInfo library and draws a thumbnail, side by side, each in a reader program under a time and
// memory limit that serves the whole add, waited for on workers; the video files themselves are
// only read.

#include "manager/base/base_async_mgr.h"
#include "utils/media/media_info_library.h"
#include "utils/media/media_reader_process.h"
#include "utils/struct/windows_3d_media.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace stelo {

class LocalDatabase;
struct MediaReaders;

using Windows3DMediaPtr = std::shared_ptr<Windows3DMedia>;
using Windows3DMediaList = QList<Windows3DMediaPtr>;

// The extensions the file picker offers, lower case without the dot.
inline const QStringList videoSuffix{QStringLiteral("avi"),  QStringLiteral("flv"), QStringLiteral("mkv"),
                                     QStringLiteral("mov"),  QStringLiteral("mp4"), QStringLiteral("mpeg"),
                                     QStringLiteral("webm"), QStringLiteral("wmv")};
inline const QStringList imageSuffix{};

// One file as the file picker reports it.
struct PickedFile {
    QString name;
    QString path;
    qint64 size = 0;
};

// What the library works with; the application's are the singletons, tests bring their own.
struct Windows3DMediaServices {
    // Awaited before the first load.
    QList<BaseAsyncMgr *> awaitedManagers;
    std::function<LocalDatabase &()> database;
    // Tried in order when the probe is bound at start-up.
    QStringList mediaInfoLibraryFiles;
    // Probes and draws the files in child processes under their limits.
    MediaReader mediaReader;

    static Windows3DMediaServices application();
};

class Windows3DMediaRepo : public BaseAsyncMgr {
    Q_OBJECT

public:
    static Windows3DMediaRepo &getInstance();
    explicit Windows3DMediaRepo(Windows3DMediaServices services);

    // Every record in the order of adding, as last loaded.
    const Windows3DMediaList &mediaList() const { return m_mediaList; }

    // Adds one record per file that is not in the list yet with the same path, name and format,
    // one file after another; the list is reloaded after each record is written.
    QCoro::Task<> addLocalMedia(QList<PickedFile> files, bool is3D);
    // Stores the record over the one with its id, then reloads.
    QCoro::Task<> update(Windows3DMedia media);
    // Deletes the record, never the video or its thumbnail, then reloads.
    QCoro::Task<> removeFromDB(qint64 id);
    // Writes a 300 px JPEG picture of the video; false when it could not.
    QCoro::Task<bool> generateVideoThumbnail(QString sourcePath, QString destinationPath);

    // The thumbnail file of a video: the MD5 of its full path, in the thumbnail folder.
    static QString thumbnailPathFor(const QString &videoPath);

signals:
    void mediaListChanged();

protected:
    QCoro::Task<> initInternal() override;

private:
    Windows3DMediaRepo();

    QCoro::Task<> _loadWindows3DMediaFromDB();
    QCoro::Task<> addOne(PickedFile file, bool is3D, std::shared_ptr<MediaReaders> readers);
    QCoro::Task<VideoProbe> probeVideo(QString path, std::shared_ptr<MediaReaders> readers);
    QCoro::Task<> closeReaders(std::shared_ptr<MediaReaders> readers);
    QCoro::Task<bool> drawPicture(QString sourcePath, QString destinationPath,
                                  std::shared_ptr<MediaReaders> readers);
    bool contains(const PickedFile &file, bool is3D) const;
    void applyProbe(Windows3DMedia &media, const VideoProbe &probe, bool is3D) const;

    Windows3DMediaServices m_services;
    Windows3DMediaList m_mediaList;
    // Bound once during start-up; until then every probe fails.
    std::shared_ptr<const MediaInfoLibrary> m_mi;
};

} // namespace stelo
