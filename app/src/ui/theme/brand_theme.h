#pragma once

// The three brand colours of a build variant. Everything coloured by the brand reads them from
// the current theme (BrandThemeManager), never from literals.

#include <QColor>
#include <QString>

namespace stelo {

class BrandTheme {
public:
    static const BrandTheme &quorra();
    static const BrandTheme &brava();
    static const BrandTheme &koloss();

    // "QuorraBrandTheme", "BravaBrandTheme", "KolossBrandTheme".
    const QString &name() const { return m_name; }
    QColor primary() const { return m_primary; }
    QColor primaryVariant() const { return m_primaryVariant; }
    // The colour of text and icons drawn on the primary colour.
    QColor onPrimary() const { return m_onPrimary; }
    // Six upper-case hexadecimal digits, alpha dropped ("1A7AFF").
    QString primaryHex() const { return hexOf(m_primary); }
    QString onPrimaryHex() const { return hexOf(m_onPrimary); }

    static QString hexOf(QColor color);

private:
    BrandTheme(QString name, QColor primary, QColor primaryVariant, QColor onPrimary);

    QString m_name;
    QColor m_primary;
    QColor m_primaryVariant;
    QColor m_onPrimary;
};

} // namespace stelo
