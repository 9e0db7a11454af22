#include "support/test_clips.h"

#include "support/owned_process.h"
#include <QFile>

#include <QProcess>

#include <random>

namespace stelo::test {

QString makeClip(const QString &folder, const QString &name, const QString &filterGraph, double seconds,
                 int framesPerSecond) {
    return makeVideo(folder + QLatin1Char('/') + name + QStringLiteral(".mp4"), filterGraph, seconds,
                     framesPerSecond,
                     {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
}

QString makeVideo(const QString &path, const QString &filterGraph, double seconds, int framesPerSecond,
                  const QStringList &encoderArguments) {
    OwnedProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             filterGraph + QStringLiteral(",fps=") + QString::number(framesPerSecond),
                             QStringLiteral("-t"), QString::number(seconds)} +
                     encoderArguments + QStringList{path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0) {
        return {};
    }
    return path;
}

QString makeNoise(const QString &folder, const QString &name, int bytes) {
    std::mt19937 random(71);
    QByteArray noise(bytes, Qt::Uninitialized);
    for (char &byte : noise) {
        byte = static_cast<char>(random());
    }
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(noise) != noise.size()) {
        return {};
    }
    return path;
}

} // namespace stelo::test
