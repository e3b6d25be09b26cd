// The identifiers of the program's resources, shared by the resource script and the code.
#pragma once

#define NALVIK_PROGRAM_ICON 1

#ifndef RC_INVOKED
namespace nalvik::win32 {
inline constexpr int ProgramIconId = NALVIK_PROGRAM_ICON;
}  // namespace nalvik::win32
#endif
