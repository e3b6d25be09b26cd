// The windows' font: Tahoma at a size in pixels at 96 dpi, or a face of Tahoma's width where
// Tahoma is missing, as on most Linux desktops, so that the texts stay within the controls
// sized for it.
#pragma once

#include <QFont>

namespace nalvik {

QFont WindowFont(int pixelSize);

}  // namespace nalvik
