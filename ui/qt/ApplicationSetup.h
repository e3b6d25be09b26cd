// The application object as the windows need it: its names, its icon, and Qt's own texts (the
// standard buttons, the memo's context menu) in Russian, like the rest of the windows.
#pragma once

class QApplication;

namespace nalvik {

// The application's display name becomes the program's title. Qt on X11 adds it to the title of
// every window that does not end with it ("Предупреждение! — Программатор для Nalvik"), so the
// main window's title, which ends with it, stays as it is. False when Qt's Russian translations
// could not be loaded (Debian package qt6-translations-l10n): the toolkit's own texts then stay
// English.
bool SetUpApplication(QApplication& application, bool standInImages);

}  // namespace nalvik
