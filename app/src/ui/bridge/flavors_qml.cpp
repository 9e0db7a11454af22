#include "ui/bridge/flavors_qml.h"

#include "flavors/f.h"
#include "ui/theme/brand_svg_image_provider.h"

namespace stelo {

FlavorsQml::FlavorsQml(QObject *parent)
    : QObject(parent) {}

QString FlavorsQml::productName() {
    return F::productName();
}

QString FlavorsQml::selfWindowTitle() {
    return F::selfWindowTitle();
}

bool FlavorsQml::hasAgreementPrivacyPolicy() {
    return F::hasAgreementPrivacyPolicy();
}

bool FlavorsQml::hasOtaIconInActionBar() {
    return F::hasOtaIconInActionBar();
}

bool FlavorsQml::showVideoSection() {
    return F::showVideoSection();
}

QString FlavorsQml::copyRightInfo() {
    return F::copyRightInfo();
}

QString FlavorsQml::privacyUrl() {
    return F::privacyUrl();
}

QString FlavorsQml::userAgreementUrl() {
    return F::userAgreementUrl();
}

QString FlavorsQml::logoSource() {
    const Logo logo = F::getLogo(0);
    if (logo.kind == Logo::Kind::vector) {
        return QStringLiteral("image://") +
               BrandSvgImageProvider::providerId(BrandSvgImageProvider::Colours::asStored) +
               QLatin1Char('/') + logo.assetPath;
    }
    return QStringLiteral("qrc:/assets/") + logo.assetPath;
}

} // namespace stelo
