// The identifiers of the resources that every Windows program carries, shared by the resource
// scripts and the code.
#pragma once

#define NALVIK_PROGRAM_ICON 1

#ifndef RC_INVOKED
namespace nalvik::win32 {
inline constexpr int ProgramIconId = NALVIK_PROGRAM_ICON;
}  // namespace nalvik::win32
#endif
