/*
 * Tests how WindowsAPI::analyseExeIconWithIconType takes an icon from a Windows executable and
 * returns ICO bytes plus a flag. When bytes come back, the flag tells whether they are the generic
 * program icon (true) or a 256-pixel icon (false). Each executable is built at run time with
 * ResFile and linkExecutable in the fixture's temporary folder. The result is decoded with
 * decodeLauncherIcon and checked by header fields, pixels or size. The same fixture also calls
 * WindowsAPI::getIconBytes directly and feeds truncated and randomly damaged copies of one
 * executable to the analyser.
 */
#include "utils/image/generic_program_icon.h"
#include "utils/image/icon_images.h"
#include "utils/windows/windows_api.h"

#include "windows/pe_icon_fixtures.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace stelo {
namespace {

using test::IconImageResource;
using test::ResFile;

// One 256-pixel 32-bit icon: 6 bytes of ICO header, 16 of directory entry, a 40-byte
// BITMAPINFOHEADER, 256 × 256 × 4 = 262144 bytes of colour and 256 mask rows of 32 bytes (8192):
// 62 + 262144 + 8192 = 270398.
constexpr int kIcoFileSize = 270398;

// Top quarter red, bottom quarter blue, an alpha ramp between them and a transparent corner, so
// that orientation, alpha and transparency all show.
QImage patternImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            QRgb pixel;
            if (y < size / 4) {
                pixel = qRgba(255, 0, 0, 255);
            } else if (y >= size - size / 4) {
                pixel = qRgba(0, 0, 255, 255);
            } else {
                // The alpha runs from 0 at the left column to 255 at the right, as x * 255 / (size
                // - 1); for size 256 that is x itself.
                pixel = qRgba(x % 256, y % 256, 40, (x * 255) / (size - 1));
            }
            // The corner is size / 8 wide and high: 32 × 32 for a 256-pixel image, which makes the
            // first 4 mask bytes of each of its rows 0xFF.
            if (x < size / 8 && y < size / 8) {
                pixel = qRgba(0, 0, 0, 0);
            }
            image.setPixel(x, y, pixel);
        }
    }
    return image;
}

QImage filled(int size, QColor color) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Little-endian reads, matching how ResFile and the ICO layout store numbers; each byte goes
// through quint8 so that a signed char does not spread its sign bit.
quint32 u32At(const QByteArray &bytes, int offset) {
    return quint32(quint8(bytes[offset])) | quint32(quint8(bytes[offset + 1])) << 8 |
           quint32(quint8(bytes[offset + 2])) << 16 | quint32(quint8(bytes[offset + 3])) << 24;
}

quint16 u16At(const QByteArray &bytes, int offset) {
    return quint16(quint8(bytes[offset]) | quint8(bytes[offset + 1]) << 8);
}

// Holds the temporary folder that every executable and damaged copy is written to; it is removed
// with the fixture.
class WindowsApiIconsTest : public ::testing::Test {
protected:
    // A failed link records a test failure here and still returns the empty path, so callers go on
    // and see the analyser's answer for "".
    QString exe(const QString &name, const ResFile &resources) {
        const QString path = test::linkExecutable(m_dir.path(), name, resources);
        EXPECT_FALSE(path.isEmpty());
        return path;
    }

    // 16, 32 and 48 pixel bitmaps and a 256 pixel PNG.
    QString fullIconExe() {
        ResFile res;
        // The group lists bitmaps of 16, 32 and 48 pixels before the 256-pixel PNG, so picking the
        // PNG must come from its size and not from its place in the list.
        res.addIcon(1, {{16, 32, test::bitmapIconImage(filled(16, Qt::green)), 1},
                        {32, 32, test::bitmapIconImage(filled(32, Qt::green)), 2},
                        {48, 32, test::bitmapIconImage(filled(48, Qt::green)), 3},
                        {256, 32, test::pngIconImage(patternImage(256)), 4}});
        return exe(QStringLiteral("full"), res);
    }

    QTemporaryDir m_dir;
};

