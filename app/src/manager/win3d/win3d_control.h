#pragma once

// The display's global 3D switch. Nothing in this system initialises it, so a call only says so.

namespace stelo {

class Win3DControl {
public:
    static Win3DControl &getInstance();

    void globalOpen(bool open);

private:
    Win3DControl() = default;
};

} // namespace stelo
