#pragma once

// Every edition-, brand- and region-dependent setting, derived from Dimension on each call.

#include <QLocale>
#include <QMap>
#include <QString>

#include <optional>

namespace stelo {

// What the game filter needs to know of a game.
struct GameShowFacts {
    bool isVortia = false;   // the game's platform is the Vortia launcher
    int showTag = 0;         // the mod list's show tag
    bool isOrigin3D = false; // a game that is 3D by itself
};

// A brand logo asset and the size it is drawn at.
struct Logo {
    enum class Kind { bitmap, vector };
    QString assetPath;
    Kind kind = Kind::vector;
    double height = 0;
    std::optional<double> width;
};

class F {
public:
    static QString selfWindowTitle();
    static QString windowsDocSubPath();
    static QString windowsRoamingProductSubPath();
    static QString windowsRoamingBrandSubPath();
    static QString productName();

    static bool canSelectPreferMode();
    static bool hasOtaIconInActionBar();
    static bool hasAgreementPrivacyPolicy();
    static bool copyModOnGameStart();
    static bool supportOtaForOtherModule();
    static bool showVideoSection();

    static QString trayIconPath();
    static Logo getLogo(double height, std::optional<double> width = std::nullopt);
    static QString copyRightInfo();
    static QString privacyUrl();
    static QString userAgreementUrl();

    static QString defaultModJsonUrl();
    static QString _orvexDefaultJsonUrl();
    static QString _halvarZendoJsonUrl();

    // The model field of every backend request.
    static QString requestModel();
    // The locale a bare language code falls back to.
    static QMap<QString, QLocale> forceFallbackLocale();
    // Whether the game library lists a game in this edition.
    static bool supportGameShow(const GameShowFacts &game);
};

} // namespace stelo
