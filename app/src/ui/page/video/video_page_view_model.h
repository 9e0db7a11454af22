#pragma once

// The video library page's data: a copy of the library's list, the search over it, the chosen
// tab, order and folded sections, and the page's commands (pick a file, add it in a format, set a
// video's format, remove it, open it in the player).

#include "manager/media/windows_3d_media_repo.h"
#include "ui/bridge/file_picker.h"
#include "ui/mvvm/base_view_model.h"
#include "ui/page/video/video_page_types.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace stelo {

// What the page works with; the application's are the library singleton, the desktop's file
// picker and Qt's timers, tests bring their own.
struct VideoPageServices {
    Windows3DMediaRepo *store = nullptr;
    std::function<QCoro::Task<std::optional<FilePickerResult>>(FilePickRequest)> pickFiles;
    // Calls the callback once after the delay, on the UI thread.
    std::function<void(std::chrono::milliseconds, std::function<void()>)> startTimer;

    static VideoPageServices application();
};

class VideoPageViewModel : public BaseViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectTab READ selectTabValue WRITE setSelectTabValue NOTIFY changed)
    Q_PROPERTY(int videoSort READ videoSortValue WRITE setVideoSortValue NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(QVariantList collapsedTabs READ collapsedTabValues NOTIFY changed)
    // Grows on every notification; bindings that call videos() read it to follow the lists.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    // How long a pick keeps a second picker from opening.
    static constexpr std::chrono::milliseconds kPickGuard{3000};

    explicit VideoPageViewModel(QObject *parent = nullptr);
    explicit VideoPageViewModel(VideoPageServices services, QObject *parent = nullptr);

    // Takes the library's list now and after every change of it.
    Q_INVOKABLE void init();
    void loadWindows3DMedias();

    // Absent when the user cancelled or a pick is already running.
    QCoro::Task<std::optional<FilePickerResult>> selectLocalFile();
    // True when the library holds the path of the result's first file.
    bool checkVideoAlreadyExist(const FilePickerResult &result) const;
    QCoro::Task<> addLocalVideo(FilePickerResult result, bool is3D);
    QCoro::Task<> removeFromAlbum(Windows3DMedia media);
    // What a click on the video in the tab's section does: { action: "missing" | "undefined" |
    // "play", index, playList }; the playlist holds the section's videos whose files exist.
    QCoro::Task<QVariantMap> openVideo(VideoPageTab::Value tab, qint64 id) const;

    Q_INVOKABLE void filter(const QString &text);
    // The videos of the tab in the shown list, in the current order.
    QList<Windows3DMedia> getVideo(VideoPageTab::Value tab) const;
    Q_INVOKABLE void expandOrCollapseTab(int tab);

    VideoPageTab::Value selectTab() const { return m_selectTab; }
    // Opens every folded section again.
    void setSelectTab(VideoPageTab::Value tab);
    VideoSort::Value videoSort() const { return m_videoSort; }
    void setVideoSort(VideoSort::Value sort);
    const QString &searchText() const { return m_searchText; }
    const QSet<VideoPageTab::Value> &collapsedTabs() const { return m_collapsedTabs; }
    int revision() const { return m_revision; }

    // For the page: the tab's videos as maps (Windows3DMediaExt::toVariantMap).
    Q_INVOKABLE QVariantList videos(int tab) const;
    // The add button: picks a file and gives "none" (cancelled or busy), "exists" or "picked"; a
    // picked file waits for addPicked() or dropPicked().
    Q_INVOKABLE QCoro::QmlTask pickVideo();
    // Starts adding the waiting file in the format, without waiting for it.
    Q_INVOKABLE void addPicked(bool is3D);
    Q_INVOKABLE void dropPicked();
    Q_INVOKABLE QCoro::QmlTask openMedia(int tab, qint64 id);
    // The context menu: 3D becomes 2D, anything else 3D; written without waiting.
    Q_INVOKABLE void toggleFormat(qint64 id);
    // The context menu's removal, not awaited.
    Q_INVOKABLE void removeMedia(qint64 id);
    // The missing-file dialog's removal; completes when the list was reloaded.
    Q_INVOKABLE QCoro::QmlTask removeMissingMedia(qint64 id);

signals:
    void changed();

protected:
    void onDispose() override;

private:
    int selectTabValue() const { return m_selectTab; }
    void setSelectTabValue(int tab) { setSelectTab(static_cast<VideoPageTab::Value>(tab)); }
    int videoSortValue() const { return m_videoSort; }
    void setVideoSortValue(int sort) { setVideoSort(static_cast<VideoSort::Value>(sort)); }
    QVariantList collapsedTabValues() const;

    const QList<Windows3DMedia> &shownList() const;
    QList<Windows3DMedia> matching(const QString &text) const;
    std::optional<Windows3DMedia> mediaWithId(qint64 id) const;
    void notify();
    QCoro::Task<QString> pickVideoTask();

    VideoPageServices m_services;
    QList<Windows3DMedia> m_medias;
    QList<Windows3DMedia> m_searchResult;
    VideoSort::Value m_videoSort = VideoSort::date;
    VideoPageTab::Value m_selectTab = VideoPageTab::all;
    QSet<VideoPageTab::Value> m_collapsedTabs;
    QString m_searchText;
    bool m_picking = false;
    std::optional<FilePickerResult> m_pendingPick;
    QMetaObject::Connection m_listener;
    int m_revision = 0;
};

} // namespace stelo
