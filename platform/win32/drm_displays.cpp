/*
 * Lists the DRM connectors whose status reads "connected", sorts them with naturalLess and
 * attaches to each the EDID read below the sysroot. naturalLess is also usable on its own as a
 * name order.
 */
#include "win32/drm_displays.h"

#include "win32/edid.h"
#include "win32/sysfs.h"
#include "win32/sysroot.h"

#include <algorithm>
#include <cctype>

namespace stelo::win32 {
namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

bool naturalLess(const std::string &a, const std::string &b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t aStart = i;
            const std::size_t bStart = j;
            while (i < a.size() && isDigit(a[i])) {
                ++i;
            }
            while (j < b.size() && isDigit(b[j])) {
                ++j;
            }
            std::string_view aDigits(a.data() + aStart, i - aStart);
            std::string_view bDigits(b.data() + bStart, j - bStart);
            // Leading zeros are dropped so runs compare by value. A run of only zeros becomes
            // empty, because find_first_not_of gives npos and min clamps it to the size. "07" and
            // "7" therefore compare equal and the scan goes on.
            aDigits.remove_prefix(std::min(aDigits.find_first_not_of('0'), aDigits.size()));
            bDigits.remove_prefix(std::min(bDigits.find_first_not_of('0'), bDigits.size()));
            // A longer run is a larger number: "2" against "10" is 1 digit against 2, so DP-2
            // sorts first.
            if (aDigits.size() != bDigits.size()) {
                return aDigits.size() < bDigits.size();
            }
            if (aDigits != bDigits) {
                return aDigits < bDigits;
            }
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    // When one name runs out, the one with less left over comes first. Equal names give false.
    return a.size() - i < b.size() - j;
}

std::vector<ConnectedDisplay> connectedDisplays() {
    const std::string drm = "/sys/class/drm/";
    std::vector<std::string> connectors;
    for (const std::string &name : listSysfsFolder(drm)) {
        if (readSysfsAttribute(drm + name + "/status") == "connected") {
            connectors.push_back(name);
        }
    }
    std::sort(connectors.begin(), connectors.end(), naturalLess);

    std::vector<ConnectedDisplay> displays;
    for (const std::string &name : connectors) {
        const auto edid = readSysrootFile(drm + name + "/edid", kMaxEdidBytes);
        ConnectedDisplay display{name, {}};
        // A connector whose EDID cannot be read is still listed, with an empty edid.
        if (edid) {
            display.edid.assign(edid->begin(), edid->end());
        }
        displays.push_back(std::move(display));
    }
    return displays;
}

} // namespace stelo::win32
