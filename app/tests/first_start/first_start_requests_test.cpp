// A new user's first start of the full edition, in a process of its own: the real start-up of the
// managers and the game page's load, against the demo backend on loopback, which logs every
// request it gets. While the agreement waits for the user nothing reaches the backend; once the
// user accepts, the start-up's requests go, each of them once.

#include "dev_backend.h"
#include "flavors/f.h"
#include "manager/environment/environment.h"
#include "manager/init/init_mgr.h"
#include "manager/mod/windows_3d_mod_repo.h"
#include "ui/page/library/app_game_library_source.h"
#include "utils/consent/agreement_consent.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/temp_log_folder.h"
#include "support/temp_prefix.h"

#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// Each request the backend logged, named by its method and path and, for an update query, the
// module it asks about: the start-up asks once for each module.
QMap<QString, int> requestCounts(const QString &served) {
    static const QRegularExpression request(QStringLiteral(R"( (GET|POST) (\S+))"));
    static const QRegularExpression module(QStringLiteral(R"("module_type":(\d+))"));
    QMap<QString, int> counts;
    for (const QString &line : served.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch named = request.match(line);
        if (!named.hasMatch()) {
            continue;
        }
        QString key = named.captured(1) + QLatin1Char(' ') + named.captured(2);
        if (key.endsWith(QLatin1String("/QueryOTA"))) {
            key += QStringLiteral(" module ") + module.match(line).captured(1);
        }
        ++counts[key];
    }
    return counts;
}

TEST(FirstStartRequestsTest, NothingReachesTheBackendBeforeTheAgreementAndEachRequestGoesOnceAfterIt) {
    ASSERT_TRUE(F::hasAgreementPrivacyPolicy()) << "the full edition asks for the agreement";
    const test::TempPrefix prefix;
    QString served;
    QTextStream backendLog(&served);
    devbackend::DevBackend backend(backendLog);
    ASSERT_NE(backend.listen(0), 0);
    const QString origin = backend.origin();
    Environment::getInstance().setBackendHosts({origin, origin, origin, origin});
    const test::TempLogFolder logs;

    QCoro::Task<> starting = InitMgr::getInstance().init();
    // The game page opens as the window comes up, while the managers start.
    AppGameLibrarySource library;
    QCoro::Task<ModResultEnum> pageLoad = reloadLibrary(&library, QStringLiteral("GamePage"));

    ASSERT_TRUE(test::eventually([&logs] {
        return !logs.todayLines(QStringLiteral("main"))
                    .filter(QStringLiteral("request held until the agreement is accepted"))
                    .isEmpty();
    })) << "the mod list's address waits for the agreement";
    EXPECT_EQ(served.toStdString(), "") << "nothing before the agreement";
    EXPECT_FALSE(Windows3DModRepo::getInstance().dataReady());

    AgreementConsent::getInstance().accept();
    test::await(std::move(starting));
    EXPECT_EQ(test::await(std::move(pageLoad)), ModResultEnum::success);

    const QMap<QString, int> counts = requestCounts(served);
    const QStringList keys = counts.keys();
    for (const QString &expected :
         {QStringLiteral("/3dq/pocket3d/GetGameFileUrl"),
          QStringLiteral("/3dq/pocket3d/QuerySupportOtaModule"), QStringLiteral("GET /storage/modlist/")}) {
        EXPECT_FALSE(keys.filter(expected).isEmpty())
            << expected.toStdString() << " goes once the agreement is accepted\n"
            << served.toStdString();
    }
    EXPECT_FALSE(keys.filter(QStringLiteral("/QueryOTA module ")).isEmpty()) << served.toStdString();
    for (auto each = counts.cbegin(); each != counts.cend(); ++each) {
        EXPECT_EQ(each.value(), 1) << each.key().toStdString() << " goes once\n" << served.toStdString();
    }
}

} // namespace
} // namespace stelo