TEST_F(WindowsApiIconsTest, PngEntryOf256GivesTheIcoLayoutAndRoundTrips) {
    // The PNG entry is taken as it is, so the flag is false and the result is a full 256-pixel
    // icon.
    const auto [bytes, small] = WindowsAPI::analyseExeIconWithIconType(fullIconExe());

    EXPECT_FALSE(small);
    // The size is asserted before any field is read, because the offsets below would otherwise run
    // past the end of the bytes.
    ASSERT_EQ(bytes.size(), kIcoFileSize);
    // Each row gives an offset, a width in bytes and the expected value. The first 22 bytes are
    // the ICO header and single directory entry: 0 in the width and height bytes means 256, and
    // the image starts at 22 with 270376 bytes (40 + 270336). From 22 comes the BITMAPINFOHEADER,
    // whose height of -512 is twice 256 and negative, so the colour rows run top-down; 270336 is
    // the colour and mask size together.
    const struct {
        int offset;
        int size;
        quint32 value;
    } fields[] = {
        {0, 2, 0},    {2, 2, 1},
        {4, 2, 1},    {6, 1, 0},
        {7, 1, 0},    {8, 1, 0},
        {9, 1, 0},    {10, 2, 1},
        {12, 2, 32},  {14, 4, 270376},
        {18, 4, 22},  {22, 4, 40},
        {26, 4, 256}, {30, 4, quint32(-512)},
        {34, 2, 1},   {36, 2, 32},
        {38, 4, 0},   {42, 4, 270336},
        {46, 4, 0},   {50, 4, 0},
        {54, 4, 0},   {58, 4, 0},
    };
    for (const auto &field : fields) {
        // Picks the reader by field width; 1-byte fields are single unsigned bytes.
        const quint32 actual = field.size == 1   ? quint8(bytes[field.offset])
                               : field.size == 2 ? u16At(bytes, field.offset)
                                                 : u32At(bytes, field.offset);
        EXPECT_EQ(actual, field.value) << "offset " << field.offset;
    }

    // Decoding the whole file back must give the pattern pixel for pixel, with the alpha ramp and
    // the transparent corner intact.
    const QImage decoded = decodeLauncherIcon(bytes);
    const QImage expected = patternImage(256);
    ASSERT_EQ(decoded.size(), expected.size());
    // Row 0 falls in the red quarter and row 255 in the blue one, so a flipped image would fail
    // both checks.
    EXPECT_EQ(decoded.pixel(100, 0), qRgba(255, 0, 0, 255)) << "the top row stays on top";
    EXPECT_EQ(decoded.pixel(100, 255), qRgba(0, 0, 255, 255));
    // Counts every pixel that differs, so one failure reports how much of the image is wrong
    // instead of stopping at the first pixel.
    int differing = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            differing += decoded.pixel(x, y) != expected.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    // The mask: set for the transparent corner only, 32 bytes a row, top row first.
    const int maskStart = 62 + 262144;
    // The mask follows the 62 header bytes and the 262144 colour bytes. Row 0 has its first 32
    // pixels transparent, so bytes 0 to 3 are 0xFF and byte 4 is 0.
    EXPECT_EQ(quint8(bytes[maskStart]), 0xFF);
    EXPECT_EQ(quint8(bytes[maskStart + 3]), 0xFF);
    EXPECT_EQ(quint8(bytes[maskStart + 4]), 0x00);
    // Row 200 lies in the opaque blue quarter (from row 192), so its first mask byte is clear.
    EXPECT_EQ(quint8(bytes[maskStart + 32 * 200]), 0x00);
}

