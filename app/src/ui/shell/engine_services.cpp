#include "ui/shell/engine_services.h"

#include "ui/page/full/game/game_cover_provider.h"
#include "ui/theme/brand_svg_image_provider.h"
#include "ui/theme/font_registry.h"
#include "ui/widget/image/cached_network_factory.h"
#include "utils/consent/agreement_consent.h"

#include <QQmlEngine>

#include <qcoroqml.h>

namespace stelo {

void EngineServices::install(QQmlEngine *engine) {
    // The Stelo module lives in the resources, where this Qt version does not look by default.
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    using Colours = BrandSvgImageProvider::Colours;
    engine->addImageProvider(BrandSvgImageProvider::providerId(Colours::brand),
                             new BrandSvgImageProvider(Colours::brand));
    engine->addImageProvider(BrandSvgImageProvider::providerId(Colours::asStored),
                             new BrandSvgImageProvider(Colours::asStored));
    engine->addImageProvider(GameCoverProvider::providerId(), new GameCoverProvider());
    FontRegistry::ensureRegistered();
    // Network pictures (game covers) go through a disk cache, and out only with the user's
    // consent; one factory serves every engine.
    static CachedNetworkFactory networkFactory(AgreementConsent::getInstance());
    engine->setNetworkAccessManagerFactory(&networkFactory);
    // QML awaits the operations of the view models through QCoro's task type.
    static const bool coroutineTypes = [] {
        QCoro::Qml::registerTypes();
        return true;
    }();
    Q_UNUSED(coroutineTypes);
}

} // namespace stelo
