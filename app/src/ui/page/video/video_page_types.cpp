#include "ui/page/video/video_page_types.h"

#include "utils/struct/sort_info.h"

#include <algorithm>

namespace stelo {

bool Windows3DMediaSort::sorter(VideoSort::Value sort, const Windows3DMedia &a, const Windows3DMedia &b) {
    if (sort == VideoSort::date) {
        return a.addTimestamp > b.addTimestamp;
    }
    return getSortInfo(a.name) < getSortInfo(b.name);
}

void Windows3DMediaSort::sort(QList<Windows3DMedia> &medias, VideoSort::Value sort) {
    std::stable_sort(medias.begin(), medias.end(),
                     [sort](const Windows3DMedia &a, const Windows3DMedia &b) { return sorter(sort, a, b); });
}

} // namespace stelo
