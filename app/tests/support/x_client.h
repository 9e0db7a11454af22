#pragma once

// A plain X client of a test, on the display given or else the one DISPLAY names, to do and see what the
// desktop does to the application's windows: what a taskbar, a pager or the keyboard asks of the window
// manager, and what the window manager made of a window.

#include <QByteArrayList>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

namespace stelo::test {

class XClient {
public:
    // ICCCM's WM_STATE values.
    enum WmState { Withdrawn = 0, Normal = 1, Iconic = 3, NoState = -1 };

    explicit XClient(const QString &display = {});
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool connected() const { return m_connection != nullptr; }

    // The managed windows with that title (_NET_CLIENT_LIST, _NET_WM_NAME), oldest first.
    QList<std::uint32_t> windowsTitled(const QString &title) const;
    bool windowManagerRunning() const;
    WmState wmState(std::uint32_t window) const;
    // The names of the window's _NET_WM_STATE atoms ("_NET_WM_STATE_MAXIMIZED_VERT", ...).
    QByteArrayList netWmState(std::uint32_t window) const;
    bool maximized(std::uint32_t window) const;
    std::uint32_t activeWindow() const;
    // The window's area on the screen, frame excluded.
    QRect geometry(std::uint32_t window) const;
    QRect screen() const;

    // A taskbar's "close window" (_NET_CLOSE_WINDOW).
    void askToClose(std::uint32_t window) const;
    // A taskbar's click on a window's button (_NET_ACTIVE_WINDOW from a pager).
    void askToActivate(std::uint32_t window) const;
    // A taskbar's minimise (WM_CHANGE_STATE to iconic).
    void askToIconify(std::uint32_t window) const;
    // Takes the screen's system tray selection with a window of its own and announces it (the
    // MANAGER message), as a panel's tray does; false when another client holds it. The tray goes
    // away with this client, as when the panel's process ends: the server destroys its window.
    bool holdSystemTray() const;

    // Presses the keys in order through the server's test extension, then lets them go in
    // reverse order: what the window manager's key bindings see of a user's chord.
    void pressChord(const QList<std::uint32_t> &keysyms) const;

    static constexpr std::uint32_t kAltL = 0xffe9;
    static constexpr std::uint32_t kF4 = 0xffc1;

private:
    std::uint32_t atom(const char *name) const;
    QByteArray atomName(std::uint32_t atom) const;
    QList<std::uint32_t> cardinals(std::uint32_t window, const char *property, std::uint32_t type) const;
    QByteArray text(std::uint32_t window, const char *property) const;
    void sendToRoot(std::uint32_t window, const char *type, const QList<std::uint32_t> &data) const;
    std::uint8_t keycode(std::uint32_t keysym) const;
    // A round trip: every request sent before it has been handled.
    void sync() const;

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    int m_screenNumber = 0;
};

} // namespace stelo::test
