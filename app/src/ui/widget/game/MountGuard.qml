import QtQuick

// Hands an awaited result to a handler only while the item that asked is still there: a result
// that arrives after its panel was removed changes nothing. The result may be a task (anything
// with `then`) or a plain value.
QtObject {
    id: guard

    readonly property var mount: ({
            alive: true
        })

    Component.onDestruction: mount.alive = false

    function whenDone(result, handler) {
        const mount = guard.mount;
        const deliver = value => {
            if (mount.alive)
                handler(value);
        };
        if (result !== null && result !== undefined && typeof result.then === "function")
            result.then(deliver);
        else
            deliver(result);
    }
}
