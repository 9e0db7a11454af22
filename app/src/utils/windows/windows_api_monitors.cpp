/*
 * Lists the connected displays with the maker, model and serial number from each display's EDID.
 * getAllMonitorsInfo walks the displays from win32::connectedDisplays and skips those without EDID
 * bytes. It reads the fields through the _extract helpers, which view the bytes without copying
 * and log each descriptor search through a LoggingSearchObserver.
 */
#include "manager/environment/device_ids.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include "win32/drm_displays.h"
#include "win32/edid.h"

namespace stelo {
namespace {

std::span<const std::uint8_t> bytesOf(const QByteArray &data) {
    // The span views the array's own storage, so it is valid only while that QByteArray lives
    // unchanged.
    return {reinterpret_cast<const std::uint8_t *>(data.constData()), static_cast<std::size_t>(data.size())};
}

// Receives the steps of a descriptor text search; its callbacks only write log lines.
class LoggingSearchObserver : public win32::EdidSearchObserver {
public:
    void tagFound(std::uint16_t word, std::size_t index) override {
        log.d(kWindowsApiTag, QStringLiteral("find edid tag: %1 %2").arg(word, 0, 16).arg(index));
    }
    void unprintableByte(std::uint8_t byte, std::size_t index) override {
        // The stopping byte is logged twice, in hex and then in decimal, followed by its offset.
        log.w(kWindowsApiTag, QStringLiteral("find unformat char: %1 %2 ,exit extract index=%3")
                                  .arg(byte, 0, 16)
                                  .arg(byte)
                                  .arg(index));
    }
    void fieldFound(std::string_view text) override {
        log.d(kWindowsApiTag,
              QStringLiteral("find edid field: ") + QString::fromLatin1(text.data(), qsizetype(text.size())));
    }
};

} // namespace

QList<MonitorInfo> WindowsAPI::getAllMonitorsInfo() {
    QList<MonitorInfo> monitors;
    const auto displays = win32::connectedDisplays();
    if (displays.empty()) {
        log.d(kWindowsApiTag, "getAllMonitorsInfo no connected display under /sys/class/drm");
    }
    for (std::size_t index = 0; index < displays.size(); ++index) {
        const auto &display = displays[index];
        log.d(kWindowsApiTag, QStringLiteral("getAllMonitorsInfo  %1 connector: %2 ")
                                  .arg(index)
                                  .arg(QString::fromStdString(display.connector)));
        // A display without EDID bytes is left out, so the list can be shorter than the number of
        // displays.
        if (display.edid.empty()) {
            log.d(kWindowsApiTag, QStringLiteral("getAllMonitorsInfo get EDID error ") +
                                      QString::fromStdString(display.connector));
            continue;
        }
        log.d(kWindowsApiTag, "getAllMonitorsInfo get EDID");
        log.d(kWindowsApiTag, "getAllMonitorsInfo get EDID success");
        const QByteArray edid(reinterpret_cast<const char *>(display.edid.data()),
                              qsizetype(display.edid.size()));
        MonitorInfo info;
        info.manufacturer = _extractManufacturer(edid);
        info.model = withoutWhiteSpace(_extractEDID(edid, win32::kEdidMonitorNameTag));
        info.serialNumber = _extractEDID(edid, win32::kEdidSerialNumberTag);
        // Without a serial-number descriptor, the numeric serial that edidNumericSerial reads is
        // used instead.
        if (info.serialNumber.isEmpty()) {
            info.serialNumber = _extractDigitalSN(edid);
        }
        monitors.append(info);
    }
    return monitors;
}

QString WindowsAPI::_extractManufacturer(const QByteArray &edid) {
    return QString::fromStdString(win32::edidManufacturer(bytesOf(edid)));
}

QString WindowsAPI::_extractEDID(const QByteArray &edid, quint16 tagWord) {
    LoggingSearchObserver observer;
    return QString::fromStdString(win32::edidDescriptorText(bytesOf(edid), tagWord, &observer));
}

QString WindowsAPI::_extractDigitalSN(const QByteArray &edid) {
    return QString::fromStdString(win32::edidNumericSerial(bytesOf(edid)));
}

} // namespace stelo
