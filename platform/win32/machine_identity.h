#pragma once

// The hardware identities a Windows program asks WMI for, read from the Linux machine itself:
// sysfs below the sysroot, the pci.ids database and the processor's CPUID. Texts are returned
// as the kernel gives them (only sysfs's trailing newline is dropped); nothing here throws.

#include <string>
#include <vector>

namespace stelo::win32 {

// /sys/class/dmi/id/board_serial; "" when unreadable (it is readable by root only).
std::string boardSerial();

// WMI's ProcessorId: CPUID leaf 1 as "%08X%08X" of EDX then EAX; "" without CPUID.
std::string processorId();

// The first PCI device of class 0x03 (display controller) in bus-address order, named through
// the pci.ids database below the sysroot as "<vendor> <device>"; an id missing from the database
// is shown as "Vendor <id>" or "Device <id>". "" when there is no such device.
std::string graphicsAdapterName();

struct NetworkAdapter {
    std::string name;
    std::string macAddress; // upper case with colons; "" when it has none (or only zeros)
};

// Interfaces that are up and not loopback, in interface-index order.
std::vector<NetworkAdapter> enabledNetworkAdapters();

} // namespace stelo::win32
