#include "manager/init/init_mgr.h"

#include "dimension/dimension.h"
#include "manager/auto_task/windows_auto_task.h"
#include "manager/business/business.h"
#include "manager/database/database_manager.h"
#include "manager/environment/environment.h"
#include "manager/gaming/gaming_manager.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/locale/language_region_repo.h"
#include "manager/media/windows_3d_media_repo.h"
#include "manager/mod/windows_3d_mod_repo.h"
#include "manager/ota/stelo_ota.h"
#include "manager/report/report_manager.h"
#include "manager/win3d/windows_video_shader_repo.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/media/player_binding.h"
#include "utils/sp/sp_util.h"
#include "utils/text/pinyin_table.h"

namespace stelo {

InitMgr &InitMgr::getInstance() {
    static InitMgr instance;
    return instance;
}

QList<InitStep> InitMgr::defaultSteps() {
    return {
        {&SpUtil::getInstance(), {}, {}, false},
        {&PinyinTable::getInstance(), {}, {}, false},
        {&LanguageRegionRepo::getInstance(), {}, {}, true},
        {&Environment::getInstance(), {}, {}, true},
        {&Business::getInstance(), {}, {}, true},
        {&DatabaseManager::getInstance(), {}, {}, true},
        {&LocalAppsRepo::getInstance(), {}, {}, true},
        {&Windows3DModRepo::getInstance(), {}, {}, true},
        {&GamingManager::getInstance(), {}, {}, true},
        {&WindowsAutoTask::getInstance(), {}, {}, true},
        {&Windows3DMediaRepo::getInstance(), {}, {}, false},
        {&WindowsVideoShaderRepo::getInstance(), {}, {}, false},
        {&SteloOta::getInstance(), {}, {}, true},
        {nullptr, &initPlayerBinding, QStringLiteral("playerBinding"), true},
        {&ReportManager::getInstance(), {}, {}, false},
    };
}

QCoro::Task<> InitMgr::init() {
    log.d("init", "preInit");
    Dimension::getInstance().print();
    m_startingUp = true;
    co_await runSteps(defaultSteps());
    m_startingUp = false;
}

QCoro::Task<> InitMgr::runSteps(QList<InitStep> steps) {
    for (const InitStep &step : steps) {
        if (step.manager == nullptr) {
            try {
                step.synchronous();
            } catch (...) {
                // Going on keeps the managers after this step (usage reporting) running.
                log.e("init", step.name + QStringLiteral(" failed"), LogError(std::current_exception()));
            }
            continue;
        }
        if (step.awaited) {
            try {
                co_await step.manager->init();
            } catch (...) {
                // A failure hook that throws must not stop the managers after it.
                log.e(step.manager->tag(), "init failed", LogError(std::current_exception()));
            }
        } else {
            runDetached(step.manager->init(), step.manager->tag());
        }
    }
}

} // namespace stelo
