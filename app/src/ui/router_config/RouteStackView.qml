import QtQuick
import QtQuick.Controls.Basic
import Stelo

// A stack of route pages with the route transition on push and pop; the page below stays alive
// while covered. `pageFor(route)` gives { component, properties } for a route (a location, or
// whatever the owner keeps per page).
StackView {
    id: stack

    property var pageFor

    function pushRoute(route, immediate) {
        const page = pageFor(route);
        push(routePage, {
            page: page.component,
            pageProperties: page.properties
        }, immediate ? StackView.Immediate : StackView.PushTransition);
    }

    function resetTo(routes) {
        clear(StackView.Immediate);
        for (const route of routes)
            pushRoute(route, true);
    }

    pushEnter: Transition {
        NumberAnimation { property: "progress"; from: 0; to: 1; duration: FadeTransition.duration }
    }
    pushExit: Transition {}
    popEnter: Transition {}
    popExit: Transition {
        NumberAnimation { property: "progress"; from: 1; to: 0; duration: FadeTransition.duration }
    }

    Component {
        id: routePage
        RoutePage {}
    }
}
