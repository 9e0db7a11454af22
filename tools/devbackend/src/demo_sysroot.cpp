#include "demo_sysroot.h"

#include "demo_files.h"

#include <QFile>

namespace stelo::devbackend {
namespace {

// An 18-byte display descriptor holding a text: tag, then up to 13 characters ended by a line
// feed and padded with blanks.
QByteArray textDescriptor(char tag, const QByteArray &text) {
    QByteArray descriptor("\x00\x00\x00", 3);
    descriptor.append(tag);
    descriptor.append('\0');
    descriptor.append(text.left(12));
    descriptor.append('\n');
    descriptor.append(QByteArray(18 - descriptor.size(), ' '));
    return descriptor;
}

} // namespace

QByteArray DemoSysroot::displayEdid() {
    QByteArray edid = QByteArray::fromHex("00FFFFFFFFFFFF00" // header
                                          "09E5"             // manufacturer BOE
                                          "3D27"             // product code
                                          "42000000"         // serial number
                                          "1422"             // week 20 of 2024
                                          "0104"             // EDID 1.4
                                          "B53C22783B"       // digital input, 60 × 34 cm, gamma, features
                                          "EE91A3544C99260F5054" // chromaticity
                                          "000000"               // no established timings
                                          "01010101010101010101010101010101"
                                          "4DD000A0F0703E8030203500544F2100001A"); // 3840×2160 at 60 Hz
    edid.append(textDescriptor('\xFF', "SV27A0042"));
    edid.append(textDescriptor('\xFC', "StereoView27"));
    edid.append(QByteArray::fromHex("000000FD00314B1D711C000A202020202020"));
    edid.append('\0'); // no extension blocks
    char sum = 0;
    for (const char byte : edid) {
        sum = char(sum + byte);
    }
    edid.append(char(-sum));
    return edid;
}

void DemoSysroot::write(const QString &root) {
    copyResourceTree(QStringLiteral(":/devbackend/demo/sysroot"), root);
    writeDemoFile(root + QStringLiteral("/sys/class/drm/card0-DP-1/edid"), displayEdid());
    // The processes are the machine's own: the game monitor must see the games the demo starts.
    const QString proc = root + QStringLiteral("/proc");
    QFile::remove(proc);
    if (!QFile::link(QStringLiteral("/proc"), proc)) {
        fail(QStringLiteral("cannot link ") + proc);
    }
}

} // namespace stelo::devbackend
