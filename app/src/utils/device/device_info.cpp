#include "utils/device/device_info.h"

#include "win32/sysroot.h"

#include <QHash>

namespace stelo {
namespace {

constexpr std::size_t maxOsReleaseSize = 64 * 1024;

// A value as the shell would read it: quotes removed, backslash escapes undone.
QString unquote(const QString &raw) {
    QString value;
    QChar quote;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (quote.isNull() && (c == u'"' || c == u'\'')) {
            quote = c;
        } else if (!quote.isNull() && c == quote) {
            quote = QChar();
        } else if (c == u'\\' && quote != u'\'' && i + 1 < raw.size()) {
            value += raw.at(++i);
        } else {
            value += c;
        }
    }
    return value;
}

} // namespace

WindowsInfo DeviceInfo::parseOsRelease(const QByteArray &content) {
    QHash<QString, QString> values;
    for (const QByteArray &rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || equals <= 0) {
            continue;
        }
        values.insert(line.left(equals).trimmed(), unquote(line.mid(equals + 1).trimmed()));
    }
    WindowsInfo info;
    info.productName = values.value(QStringLiteral("NAME"), QStringLiteral("Linux"));
    info.displayVersion = values.value(QStringLiteral("VERSION"), values.value(QStringLiteral("VERSION_ID")));
    return info;
}

WindowsInfo DeviceInfo::windowsInfo() {
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (const auto content = win32::readSysrootFile(path, maxOsReleaseSize)) {
            return parseOsRelease(QByteArray::fromStdString(*content));
        }
    }
    return {};
}

} // namespace stelo
