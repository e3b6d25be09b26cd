// Owners of the system's handles that the windows create: a top-level window is destroyed, a
// font, brush or icon deleted, when its owner goes. Child controls need no owner: their parent
// window destroys them.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace nalvik::win32 {

struct TWindowDestroyer {
    void operator()(HWND window) const { DestroyWindow(window); }
};
struct TGdiDeleter {
    void operator()(void* object) const { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
struct TIconDestroyer {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};

using TWindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, TWindowDestroyer>;
using TFontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, TGdiDeleter>;
using TBrushHandle = std::unique_ptr<std::remove_pointer_t<HBRUSH>, TGdiDeleter>;
using TIconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, TIconDestroyer>;

}  // namespace nalvik::win32
