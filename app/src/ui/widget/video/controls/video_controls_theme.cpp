#include "ui/widget/video/controls/video_controls_theme.h"

namespace stelo {

MaterialDesktopVideoControlsThemeData::MaterialDesktopVideoControlsThemeData(QObject *parent)
    : QObject(parent) {}

} // namespace stelo
