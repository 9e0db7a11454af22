#include "ui/bridge/file_picker.h"

#include "l10n/s.h"
#include "utils/windows/windows_api.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace stelo {

QString FilePicker::nameFilter(const QStringList &extensions) {
    QStringList patterns;
    for (const QString &extension : extensions) {
        patterns << QStringLiteral("*.") + extension.toLower() << QStringLiteral("*.") + extension.toUpper();
    }
    return S::current().str_videos() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

QString FilePicker::startFolder() {
    const QString profileVideos = WindowsAPI::getVideosPath();
    if (!profileVideos.isEmpty()) {
        return profileVideos;
    }
    // A folder the picker cannot open would be typed into its file-name field instead.
    const QString systemVideos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QFileInfo folder(systemVideos.isEmpty() ? QDir::homePath() : systemVideos);
    while (!folder.isDir() && !folder.isRoot()) {
        folder.setFile(folder.absolutePath());
    }
    return folder.isDir() ? folder.absoluteFilePath() : QDir::homePath();
}

QCoro::Task<std::optional<FilePickerResult>> FilePicker::pickFiles(FilePickRequest request) {
    QPointer<QFileDialog> dialog =
        new QFileDialog(nullptr, QString(), startFolder(), nameFilter(request.allowedExtensions));
    dialog->setFileMode(request.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->open();
    const int outcome = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog) {
        co_return std::nullopt;
    }
    const QStringList chosen = outcome == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    if (chosen.isEmpty()) {
        co_return std::nullopt;
    }
    FilePickerResult result;
    for (const QString &path : chosen) {
        const QFileInfo info(path);
        result.files << PickedFile{info.fileName(), path, info.size()};
    }
    co_return result;
}

} // namespace stelo
