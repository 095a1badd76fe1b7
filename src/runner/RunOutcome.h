#pragma once

#include <QString>
#include <QtGlobal>

// How one run ended, beside the text the result box shows. The text is the
// command's output as it was printed, or why nothing ran; everything else
// the window says about the run comes from the other members, never from
// the text.
struct RunOutcome
{
    enum class Ending
    {
        // Nothing was started; the text says why.
        NotStarted,
        // The command ended by itself with exit status code.
        Exited,
        // The command was ended by signal code.
        Signalled,
        // The keeper died, so the output stops short and the end is unknown.
        KeeperDied,
        // The elevation ran nothing: the administrator dismissed the
        // password dialog, the authentication failed or was refused, no
        // authentication agent was there to ask, or the launcher refused the
        // request. Its own words are in the text.
        AuthenticationCancelled,
        AuthenticationRefused,
        NoAuthenticationAgent,
        LauncherRefused
    };

    QString text;
    Ending ending = Ending::NotStarted;
    int code = 0;
    // Bytes of output past the most that is kept, read and dropped.
    qint64 bytesLeftOut = 0;
    // Whether something the command started still printed when the wait
    // after its end was over, so that what came later is not shown.
    bool lateOutputDropped = false;
};
