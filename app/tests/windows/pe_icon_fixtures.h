#pragma once

// Windows executables with icon resources, made at test time: the resources are written as a
// .res file, turned into an object by windres and linked by ld (both from the MinGW binutils).

#include "support/eventually.h"

#include "support/owned_process.h"
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelo::test {

inline void appendU16(QByteArray &out, quint16 value) {
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

inline void appendU32(QByteArray &out, quint32 value) {
    appendU16(out, quint16(value & 0xFFFF));
    appendU16(out, quint16(value >> 16));
}

// An icon image as a standard bitmap resource: BITMAPINFOHEADER with doubled height, 32-bit BGRA
// rows bottom-up, then the AND mask bottom-up (set where alpha is 0).
inline QByteArray bitmapIconImage(const QImage &source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const int maskStride = (w + 31) / 32 * 4;
    QByteArray out;
    for (quint32 field : {40u, quint32(w), quint32(2 * h)}) {
        appendU32(out, field);
    }
    appendU16(out, 1);
    appendU16(out, 32);
    for (int i = 0; i < 6; ++i) {
        appendU32(out, 0);
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            appendU32(out, image.pixel(x, y));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) {
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.append(row);
    }
    return out;
}

inline QByteArray pngIconImage(const QImage &image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

struct IconImageResource {
    int size;     // 256 is written as 0
    int bitCount; // as the group directory states it
    QByteArray data;
    quint16 id;
};

inline QByteArray iconGroupDirectory(const QList<IconImageResource> &images) {
    QByteArray out;
    appendU16(out, 0);
    appendU16(out, 1);
    appendU16(out, quint16(images.size()));
    for (const auto &image : images) {
        out.append(char(image.size & 0xFF));
        out.append(char(image.size & 0xFF));
        out.append('\0');
        out.append('\0');
        appendU16(out, 1);
        appendU16(out, quint16(image.bitCount));
        appendU32(out, quint32(image.data.size()));
        appendU16(out, image.id);
    }
    return out;
}

// A .res file: the empty leading entry, then each resource with a numbered type and a numbered
// or named name.
class ResFile {
public:
    static constexpr quint16 kIcon = 3;
    static constexpr quint16 kGroupIcon = 14;

    ResFile() { appendEntry(0, encodeId(0), {}, 0, 0); }

    void add(quint16 type, quint16 id, const QByteArray &data) {
        appendEntry(type, encodeId(id), data, 0x1030, 0x409);
    }
    void add(quint16 type, const QString &name, const QByteArray &data) {
        QByteArray encoded;
        for (QChar c : name) {
            appendU16(encoded, c.unicode());
        }
        appendU16(encoded, 0);
        appendEntry(type, encoded, data, 0x1030, 0x409);
    }

    // One icon group with its images.
    void addIcon(quint16 groupId, const QList<IconImageResource> &images) {
        for (const auto &image : images) {
            add(kIcon, image.id, image.data);
        }
        add(kGroupIcon, groupId, iconGroupDirectory(images));
    }

    const QByteArray &bytes() const { return m_bytes; }

private:
    static QByteArray encodeId(quint16 id) {
        QByteArray out;
        appendU16(out, 0xFFFF);
        appendU16(out, id);
        return out;
    }

    void appendEntry(quint16 type, const QByteArray &name, const QByteArray &data, quint16 flags,
                     quint16 language) {
        QByteArray header;
        header.append(encodeId(type));
        header.append(name);
        while (header.size() % 4 != 0) {
            header.append('\0');
        }
        appendU32(header, 0);
        appendU16(header, type == 0 ? 0 : flags);
        appendU16(header, type == 0 ? 0 : language);
        appendU32(header, 0);
        appendU32(header, 0);
        appendU32(m_bytes, quint32(data.size()));
        appendU32(m_bytes, quint32(header.size() + 8));
        m_bytes.append(header);
        m_bytes.append(data);
        while (m_bytes.size() % 4 != 0) {
            m_bytes.append('\0');
        }
    }

    QByteArray m_bytes;
};

inline bool runTool(const QString &tool, const QStringList &arguments, const QByteArray &input = {}) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is missing (Debian package binutils-mingw-w64-x86-64)";
        return false;
    }
    OwnedProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(kFramesWaitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// Links a 64-bit executable holding the resources into dir/name.exe; "" on failure. A .res
// with only the leading entry gives an executable without resources.
inline QString linkExecutable(const QString &dir, const QString &name, const ResFile &resources) {
    const QString base = dir + QLatin1Char('/') + name;
    QFile res(base + QStringLiteral(".res"));
    if (!res.open(QIODevice::WriteOnly) || res.write(resources.bytes()) != resources.bytes().size()) {
        return {};
    }
    res.close();
    QStringList objects{base + QStringLiteral("-start.o")};
    if (!runTool(QStringLiteral("x86_64-w64-mingw32-as"), {QStringLiteral("-o"), objects.first()},
                 ".globl start\nstart:\n    ret\n")) {
        return {};
    }
    if (resources.bytes().size() > 32) {
        objects.append(base + QStringLiteral("-res.o"));
        if (!runTool(QStringLiteral("x86_64-w64-mingw32-windres"),
                     {QStringLiteral("-J"), QStringLiteral("res"), QStringLiteral("-O"),
                      QStringLiteral("coff"), QStringLiteral("-i"), res.fileName(), QStringLiteral("-o"),
                      objects.last()})) {
            return {};
        }
    }
    const QString exe = base + QStringLiteral(".exe");
    if (!runTool(QStringLiteral("x86_64-w64-mingw32-ld"),
                 QStringList{QStringLiteral("-e"), QStringLiteral("start"), QStringLiteral("-o"), exe} +
                     objects)) {
        return {};
    }
    return exe;
}

// A 64-bit executable at path (its folders made) whose only resource is a 32 × 32 icon of one
// colour; false on failure.
inline bool writeIconExecutable(const QString &path, const QColor &color) {
    QTemporaryDir work;
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(color);
    ResFile resources;
    resources.addIcon(1, {{32, 32, bitmapIconImage(image), 1}});
    const QString exe = linkExecutable(work.path(), QStringLiteral("game"), resources);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    return !exe.isEmpty() && QFile::copy(exe, path);
}

} // namespace stelo::test