TEST_F(WindowsApiIconsTest, BestSmallerImageIsScaledTo256) {
    // A 48-pixel image: top half green, bottom half yellow, its left 12 columns transparent.
    QImage image = filled(48, Qt::green);
    QPainter painter(&image);
    painter.fillRect(0, 24, 48, 24, Qt::yellow);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Source composition writes the transparent colour as it is; the default source-over mode
    // would leave the green underneath.
    painter.fillRect(0, 0, 12, 48, Qt::transparent);
    painter.end();
    ResFile res;
    // The red 32-pixel entry is listed first; the green and yellow pixels below show that the
    // 48-pixel entry was chosen instead.
    res.addIcon(7, {{32, 32, test::bitmapIconImage(filled(32, Qt::red)), 1},
                    {48, 32, test::bitmapIconImage(image), 2}});

    const auto [bytes, small] = WindowsAPI::analyseExeIconWithIconType(exe(QStringLiteral("small"), res));

    // A scaled icon still counts as a real 256-pixel icon, so the flag is false and the size is
    // the full ICO size.
    EXPECT_FALSE(small);
    ASSERT_EQ(bytes.size(), kIcoFileSize);
    const QImage decoded = decodeLauncherIcon(bytes);
    ASSERT_EQ(decoded.size(), QSize(256, 256));
    // Scaled by 256 / 48, the green top half covers rows 0 to 127 and the yellow bottom half rows
    // 128 to 255, so rows 20 and 235 sit well inside each.
    EXPECT_EQ(decoded.pixel(200, 20), qRgba(0, 255, 0, 255));
    EXPECT_EQ(decoded.pixel(200, 235), qRgba(255, 255, 0, 255));
    // The 12 transparent columns become 64 after scaling, so column 20 must stay fully
    // transparent.
    EXPECT_EQ(qAlpha(decoded.pixel(20, 128)), 0);
}

TEST_F(WindowsApiIconsTest, FirstGroupInDirectoryOrderIsUsed) {
    ResFile res;
    res.addIcon(1, {{32, 32, test::bitmapIconImage(filled(32, Qt::green)), 1}});
    // The blue image is added by hand, so its group can be given a name instead of a number.
    res.add(ResFile::kIcon, 2, test::bitmapIconImage(filled(32, Qt::blue)));
    res.add(ResFile::kGroupIcon, QStringLiteral("MAINICON"),
            test::iconGroupDirectory({{32, 32, test::bitmapIconImage(filled(32, Qt::blue)), 2}}));

    // The numbered group is written to the .res first, yet the blue named group wins, so the
    // choice follows the linked directory and not the order in the .res.
    const QImage decoded = decodeLauncherIcon(WindowsAPI::analyseExeIconWithIconType(exe("two", res)).first);

    // Named entries precede numbered ones in a resource directory.
    EXPECT_EQ(decoded.pixel(128, 128), qRgba(0, 0, 255, 255));
}

TEST_F(WindowsApiIconsTest, FilesWithoutAnIcon) {
    ResFile unreadableImage;
    // 300 bytes of 0x7f do not form a bitmap header that can be read.
    unreadableImage.add(ResFile::kIcon, 1, QByteArray(300, '\x7f'));
    unreadableImage.add(ResFile::kGroupIcon, 1,
                        test::iconGroupDirectory({{32, 32, QByteArray(300, '\x7f'), 1}}));
    ResFile missingImage;
    // The group points at image id 9, and no icon resource with that id is added.
    missingImage.add(ResFile::kGroupIcon, 1, test::iconGroupDirectory({{32, 32, QByteArray(300, '\0'), 9}}));
    const QString textFile = m_dir.filePath(QStringLiteral("notes.exe"));
    QFile text(textFile);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("MZ but nothing more");
    text.close();

    // For each case: the expected flag and the side of the decoded icon, where 0 means no bytes at
    // all.
    const struct {
        const char *label;
        QString path;
        bool small;
        int side; // 0: no bytes
    } cases[] = {
        {"no resources", exe(QStringLiteral("plain"), ResFile()), true, kGenericProgramIconSize},
        {"not a PE file", textFile, true, kGenericProgramIconSize},
        {"missing file", m_dir.filePath(QStringLiteral("gone.exe")), true, 0},
        {"group whose image is not a bitmap", exe(QStringLiteral("garbled"), unreadableImage), false, 0},
        {"group whose image is missing", exe(QStringLiteral("missing"), missingImage), false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const auto [bytes, small] = WindowsAPI::analyseExeIconWithIconType(c.path);
        // A missing file gives the flag true with no bytes, while a group whose image cannot be
        // used gives false with no bytes, so the flag alone does not say whether bytes came back.
        EXPECT_EQ(small, c.small);
        // Cases with side 0 stop here; a decode of empty bytes would say nothing.
        if (c.side == 0) {
            EXPECT_TRUE(bytes.isEmpty());
            continue;
        }
        const QImage decoded = decodeLauncherIcon(bytes);
        ASSERT_EQ(decoded.size(), QSize(c.side, c.side));
        // The associated icon: a framed window with the brand-blue title bar.
        EXPECT_EQ(decoded.pixel(16, 7), qRgba(0x1A, 0x7A, 0xFF, 255));
        EXPECT_EQ(decoded.pixel(16, 20), qRgba(255, 255, 255, 255));
        EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), 0);
    }
}

