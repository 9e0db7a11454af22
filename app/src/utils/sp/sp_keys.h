#pragma once

// Every preference key of the application, with the reader's default where it is not the type's.

#include <QString>

namespace stelo {

class SpKeys {
public:
    // Text, default "system": the stored value of the user's SettingsLanguage.
    static QString language() { return QStringLiteral("key_language"); }
    // Bool: the user accepted the user agreement and the privacy policy.
    static QString agreementAccepted() { return QStringLiteral("_agreement_accepted"); }
    // Text: the address of the mod list the installed mods came from.
    static QString lastModUrl() { return QStringLiteral("_last_mod_url"); }
    // Integer: the last successful mod-list load, milliseconds since the Unix epoch.
    static QString modLastUpdate() { return QStringLiteral("mod_last_update_key"); }
    // Text: the JSON form of the update item of a module, by the module type's text form
    // ("ModuleType.stelo").
    static QString otaItem(const QString &moduleType) {
        return QStringLiteral("stelo_ota_item_") + moduleType;
    }
};

} // namespace stelo
