/*
 * Reads hardware identities from sysfs, CPUID and the pci.ids file: helpers parse sysfs's
 * hexadecimal attributes, pick the display controller with the smallest address and look its ids
 * up line by line in pci.ids, and the network scan filters interfaces by their flag bits and
 * orders them by index. An unreadable or unparsable attribute makes a device or interface be
 * skipped, and names missing from pci.ids fall back to their ids.
 */
#include "win32/machine_identity.h"

#include "win32/regular_file.h"
#include "win32/sysfs.h"
#include "win32/sysroot.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace stelo::win32 {
namespace {

// Bits of an interface's flags attribute: up and loopback.
constexpr unsigned kIffUp = 0x1;
constexpr unsigned kIffLoopback = 0x8;
constexpr unsigned kPciClassDisplay = 0x03;
// pci.ids has some 36,000 lines in 1.3 MB; the scan stops well past that on a file that is not it.
constexpr std::size_t kMaxPciIdsLines = 200000;
// 16 << 20 is 16 MiB, the most of pci.ids that is read.
constexpr std::uint64_t kMaxPciIdsBytes = 16 << 20;

std::optional<unsigned long> parseHex(std::string_view text) {
    // The 0x prefix is optional; empty text and trailing characters are refused, so 0x alone gives
    // nothing.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    }
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::string hex4(unsigned long value) {
    char text[16];
    // Masked to 16 bits and padded to four lower-case digits: 0x3a gives 003a.
    std::snprintf(text, sizeof text, "%04lx", value & 0xFFFF);
    return text;
}

// "<id>  <name>" after the given indentation, for the id in lower-case hex.
std::optional<std::string> pciIdsName(const std::string &line, std::string_view indent,
                                      const std::string &id) {
    // Requiring the indent, the id and two spaces means a subsystem line, indented by two tabs,
    // never matches a device lookup.
    const std::string head = std::string(indent) + id + "  ";
    if (!line.starts_with(head)) {
        return std::nullopt;
    }
    std::string name = line.substr(head.size());
    // A carriage return left by CRLF line ends is dropped.
    if (!name.empty() && name.back() == '\r') {
        name.pop_back();
    }
    return name;
}

struct PciNames {
    std::optional<std::string> vendor;
    std::optional<std::string> device;
};

PciNames lookUpPciIds(const std::filesystem::path &database, const std::string &vendorId,
                      const std::string &deviceId) {
    PciNames names;
    // An unreadable database reads as empty, leaving both names unset so the caller falls back to
    // the ids.
    std::istringstream in(readFileHead(database, kMaxPciIdsBytes).value_or(std::string()));
    std::string line;
    for (std::size_t count = 0; count < kMaxPciIdsLines && std::getline(in, line); ++count) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Until the vendor is found only a column-0 line can match; after it the tab-indented
        // lines are its devices, and the first line without a leading tab ends them.
        if (!names.vendor) {
            if (line.front() == 'C' && line.size() > 1 && line[1] == ' ') {
                break; // the device-class section follows the vendors
            }
            names.vendor = pciIdsName(line, "", vendorId);
            continue;
        }
        if (line.front() != '\t') {
            break; // the next vendor
        }
        if (auto device = pciIdsName(line, "\t", deviceId)) {
            names.device = std::move(device);
            break;
        }
    }
    return names;
}

struct PciDevice {
    std::string address;
    unsigned long vendor = 0;
    unsigned long device = 0;
};

std::optional<PciDevice> firstDisplayController() {
    const std::string devices = "/sys/bus/pci/devices/";
    std::vector<PciDevice> found;
    for (const std::string &address : listSysfsFolder(devices)) {
        const auto pciClass = readSysfsAttribute(devices + address + "/class");
        const auto pciClassValue = pciClass ? parseHex(*pciClass) : std::nullopt;
        // The class value holds base class, subclass and interface as three bytes, so shifting by
        // 16 leaves the base class: 0x030000 gives 0x03.
        if (!pciClassValue || (*pciClassValue >> 16) != kPciClassDisplay) {
            continue;
        }
        const auto vendor = readSysfsAttribute(devices + address + "/vendor");
        const auto device = readSysfsAttribute(devices + address + "/device");
        const auto vendorValue = vendor ? parseHex(*vendor) : std::nullopt;
        const auto deviceValue = device ? parseHex(*device) : std::nullopt;
        // A display device whose vendor or device id cannot be read is skipped.
        if (vendorValue && deviceValue) {
            found.push_back({address, *vendorValue, *deviceValue});
        }
    }
    if (found.empty()) {
        return std::nullopt;
    }
    // The smallest address is chosen by comparing the sysfs names as strings.
    return *std::min_element(found.begin(), found.end(),
                             [](const PciDevice &a, const PciDevice &b) { return a.address < b.address; });
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool isAllZeroAddress(const std::string &address) {
    return std::all_of(address.begin(), address.end(), [](char c) { return c == '0' || c == ':'; });
}

} // namespace

std::string boardSerial() {
    return readSysfsAttribute("/sys/class/dmi/id/board_serial").value_or("");
}

std::string processorId() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    // __get_cpuid returns 0 when leaf 1 is not supported.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return {};
    }
    char text[17];
    // EDX 0x1234ABCD and EAX 0x00000F00 give 1234ABCD00000F00; the buffer holds 16 digits and the
    // terminator.
    std::snprintf(text, sizeof text, "%08X%08X", edx, eax);
    return text;
