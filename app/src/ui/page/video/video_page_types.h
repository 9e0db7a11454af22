#pragma once

// The tabs and sort orders of the video library page, with the names QML reads, and the order
// of its sections.

#include "utils/struct/windows_3d_media.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class VideoPageTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("VideoPageTab only names the tabs")

public:
    // QML reads enumeration values only by capitalised names, hence the second spelling.
    enum Value {
        all,            // every video
        video3D,        // is3D true
        video2D,        // is3D false
        videoUndefined, // is3D unset
        All = all,
        Video3D = video3D,
        Video2D = video2D,
        VideoUndefined = videoUndefined
    };
    Q_ENUM(Value)
};

class VideoSort : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("VideoSort only names the orders")

public:
    enum Value {
        date,         // newest first
        alphabetical, // by the sort key of the name
        Date = date,
        Alphabetical = alphabetical
    };
    Q_ENUM(Value)
};

class Windows3DMediaSort {
public:
    // True when a goes before b in this order.
    static bool sorter(VideoSort::Value sort, const Windows3DMedia &a, const Windows3DMedia &b);
    // Videos with equal keys keep their order.
    static void sort(QList<Windows3DMedia> &medias, VideoSort::Value sort);
};

} // namespace stelo
