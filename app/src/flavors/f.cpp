#include "flavors/f.h"

#include "dimension/dimension.h"

namespace stelo {

QString F::selfWindowTitle() {
    return Dimension::getInstance().isFull() ? QStringLiteral("3D Parallax Harbor")
                                             : QStringLiteral("SteloLite");
}

QString F::windowsDocSubPath() {
    return selfWindowTitle();
}

QString F::windowsRoamingProductSubPath() {
    return selfWindowTitle();
}

QString F::windowsRoamingBrandSubPath() {
    return Dimension::getInstance().brand() == Brand::quorra ? QStringLiteral("quorra")
                                                             : QStringLiteral("zendo");
}

QString F::requestModel() {
    const Dimension &dimension = Dimension::getInstance();
    const int theme = static_cast<int>(dimension.themeColor());
    if (dimension.isFull()) {
        return theme >= 2   ? QStringLiteral("stelo_3d_koloss_full")
               : theme == 1 ? QStringLiteral("stelo_3d_brava_full")
                            : QStringLiteral("stelo_3d_quorra_full");
    }
    return theme >= 2   ? QStringLiteral("stelo_3d_koloss_lite")
           : theme == 1 ? QStringLiteral("stelo_3d_brava_lite")
                        : QStringLiteral("stelo_3d_zendo_lite");
}

} // namespace stelo
