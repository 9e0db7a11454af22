// The real start-up sequence over the real managers, in a process of its own: it leaves the
// singletons started.

#include "manager/init/init_mgr.h"
#include "support/await.h"
#include "support/temp_log_folder.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(InitMgrTest, InitLogsPreInitTheVariantAndOneInitLinePerManagerInOrder) {
    test::TempLogFolder logs;
    // A later start: the agreement was accepted on an earlier one.
    QString error;
    ASSERT_TRUE(SpUtil::writeFileAtomically(
        SpUtil::defaultFilePath(),
        QStringLiteral(R"({"stelo.p.%1":true})").arg(SpKeys::agreementAccepted()).toUtf8(), &error))
        << error.toStdString();
    test::await(InitMgr::getInstance().init());
    QStringList initTags;
    const QStringList lines = logs.todayLines("main");
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("[DEBUG/init][main]: preInit (")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("[DEBUG/Dimension][main]: Brand.")) << lines[1].toStdString();
    static const QRegularExpression initLine(QStringLiteral(R"(\[DEBUG/(\w+)\]\[main\]: init \()"));
    for (const QString &line : lines) {
        if (const auto match = initLine.match(line); match.hasMatch()) {
            initTags << match.captured(1);
        }
    }
    EXPECT_EQ(initTags, (QStringList{"SpUtil", "PinyinTable", "LanguageRegionRepo", "Environment", "Business",
                                     "DatabaseManager", "LocalAppsRepo", "Windows3DModRepo", "GamingManager",
                                     "WindowsAutoTask", "Windows3DMediaRepo", "WindowsVideoShaderRepo",
                                     "SteloOta", "ReportManager"}));
}

} // namespace
} // namespace stelo
