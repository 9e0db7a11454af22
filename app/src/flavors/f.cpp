/*
 * Derives each edition-, brand-, region- and theme-dependent string, flag and URL from the
 * Dimension singleton on every call. Nothing is cached, so any call before Dimension is
 * initialised throws. Most choices turn on isFull (product stelo) and on the theme color. URLs are
 * joined from host constants by region, environment and brand.
 */
#include "flavors/f.h"

#include "build_config.h"
#include "dimension/dimension.h"
#include "hosts_config.h"

namespace stelo {
namespace {

const Dimension &dim() {
    return Dimension::getInstance();
}

bool isFull() {
    return dim().isFull();
}

// These lowercase names are the file suffixes trayIconPath adds.
QString themeName(ThemeColor theme) {
    switch (theme) {
    case ThemeColor::official:
        return QStringLiteral("official");
    case ThemeColor::brava:
        return QStringLiteral("brava");
    case ThemeColor::koloss:
        return QStringLiteral("koloss");
    }
    return {};
}

QString joinUrl(const char *host, const char *folder, const char *file) {
    return QString::fromUtf8(host) + QLatin1Char('/') + QString::fromUtf8(folder) + QLatin1Char('/') +
           QString::fromUtf8(file);
}

// One family of default mod lists: the storage host by region, folder and file by environment.
QString modListUrl(const char *mainFile, const char *betaFile) {
    // For example, region cn with serverEnv beta gives
    // storageHostCn/modListReleaseFolder/betaFile, while test uses the test folder with the main
    // file.
    const char *host = dim().region() == Region::cn ? hosts::storageHostCn : hosts::storageHostOverseas;
    switch (dim().serverEnv()) {
    case ServerEnv::production:
        return joinUrl(host, hosts::modListReleaseFolder, mainFile);
    case ServerEnv::beta:
        return joinUrl(host, hosts::modListReleaseFolder, betaFile);
    case ServerEnv::test:
        return joinUrl(host, hosts::modListTestFolder, mainFile);
    }
    return {};
}

// The legal page of the variant: the OEM's site for brand zendo, the maker's content host otherwise.
QString legalPage(const char *oemPath, const char *makerPage) {
    const bool cn = dim().region() == Region::cn;
    // For a brand other than quorra, the path is appended straight to oemSiteHost without a slash,
    // with "-cn" added in region cn; for quorra, folder and page are joined with slashes.
    if (dim().brand() != Brand::quorra) {
        return QString::fromUtf8(hosts::oemSiteHost) + QString::fromUtf8(oemPath) +
               (cn ? QStringLiteral("-cn") : QString());
    }
    return joinUrl(hosts::makerContentHost, cn ? hosts::makerContentFolderCn : hosts::makerContentFolderWorld,
                   makerPage);
}

} // namespace

QString F::selfWindowTitle() {
    return isFull() ? QStringLiteral("3D Parallax Harbor") : QStringLiteral("SteloLite");
}

// Both roaming and document folders share the window title, so changing the title moves these
// folders too.
QString F::windowsDocSubPath() {
    return selfWindowTitle();
}

QString F::windowsRoamingProductSubPath() {
    return selfWindowTitle();
}

QString F::windowsRoamingBrandSubPath() {
    return dim().brand() == Brand::quorra ? QStringLiteral("quorra") : QStringLiteral("zendo");
}

QString F::productName() {
    if (!isFull()) {
        return QStringLiteral("3D Sandlot LITE");
    }
    return dim().themeColor() == ThemeColor::koloss ? QStringLiteral("Koloss Vanguard 3D Parallax Harbor")
                                                    : QStringLiteral("3D Parallax Harbor");
}

bool F::canSelectPreferMode() {
    return isFull();
}

bool F::hasOtaIconInActionBar() {
    return isFull();
}

bool F::hasAgreementPrivacyPolicy() {
    return isFull();
}

// This is true in every variant.
bool F::copyModOnGameStart() {
    return true;
}

bool F::supportOtaForOtherModule() {
    // For example, the full edition with theme koloss gives true and with brava gives false, while
    // the lite edition is always false.
    return isFull() && dim().themeColor() != ThemeColor::brava;
}

bool F::showVideoSection() {
    return dim().themeColor() != ThemeColor::brava;
}

QString F::trayIconPath() {
    const ThemeColor theme = dim().themeColor();
    // For example, the full edition with theme brava gives "images/stelo_icon_brava.ico", and
    // official adds no suffix: "images/stelo_icon.ico".
    return QStringLiteral("images/") +
           (isFull() ? QStringLiteral("stelo_icon") : QStringLiteral("stelo_lite_icon")) +
           (theme == ThemeColor::official ? QString() : QLatin1Char('_') + themeName(theme)) +
           QStringLiteral(".ico");
}

Logo F::getLogo(double height, std::optional<double> width) {
    const QString edition = isFull() ? QStringLiteral("full") : QStringLiteral("lite");
    Logo logo;
    logo.height = height;
    logo.width = width;
    // Theme koloss uses a PNG bitmap and the others use SVG; lite with brava gives
    // "images/logo_lite_brava.svg".
    switch (dim().themeColor()) {
    case ThemeColor::koloss:
        logo.kind = Logo::Kind::bitmap;
        logo.assetPath = QStringLiteral("images/logo_%1_koloss.png").arg(edition);
        break;
    case ThemeColor::brava:
        logo.kind = Logo::Kind::vector;
        logo.assetPath = QStringLiteral("images/logo_%1_brava.svg").arg(edition);
        break;
    case ThemeColor::official:
        logo.kind = Logo::Kind::vector;
        logo.assetPath = QStringLiteral("images/logo_%1.svg").arg(edition);
        break;
    }
    return logo;
}

QString F::copyRightInfo() {
    return QString::fromUtf8(dim().brand() == Brand::quorra ? build::makerCopyright : build::oemCopyright);
}

QString F::privacyUrl() {
    return legalPage("/pages/privacy-policy", "privacy.html");
}

QString F::userAgreementUrl() {
    return legalPage("/pages/terms-of-use", "EULA.html");
}

QString F::defaultModJsonUrl() {
    return dim().brand() == Brand::quorra ? _orvexDefaultJsonUrl() : _halvarZendoJsonUrl();
}

QString F::_orvexDefaultJsonUrl() {
    return modListUrl(hosts::orvexModListFile, hosts::orvexModListBetaFile);
}

QString F::_halvarZendoJsonUrl() {
    return modListUrl(hosts::halvarZendoModListFile, hosts::halvarZendoModListBetaFile);
}

QString F::requestModel() {
    const ThemeColor theme = dim().themeColor();
    // In the full edition each theme returns inside this switch, so only the lite edition reaches
    // the second one, where official gives stelo_3d_zendo_lite whatever the brand.
    if (isFull()) {
        switch (theme) {
        case ThemeColor::koloss:
            return QStringLiteral("stelo_3d_koloss_full");
        case ThemeColor::brava:
            return QStringLiteral("stelo_3d_brava_full");
        case ThemeColor::official:
            return QStringLiteral("stelo_3d_quorra_full");
        }
    }
    switch (theme) {
    case ThemeColor::koloss:
        return QStringLiteral("stelo_3d_koloss_lite");
    case ThemeColor::brava:
        return QStringLiteral("stelo_3d_brava_lite");
    case ThemeColor::official:
        return QStringLiteral("stelo_3d_zendo_lite");
    }
    return {};
}

QMap<QString, QLocale> F::forceFallbackLocale() {
    return {
        {QStringLiteral("en"), QLocale(QLocale::English, QLocale::UnitedStates)},
        {QStringLiteral("de"), QLocale(QLocale::German, QLocale::Germany)},
        {QStringLiteral("es"), QLocale(QLocale::Spanish, QLocale::Spain)},
        {QStringLiteral("fr"), QLocale(QLocale::French, QLocale::France)},
        {QStringLiteral("ja"), QLocale(QLocale::Japanese, QLocale::Japan)},
        {QStringLiteral("ko"), QLocale(QLocale::Korean, QLocale::SouthKorea)},
        {QStringLiteral("zh"), QLocale(QLocale::Chinese, QLocale::China)},
    };
}

bool F::supportGameShow(const GameShowFacts &game) {
    if (game.isOrigin3D) {
        return true;
    }
    // Only showTag 1 counts as tagged; every other value, 0 included, is untagged.
    const bool tagged = game.showTag == 1;
    // The full edition shows a game when exactly one of isVortia and tagged holds, and the lite
    // edition when both agree. For example, a Vortia game tagged 1 shows in lite but not in full.
    return isFull() ? game.isVortia != tagged : game.isVortia == tagged;
}

} // namespace stelo
