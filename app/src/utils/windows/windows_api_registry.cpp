/*
 * Reads the registry through the win32 layer and builds the Steam, Epic and Vortia install checks
 * on it. Text values are decoded from little-endian UTF-16. Reads are refused with the status that
 * a Windows buffer of the sizes below would give. getRegistryKeyHandle and enumSubKey return open
 * handles that are not closed here; regCloseKey closes them.
 */
#include "utils/log/fe_log.h"
#include "utils/windows/host_path.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include "win32/unicode.h"

#include <QFileInfo>

namespace stelo {
namespace {

// Windows hands a registry text to the application through a 1024-byte buffer (512 UTF-16
// units with the terminator) and a sub-key name through one of 260 units.
constexpr std::size_t kValueBufferBytes = 1024;
// Names of this many UTF-16 units or more do not fit together with their terminator.
constexpr qsizetype kNameBufferUnits = 260;
constexpr long kErrorUnsupportedType = 1630;

std::string utf8(const QString &text) {
    return text.toStdString();
}

QString utf16Text(const std::vector<std::uint8_t> &data) {
    return QString::fromStdU16String(win32::utf16FromLeBytes(data));
}

// The size a REG_SZ read needs: the data, plus a terminator when the data lacks one.
std::size_t requiredTextBytes(const std::vector<std::uint8_t> &data) {
    // Example: 10 bytes ending in 0, 0 need 10, while 10 bytes without that ending need 12. So
    // 1023 unterminated bytes need 1025 and are refused.
    const bool terminated = data.size() >= 2 && data[data.size() - 1] == 0 && data[data.size() - 2] == 0;
    return data.size() + (terminated ? 0 : 2);
}

} // namespace

bool WindowsAPI::_isRegKeyExist(qint64 hive, const QString &subKey) {
    win32::UniqueRegKey key;
    if (key.open(hive, utf8(subKey)) != win32::ERROR_SUCCESS) {
        log.w(kWindowsApiTag, "Can't open registry key");
        return false;
    }
    return true;
}

QString WindowsAPI::getRegistryKeyValue(qint64 hive, const QString &subKey, const QString &valueName) {
    win32::UniqueRegKey key;
    if (key.open(hive, utf8(subKey)) != win32::ERROR_SUCCESS) {
        log.w(kWindowsApiTag,
              QStringLiteral("Can't open registry key ") + subKey + QLatin1Char(' ') + valueName);
        return {};
    }
    // Read through the key already open: a missing key and a missing value give the same status,
    // so the open above is what tells them apart in the log.
    win32::RegValue value;
    long status = win32::regQueryValue(key.get(), utf8(valueName), &value);
    // Only REG_SZ is accepted; other types report kErrorUnsupportedType. Text that would overflow
    // the 1024-byte buffer once its terminator is added reports ERROR_MORE_DATA.
    if (status == win32::ERROR_SUCCESS && value.type != win32::REG_SZ) {
        status = kErrorUnsupportedType;
    } else if (status == win32::ERROR_SUCCESS && requiredTextBytes(value.data) > kValueBufferBytes) {
        status = win32::ERROR_MORE_DATA;
    }
    log.d(kWindowsApiTag,
          QStringLiteral("registry key %1 %2 status=%3").arg(subKey, valueName, QString::number(status)));
    return status == win32::ERROR_SUCCESS ? utf16Text(value.data) : QString();
}

qint64 WindowsAPI::getRegistryKeyHandle(qint64 hive, const QString &subKey) {
    win32::RegKey key = 0;
    if (win32::regOpenKey(hive, utf8(subKey), &key) != win32::ERROR_SUCCESS) {
        log.w(kWindowsApiTag, QStringLiteral("Can't open registry key ") + subKey);
        // -1 means failure; a successful handle stays open for regQueryValue, enumSubKey and
        // regCloseKey.
        return -1;
    }
    return key;
}

QString WindowsAPI::regQueryValue(qint64 key, const QString &valueName) {
    win32::RegValue value;
    long status = win32::regQueryValue(key, utf8(valueName), &value);
    // Unlike getRegistryKeyValue, neither the value type nor a missing terminator is checked here;
    // only the raw data size is compared with the buffer.
    if (status == win32::ERROR_SUCCESS && value.data.size() > kValueBufferBytes) {
        status = win32::ERROR_MORE_DATA;
    }
    // A failed read gives "", never what a buffer held before.
    const QString text = status == win32::ERROR_SUCCESS ? utf16Text(value.data) : QString();
    log.d(kWindowsApiTag, QStringLiteral("regQueryValueEx ret = %1 key: %2  value=%3")
                              .arg(QString::number(status), valueName, text));
    return text;
}

qint64 WindowsAPI::enumSubKey(qint64 key, int index) {
    // Negative results are statuses: -1 for a negative index or a failed enumeration, -2 past the
    // last sub-key, -3 for a name that is too long, and -4 when the sub-key cannot be opened.
    if (index < 0) {
        return -1;
    }
    std::string name;
    const long status = win32::regEnumKey(key, static_cast<std::uint32_t>(index), &name);
    if (status == win32::ERROR_NO_MORE_ITEMS) {
        return -2;
    }
    if (status != win32::ERROR_SUCCESS) {
        return -1;
    }
    const QString subName = QString::fromStdString(name);
    // Example: a 259-unit name passes, while a 260-unit name is refused.
    if (subName.size() >= kNameBufferUnits) {
        log.w(kWindowsApiTag, "An item required more than 1024 bytes.");
        return -3;
    }
    win32::RegKey sub = 0;
    if (win32::regOpenKey(key, name, &sub) != win32::ERROR_SUCCESS) {
        log.w(kWindowsApiTag, QStringLiteral("RegOpenKey %1 error").arg(subName));
        return -4;
    }
    log.v(kWindowsApiTag, QStringLiteral("RegOpenKey ret: 0 subkey=%1").arg(sub));
    return sub;
}

void WindowsAPI::regCloseKey(qint64 key) {
    win32::regCloseKey(key);
}

bool WindowsAPI::_isExeFileExist(qint64 hive, const QString &subKey, const QString &valueName) {
    const QString path = getRegistryKeyValue(hive, subKey, valueName);
    if (path.isEmpty()) {
        return false;
    }
    // The registry holds a Windows path, so it is mapped to the host before the file check.
    return QFileInfo(hostPath(path)).isFile();
}

bool WindowsAPI::isSteamInstalled() {
    const bool keyPresent =
        _isRegKeyExist(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Valve\\Steam")) ||
        _isRegKeyExist(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\WOW6432Node\\Valve\\Steam"));
    // The key counts as present in either hive, but the executable path is read only from the
    // current user's key.
    return keyPresent && _isExeFileExist(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Valve\\Steam"),
                                         QStringLiteral("SteamExe"));
}

bool WindowsAPI::isEpicInstalled() {
    const bool keyPresent =
        _isRegKeyExist(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Epic Games\\EpicGamesLauncher")) ||
        _isRegKeyExist(HKEY_LOCAL_MACHINE,
                       QStringLiteral("SOFTWARE\\WOW6432Node\\Epic Games\\EpicGamesLauncher"));
    // The file checked is the one named by the EOS key's ModSdkCommand value.
    return keyPresent && _isExeFileExist(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Epic Games\\EOS"),
                                         QStringLiteral("ModSdkCommand"));
}

bool WindowsAPI::isVortiaInstalled() {
    // Only the key is checked; no file is looked for.
    return _isRegKeyExist(
        HKEY_CURRENT_USER,
        QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Vortia.exe"));
}

} // namespace stelo
