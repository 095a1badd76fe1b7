#pragma once

// What the app relies on when the installed launcher refuses a request: it
// runs nothing, exits with refusedExit and says why on a line that starts
// with its name. Plain C++ without Qt: the launcher includes it too.
namespace LauncherContract {

inline constexpr char name[] = "tarnwick-setup-launcher";
inline constexpr int refusedExit = 2;

} // namespace LauncherContract
