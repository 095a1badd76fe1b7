#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

// Does what act does and answers the question about an uncopied invitation,
// should one come up meanwhile, as a user would: with its Discard button, or
// with Cancel. The text it asked goes into asked; it stays empty when no
// question came. Header only, as Confirmation.h.
struct InvitationAnswer
{
    explicit InvitationAnswer(bool discard) : discard(discard) {}

    bool discard;
    // Called while the question is open, before it is answered.
    std::function<void()> whileAsked;
    QString asked;
    QString detail;
    bool cancelIsDefault = false;

    void during(const std::function<void()> &act)
    {
        asked.clear();
        QTimer answerer;
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, &answerer, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QStringLiteral("invitationQuestion"))
                return;
            asked = box->text();
            detail = box->informativeText();
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            if (whileAsked)
                whileAsked();
            QAbstractButton *button =
                discard ? box->findChild<QPushButton *>(QStringLiteral("discardInvitation"))
                        : box->button(QMessageBox::Cancel);
            if (button)
                button->click();
        });
        answerer.start();
        act();
    }
};
