#include "ui/bridge/file_picker.h"

#include "l10n/s.h"
#include "utils/windows/windows_api.h"

#include <QCoroSignal>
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
    const QString videos = WindowsAPI::getVideosPath();
    return videos.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) : videos;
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
