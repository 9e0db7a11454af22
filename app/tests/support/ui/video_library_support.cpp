#include "support/ui/video_library_support.h"

#include "manager/database/database_manager.h"
#include "manager/media/windows_3d_media_repo.h"
#include "support/await.h"
#include "support/temp_prefix.h"

#include <QFile>
#include <QFileInfo>

namespace stelo::test {

VideoLibrarySupport::VideoLibrarySupport(QObject *parent)
    : QObject(parent) {}

void VideoLibrarySupport::reset() {
    await(DatabaseManager::getInstance().init());
    Windows3DMediaRepo &library = Windows3DMediaRepo::getInstance();
    await(library.init());
    const Windows3DMediaList stored = library.mediaList();
    for (const Windows3DMediaPtr &media : stored) {
        await(library.removeFromDB(media->id));
    }
}

qint64 VideoLibrarySupport::add(const QString &path, const QVariant &is3D, qint64 addTimestamp) {
    Windows3DMedia media(QFileInfo(path).fileName(), path, QFileInfo(path).size(), addTimestamp);
    if (is3D.typeId() == QMetaType::Bool) {
        media.is3D = is3D.toBool();
    }
    Windows3DMediaRepo &library = Windows3DMediaRepo::getInstance();
    await(library.update(media));
    return library.mediaList().last()->id;
}

QString VideoLibrarySupport::makeFile(const QString &name) {
    return writeFileAt(m_folder.filePath(name), "video");
}

bool VideoLibrarySupport::removeFile(const QString &path) {
    return QFile::remove(path);
}

} // namespace stelo::test
