#pragma once

// The maker, model and processor of this machine, as Windows would report them from its BIOS
// and processor keys; here they come from DMI and /proc/cpuinfo under the sysroot.

#include <string>

namespace stelo::win32 {

// /sys/class/dmi/id/sys_vendor, trimmed; "" when unreadable.
std::string systemManufacturer();

// /sys/class/dmi/id/product_name, trimmed; "" when unreadable.
std::string systemProductName();

// The first "model name" of /proc/cpuinfo, trimmed; "" when there is none.
std::string cpuModelName();

} // namespace stelo::win32
