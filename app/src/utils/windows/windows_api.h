#pragma once

// The application's view of the Windows machine. On this platform every path it returns is a
// host path inside the prefix, joined with "/".

#include "utils/struct/pair.h"
#include "utils/windows/monitor_info.h"
#include "win32/ico_file.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace stelo {

class WindowsAPI {
public:
    // Known folders.
    static QString getDocumentsPath();
    static QString getCurrentUserPath();
    static QString getSystemDiskPath();
    static QString getAppDataRoamingPath();
    static QString getAppDataLocalPath();
    static QString getAppDataLocalLowPath();
    static QString getProgramDataPath();

    // Displays plugged in now, one record per display whose EDID could be read, in
    // connector-name order.
    static QList<MonitorInfo> getAllMonitorsInfo();
    static QString _extractManufacturer(const QByteArray &edid);
    // tagWord: 0xFC00 for the monitor name, 0xFF00 for the serial number.
    static QString _extractEDID(const QByteArray &edid, quint16 tagWord);
    static QString _extractDigitalSN(const QByteArray &edid);

    // Hardware identities as the machine reports them (not trimmed); "" on any failure.
    static QString getMotherBoardSn();
    static QString getProcessorId();
    static QString getGpuModel();
    static QString getMacAddress();

    // The executable's icon at 256 × 256 as the bytes of a single-image ICO file (top-down rows),
    // and whether it is the small fallback icon; (empty, true) when the file has no icon.
    static Pair<QByteArray, bool> analyseExeIconWithIconType(const QString &exePath);
    // Empty when the icon's bitmaps cannot be read.
    static QByteArray getIconBytes(const win32::IconBitmaps &icon);
    static quint32 _numBitmapBytes(const win32::Bitmap &bitmap);
};

} // namespace stelo
