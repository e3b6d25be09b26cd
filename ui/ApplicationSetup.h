// The application object as the windows need it: its names, its icon, and Qt's own texts (the
// standard buttons, the memo's context menu) in Russian, like the rest of the windows.
#pragma once

class QApplication;

namespace nalvik {

inline constexpr const char* ApplicationTitle = "Программатор для Nalvik";

// False when Qt's Russian translations could not be loaded (Debian package
// qt6-translations-l10n): the toolkit's own texts then stay English.
bool SetUpApplication(QApplication& application);

}  // namespace nalvik