TEST_F(WindowsApiIconsTest, UnreadableBitmapsGiveNoBytes) {
    win32::IconBitmaps icon = win32::iconBitmapsFromImage(toArgbImage(filled(32, Qt::red)));
    // 6 header bytes, 16 of directory entry, a 40-byte info header, 32 × 32 × 4 colour bytes and
    // 32 mask rows of 4 bytes each (32 bits a row).
    EXPECT_EQ(WindowsAPI::getIconBytes(icon).size(), 6 + 16 + 40 + 32 * 32 * 4 + 32 * 4);
    // 100 bytes are far fewer than the 4096 that a 32 × 32 colour bitmap needs, so no bytes come
    // back.
    icon.color.bits.resize(100);
    EXPECT_TRUE(WindowsAPI::getIconBytes(icon).isEmpty());
    // Default bitmaps carry no pixels at all, which also gives no bytes.
    EXPECT_TRUE(WindowsAPI::getIconBytes(win32::IconBitmaps{}).isEmpty());
}

// Damaged executables: every outcome is no bytes, the associated icon or a whole 256-pixel icon.
TEST_F(WindowsApiIconsTest, TruncatedAndDamagedExecutables) {
    QFile source(fullIconExe());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray original = source.readAll();
    // The PE header starts at the offset stored at 0x3C; its section count sits 6 bytes into it.
    const int sections = int(u16At(original, int(u32At(original, 0x3C)) + 6));
    // The section table follows the 24 bytes of signature and file header plus the optional
    // header, whose size is stored 20 bytes into the PE header.
    const int sectionTable =
        int(u32At(original, 0x3C)) + 24 + u16At(original, int(u32At(original, 0x3C)) + 20);
    int rsrc = 0;
    for (int i = 0; i < sections; ++i) {
        if (original.mid(sectionTable + i * 40, 5) == ".rsrc") {
            // Each section header is 40 bytes with its name first; the field at 20 is the file
            // offset of the section's raw data, so rsrc is where the resources start in the file.
            rsrc = int(u32At(original, sectionTable + i * 40 + 20));
        }
    }
    ASSERT_GT(rsrc, 0);

    const QString path = m_dir.filePath(QStringLiteral("damaged.exe"));
    auto check = [&](const QByteArray &content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        const auto [bytes, small] = WindowsAPI::analyseExeIconWithIconType(path);
        // Any bytes that come back must decode to the size the flag promises; no bytes is also an
        // accepted outcome.
        if (!bytes.isEmpty()) {
            const int side = small ? kGenericProgramIconSize : 256;
            EXPECT_EQ(decodeLauncherIcon(bytes).size(), QSize(side, side));
        }
    };
    // About 50 cut lengths from 0 up to just below the full file, so every part of the headers and
    // resources is cut once.
    for (int length = 0; length < original.size(); length += original.size() / 50) {
        check(original.left(length));
    }
    // A fixed seed keeps the same damage in each run, so a failure can be reproduced.
    std::mt19937 random(110);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 150; ++round) {
        QByteArray damaged = original;
        // Mostly the resource directory and group, sometimes anywhere.
        const int span = round % 4 == 0 ? int(original.size()) : 512;
        const int base = round % 4 == 0 ? 0 : rsrc;
        for (int k = 0; k < 1 + round % 6; ++k) {
            // The range is clipped by std::min so that a base near the end of the file cannot give
            // an index past it.
            const int at = base + int(random() % quint32(std::min(span, int(original.size()) - base)));
            damaged[at] = char(byte(random));
        }
        check(damaged);
    }
}

} // namespace
} // namespace stelo
