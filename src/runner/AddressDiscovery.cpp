#include "runner/AddressDiscovery.h"

#include "catalogue/AddressListing.h"
#include "runner/Cancellation.h"
#include "runner/ChildProcess.h"
#include "runner/ServerContract.h"

std::optional<QList<LocalAddress>> AddressDiscovery::run(const ServerProgram &program,
                                                         const Cancellation &cancellation,
                                                         std::chrono::milliseconds timeLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    if (cancellation.cancelled())
        return std::nullopt;
    // Run as the user, directly, with nothing of the app's own environment,
    // and in a process group of its own: a helper the script started (a
    // node printing for ever) ends with it.
    QStringList environment;
    for (const char *variable : ServerContract::environment)
        environment.append(QString::fromLatin1(variable));
    ChildProcess child = ChildProcess::start(
        {program.node(), program.serverScript(),
         QString::fromLatin1(ServerContract::listAddresses)},
        {ChildProcess::ErrorStream::Discarded, environment, {}}, ChildProcess::ProcessGroup::Own);
    if (!child.started())
        return std::nullopt;
    // A listing is a few hundred bytes; one past the limit is no listing,
    // and nothing more of it is read.
    QByteArray listing;
    const bool whole = child.readUntil(
        [&listing](QByteArrayView piece) {
            if (listing.size() + piece.size() > listingLimit)
                return false;
            listing.append(piece);
            return true;
        },
        cancellation, deadline);
    if (!whole)
        child.end();
    child.wait();
    if (!whole)
        return std::nullopt;
    return AddressListing::decode(listing);
}
