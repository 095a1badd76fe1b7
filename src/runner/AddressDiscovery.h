#pragma once

#include "catalogue/LocalAddress.h"
#include "runner/ServerProgram.h"

#include <QList>
#include <chrono>
#include <optional>

class Cancellation;

// Asks the server program, run as the user, which network addresses this
// machine offers. Any failure is silent: the caller simply gets nothing.
namespace AddressDiscovery {

// The longest listing taken; anything longer counts as a failed listing.
inline constexpr qsizetype listingLimit = qsizetype(1) << 20;
// The longest a listing may take; one still under way then has failed.
inline constexpr std::chrono::milliseconds listingTimeLimit = std::chrono::seconds(30);

// Blocks until the listing has been read, at most for timeLimit, or until
// cancellation is cancelled; call it off the GUI thread. A listing cut short
// is a failed one, and the server script is ended with whatever it started.
std::optional<QList<LocalAddress>> run(const ServerProgram &program,
                                       const Cancellation &cancellation,
                                       std::chrono::milliseconds timeLimit = listingTimeLimit);

} // namespace AddressDiscovery
