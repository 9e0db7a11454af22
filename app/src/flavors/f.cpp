#include "flavors/f.h"

#include "dimension/dimension.h"

namespace stelo {

QString F::selfWindowTitle()
{
    return Dimension::getInstance().isFull() ? QStringLiteral("3D Parallax Harbor") : QStringLiteral("SteloLite");
}

QString F::windowsDocSubPath() { return selfWindowTitle(); }

QString F::windowsRoamingProductSubPath() { return selfWindowTitle(); }

QString F::windowsRoamingBrandSubPath()
{
    return Dimension::getInstance().brand() == Brand::quorra ? QStringLiteral("quorra") : QStringLiteral("zendo");
}

} // namespace stelo