#else
    return {};
#endif
}

std::string graphicsAdapterName() {
    const auto controller = firstDisplayController();
    if (!controller) {
        return {};
    }
    const std::string vendorId = hex4(controller->vendor);
    const std::string deviceId = hex4(controller->device);
    const PciNames names = lookUpPciIds(sysrootPath("/usr/share/misc/pci.ids"), vendorId, deviceId);
    // With both ids missing from the database, vendor 0x3a and device 0x2 read Vendor 003a Device
    // 0002.
    return names.vendor.value_or("Vendor " + vendorId) + " " + names.device.value_or("Device " + deviceId);
}

std::vector<NetworkAdapter> enabledNetworkAdapters() {
    struct Candidate {
        long index;
        NetworkAdapter adapter;
    };
    std::vector<Candidate> candidates;
    const std::string net = "/sys/class/net/";
    for (const std::string &name : listSysfsFolder(net)) {
        const auto flags = readSysfsAttribute(net + name + "/flags");
        const auto flagsValue = flags ? parseHex(*flags) : std::nullopt;
        // Flags 0x1003 have the up bit and not the loopback bit, so that interface is kept; a
        // missing or unparsable flags attribute skips it.
        if (!flagsValue || (*flagsValue & kIffUp) == 0 || (*flagsValue & kIffLoopback) != 0) {
            continue;
        }
        // from_chars leaves index untouched on failure, so an interface without a readable ifindex
        // keeps LONG_MAX and sorts after the others.
        long index = LONG_MAX;
        if (const auto ifindex = readSysfsAttribute(net + name + "/ifindex")) {
            std::from_chars(ifindex->data(), ifindex->data() + ifindex->size(), index);
        }
        std::string address = readSysfsAttribute(net + name + "/address").value_or("");
        // An empty address also passes the all-zero test and stays empty.
        if (isAllZeroAddress(address)) {
            address.clear();
        }
        candidates.push_back({index, {name, upperCase(address)}});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        // Equal indexes are ordered by name, so the result does not depend on the order the folder
        // was listed in.
        return a.index != b.index ? a.index < b.index : a.adapter.name < b.adapter.name;
    });
    std::vector<NetworkAdapter> adapters;
    for (auto &candidate : candidates) {
        adapters.push_back(std::move(candidate.adapter));
    }
    return adapters;
}

} // namespace stelo::win32
