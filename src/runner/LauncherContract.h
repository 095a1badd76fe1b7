#pragma once

// What the app relies on when the installed launcher refuses a request: it
// runs nothing, exits with refusedExit and says why on a line that starts
// with its name and refused, then names the request file and the reason.
// Plain C++ without Qt: the launcher includes it too.
namespace LauncherContract {

inline constexpr char name[] = "tarnwick-setup-launcher";
inline constexpr int refusedExit = 2;
inline constexpr char refused[] = ": refused the request file ";

} // namespace LauncherContract
