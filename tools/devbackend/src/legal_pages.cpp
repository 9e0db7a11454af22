/*
 * Builds the table of legal-page routes and serves each from the compiled-in demo resources. Only
 * the path part of the hosts' addresses is used, since the requests reach this backend under its
 * own origin.
 */
#include "legal_pages.h"

#include "hosts_config.h"
#include "served_file.h"

#include <QList>
#include <QUrl>

namespace stelo::devbackend {
namespace {

struct LegalPage {
    QString path;
    QString file;
};

QString pathOf(const char *host) {
    return QUrl(QString::fromUtf8(host)).path();
}

// Two content folders with two pages each, plus two region suffixes with two pages each, give
// eight routes mapped onto the same two files.
QList<LegalPage> legalPages() {
    const QString agreement = QStringLiteral("user_agreement.html");
    const QString privacy = QStringLiteral("privacy_policy.html");
    QList<LegalPage> pages;
    for (const char *folder : {hosts::makerContentFolderCn, hosts::makerContentFolderWorld}) {
        const QString base = pathOf(hosts::makerContentHost) + QLatin1Char('/') + QString::fromUtf8(folder);
        pages.append({base + QStringLiteral("/EULA.html"), agreement});
        pages.append({base + QStringLiteral("/privacy.html"), privacy});
    }
    const QString oemPages = pathOf(hosts::oemSiteHost) + QStringLiteral("/pages");
    for (const QString &regionSuffix : {QString(), QStringLiteral("-cn")}) {
        pages.append({oemPages + QStringLiteral("/terms-of-use") + regionSuffix, agreement});
        pages.append({oemPages + QStringLiteral("/privacy-policy") + regionSuffix, privacy});
    }
    return pages;
}

} // namespace

void serveLegalPages(QHttpServer &server) {
    for (const LegalPage &page : legalPages()) {
        // The file name is copied into the lambda because the page list is a temporary gone once
        // the loop ends.
        server.route(page.path, QHttpServerRequest::Method::Get, [file = page.file] {
            return servedFile(QStringLiteral(":/devbackend/demo/legal/") + file, "text/html; charset=utf-8");
        });
    }
}

} // namespace stelo::devbackend
