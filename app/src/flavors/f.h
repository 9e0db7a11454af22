#pragma once

// Every edition-, brand- and region-dependent setting, derived from Dimension on each call.

#include <QString>

namespace stelo {

class F {
public:
    static QString selfWindowTitle();
    static QString windowsDocSubPath();
    static QString windowsRoamingProductSubPath();
    static QString windowsRoamingBrandSubPath();
    // The "model" of every backend request head: edition and theme.
    static QString requestModel();
};

} // namespace stelo
