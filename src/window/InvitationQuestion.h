#pragma once

#include <QCoreApplication>

class QWidget;
class SetupView;

// Asks before a personal invitation that is shown but was not copied goes
// from the window: the server keeps no copy of it, so it could never be
// shown again. Another form, another run and closing the window ask; quitting
// on a signal does not, since a session that is ending cannot answer.
//
// The question is a modal message box named "invitationQuestion", whose
// Cancel keeps everything and whose "discardInvitation" button lets it go;
// tests answer it as a user would.
class InvitationQuestion
{
    Q_DECLARE_TR_FUNCTIONS(InvitationQuestion)

public:
    // Whether the view's result holds an invitation that was not copied,
    // which allowsDropping asks about.
    static bool isNeeded(const SetupView &view);
    // Whether what the window is about to do may drop the invitation of the
    // view's result: yes when there is none or it was copied; otherwise
    // asks over parent.
    static bool allowsDropping(const SetupView &view, QWidget *parent);
};
