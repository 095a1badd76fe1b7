/*
 * Asks in a modal warning box whether a personal invitation that is shown but not copied may be
 * dropped, asking only when isNeeded finds one; allowsDropping returns true at once otherwise.
 */
#include "window/InvitationQuestion.h"

#include "form/SetupView.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

bool InvitationQuestion::isNeeded(const SetupView &view)
{
    // True only when the view holds an invitation that has not been marked copied.
    return !view.invitationCopied() && view.invitation();
}

bool InvitationQuestion::allowsDropping(const SetupView &view, QWidget *parent)
{
    if (!isNeeded(view))
        return true;
    QMessageBox question(QMessageBox::Warning, parent->window()->windowTitle(),
                         tr("The personal invitation has not been copied."), QMessageBox::Cancel,
                         parent);
    question.setObjectName(QStringLiteral("invitationQuestion"));
    question.setTextFormat(Qt::PlainText);
    question.setInformativeText(
        tr("The server does not keep it: once it is gone from this window, it cannot be shown "
           "again."));
    QPushButton *discard =
        question.addButton(tr("Discard Invitation"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discardInvitation"));
    // Return and Escape both answer Cancel, so a hasty key keeps the invitation.
    question.setDefaultButton(QMessageBox::Cancel);
    question.setEscapeButton(QMessageBox::Cancel);
    question.exec();
    // Any answer but the discard button, Escape included, keeps the invitation.
    return question.clickedButton() == discard;
}
