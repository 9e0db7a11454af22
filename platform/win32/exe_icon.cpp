/*
 * Opens an executable as a PE file and follows its first RT_GROUP_ICON resource to one RT_ICON
 * image. Each failing step returns what was found so far.
 */
#include "win32/exe_icon.h"

#include "win32/icon_image.h"
#include "win32/pe_file.h"

#include <algorithm>

namespace stelo::win32 {
namespace {

ExeIcon iconOf(const std::optional<PeFile> &pe, int wantedSize) {
    ExeIcon icon;
    if (!pe) {
        return icon;
    }
    const auto &resources = pe->resources();
    const auto group = std::find_if(resources.begin(), resources.end(),
                                    [](const ResourceEntry &entry) { return entry.type.is(RT_GROUP_ICON); });
    if (group == resources.end()) {
        return icon;
    }
    // This is set before the group is read, so a group whose data or entries are unusable still
    // counts as present, with an empty image.
    icon.hasIconGroup = true;
    const auto groupData = pe->data(*group);
    if (!groupData) {
        return icon;
    }
    const std::vector<IconGroupEntry> entries = parseIconGroup(*groupData);
    const auto best = bestIconEntry(entries, wantedSize);
    if (!best) {
        return icon;
    }
    const ResourceEntry *image = pe->findResource(RT_ICON, entries[*best].id);
    // The size recorded in the resource entry is checked before any image bytes are read.
    if (image == nullptr || image->size > kMaxIconImageBytes) {
        return icon;
    }
    if (const auto imageData = pe->data(*image)) {
        icon.image.assign(imageData->begin(), imageData->end());
    }
    return icon;
}

} // namespace

ExeIcon readExeIcon(const std::filesystem::path &exe, int wantedSize) {
    return iconOf(PeFile::open(exe), wantedSize);
}

} // namespace stelo::win32
