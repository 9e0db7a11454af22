#include "support/x_client.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace stelo::test {
namespace {

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> owned(Reply *reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// _NET_WM_STATE's and _NET_CLOSE_WINDOW's source indication: a pager or taskbar.
constexpr std::uint32_t kFromPager = 2;

} // namespace

XClient::XClient(const QString &display) {
    int screenNumber = 0;
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    m_connection = connection;
    m_root = screens.data->root;
    m_screenNumber = screenNumber;
}

XClient::~XClient() {
    if (m_connection != nullptr) {
        xcb_disconnect(m_connection);
    }
}

std::uint32_t XClient::atom(const char *name) const {
    auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

QByteArray XClient::atomName(std::uint32_t atom) const {
    auto reply = owned(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    if (!reply) {
        return {};
    }
    return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

QList<std::uint32_t> XClient::cardinals(std::uint32_t window, const char *property,
                                        std::uint32_t type) const {
    auto reply = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(property), type, 0, 1024), nullptr));
    QList<std::uint32_t> values;
    if (!reply || reply->format != 32) {
        return values;
    }
    const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        values << data[i];
    }
    return values;
}

QByteArray XClient::text(std::uint32_t window, const char *property) const {
    auto reply = owned(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    if (!reply || reply->format != 8) {
        return {};
    }
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<std::uint32_t> XClient::windowsTitled(const QString &title) const {
    QList<std::uint32_t> found;
    for (const std::uint32_t window : cardinals(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
        if (QString::fromUtf8(text(window, "_NET_WM_NAME")) == title) {
            found << window;
        }
    }
    return found;
}

bool XClient::windowManagerRunning() const {
    return !cardinals(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
}

XClient::WmState XClient::wmState(std::uint32_t window) const {
    const QList<std::uint32_t> values = cardinals(window, "WM_STATE", atom("WM_STATE"));
    return values.isEmpty() ? NoState : static_cast<WmState>(values.first());
}

QByteArrayList XClient::netWmState(std::uint32_t window) const {
    QByteArrayList names;
    for (const std::uint32_t value : cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
        names << atomName(value);
    }
    return names;
}

bool XClient::maximized(std::uint32_t window) const {
    const QByteArrayList state = netWmState(window);
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") && state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

std::uint32_t XClient::activeWindow() const {
    const QList<std::uint32_t> values = cardinals(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return values.isEmpty() ? 0 : values.first();
}

QRect XClient::geometry(std::uint32_t window) const {
    auto size = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    auto place = owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!size || !place) {
        return {};
    }
    return QRect(place->dst_x, place->dst_y, size->width, size->height);
}

QRect XClient::screen() const {
    return geometry(m_root);
}

void XClient::sendToRoot(std::uint32_t window, const char *type, const QList<std::uint32_t> &data) const {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(type);
    for (qsizetype i = 0; i < data.size() && i < 5; ++i) {
        event.data.data32[i] = data[i];
    }
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    sync();
}

void XClient::askToClose(std::uint32_t window) const {
    sendToRoot(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, kFromPager});
}

void XClient::askToActivate(std::uint32_t window) const {
    sendToRoot(window, "_NET_ACTIVE_WINDOW", {kFromPager, XCB_CURRENT_TIME, 0});
}

void XClient::askToIconify(std::uint32_t window) const {
    constexpr std::uint32_t kIconicState = 3;
    sendToRoot(window, "WM_CHANGE_STATE", {kIconicState});
}

bool XClient::holdSystemTray() const {
    const QByteArray selectionName = "_NET_SYSTEM_TRAY_S" + QByteArray::number(m_screenNumber);
    const std::uint32_t selection = atom(selectionName.constData());
    const xcb_window_t tray = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, tray, m_root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(m_connection, tray, selection, XCB_CURRENT_TIME);
    auto owner = owned(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
    if (!owner || owner->owner != tray) {
        xcb_destroy_window(m_connection, tray);
        sync();
        return false;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = m_root;
    event.type = atom("MANAGER");
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = selection;
    event.data.data32[2] = tray;
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    sync();
    return true;
}

std::uint8_t XClient::keycode(std::uint32_t keysym) const {
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = owned(xcb_get_keyboard_mapping_reply(
        m_connection,
        xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    if (!reply) {
        return 0;
    }
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perKeycode = reply->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int level = 0; level < perKeycode; ++level) {
            if (keysyms[code * perKeycode + level] == keysym) {
                return static_cast<std::uint8_t>(setup->min_keycode + code);
            }
        }
    }
    return 0;
}

void XClient::pressChord(const QList<std::uint32_t> &keysyms) const {
    QList<std::uint8_t> codes;
    for (const std::uint32_t keysym : keysyms) {
        codes << keycode(keysym);
    }
    for (const std::uint8_t code : codes) {
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    for (auto code = codes.crbegin(); code != codes.crend(); ++code) {
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    sync();
}

void XClient::sync() const {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace stelo::test
