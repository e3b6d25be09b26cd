// The one QApplication of a test program, created on first use; without a display it uses Qt's
// offscreen platform.
#pragma once

namespace nalvik::test {

void EnsureQtApplication();

}  // namespace nalvik::test
