// Runs with the platform's locale set to another language (CTest starts it
// with LANG=de_DE.UTF-8 and again with LANG=fr_FR.UTF-8): the app's captions
// and Qt's own texts come out in that language from the translations built
// beside the catalogue and the system's Qt, while every text from the
// catalogue stays as written.
#include "FakeProgram.h"
#include "InvitationQuestion.h"
#include "TestFolder.h"
#include "TestServices.h"
#include "app/Installation.h"
#include "app/TarnwickSetup.h"
#include "form/SetupView.h"
#include "window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// What the window must show in one language.
struct Captions
{
    // The whole text of the label that replaces the forms when the catalogue gives no tasks;
    // reinstallMessage compares it exactly.
    QString reinstall;
    QStringList fileMenu; // the menu's title, then its commands
    QString copy;
    QString browse;
    // Serves as both the picker label's text and the picker's accessible name;
    // catalogueTextsStayAsWritten checks both against this one value.
    QString operation;
    // The message box text asked when the window is closed while a run is still busy;
    // closeQuestion compares it with the box's text.
    QString closeQuestion;
    QString closeButton; // Qt's own, as are the two below
    QString cancelButton;
    // Read from the file dialog's "lookInLabel" child; if that child is not found, the test keeps
    // an empty string and the comparison fails.
    QString lookIn;
    QString invitationQuestion; // its text, then its detail and its button
    QString invitationDetail;
    QString discardInvitation;
    QString policyDescription; // the polkit action's, as polkit shows them
    QString policyMessage;
};

// Keyed by the system locale's language alone, so any German or French locale takes these
// captions; initTestCase fails for a language not listed here.
const QHash<QLocale::Language, Captions> expected{
    {QLocale::German,
     {u"Installieren Sie Tarnwick Server neu, um seine Einrichtungsformulare wiederherzustellen."_s,
      {u"&Datei"_s, u"&Neues Fenster"_s, u"Fenster &schließen"_s, u"&Beenden"_s},
      u"Persönliche Einladung kopieren"_s,
      u"Durchsuchen…"_s,
      u"Vorgang"_s,
      u"Die Aktion läuft mit Administratorrechten weiter, aber ihre Ausgabe wird nicht "
      u"angezeigt. Trotzdem schließen?"_s,
      u"Schließen"_s,
      u"Abbrechen"_s,
      u"Suchen in:"_s,
      u"Die persönliche Einladung wurde nicht kopiert."_s,
      u"Der Server bewahrt sie nicht auf: Sobald sie aus diesem Fenster verschwunden ist, kann "
      u"sie nicht mehr angezeigt werden."_s,
      u"Einladung verwerfen"_s,
      u"Einstellungen von Tarnwick Server ändern"_s,
      u"Zum Ändern der Einstellungen von Tarnwick Server ist eine Authentifizierung "
      u"erforderlich"_s}},
    {QLocale::French,
     {u"Réinstallez Tarnwick Server pour rétablir ses formulaires de configuration."_s,
      {u"&Fichier"_s, u"&Nouvelle fenêtre"_s, u"&Fermer la fenêtre"_s, u"&Quitter"_s},
      u"Copier l’invitation personnelle"_s,
      u"Parcourir…"_s,
      u"Opération"_s,
      u"L’action continue de s’exécuter avec les droits d’administrateur, mais sa sortie ne "
      u"sera pas affichée. Fermer quand même\u00a0?"_s,
      u"Fermer"_s,
      u"Annuler"_s,
      u"Voir dans :"_s,
      u"L’invitation personnelle n’a pas été copiée."_s,
      u"Le serveur ne la conserve pas\u00a0: une fois qu’elle a disparu de cette fenêtre, elle ne "
      u"peut plus être affichée."_s,
      u"Abandonner l’invitation"_s,
      u"Modifier les paramètres de Tarnwick Server"_s,
      u"Une authentification est nécessaire pour modifier les paramètres de Tarnwick Server"_s}},
};

QString shippedCatalogue()
{
    // The catalogue the app ships, not a test fixture; its path comes in at build time.
    return QStringLiteral(TARNWICK_SHIPPED_CATALOGUE);
}

// The texts of the elements with this name in an XML file, by the language
// they are marked with (empty for none), in file order.
QMultiHash<QString, QString> textsByLanguage(const QString &path, const QString &name)
{
    QMultiHash<QString, QString> texts;
    QFile file(path);
    // An unreadable file gives an empty hash, which the callers' comparisons then report as
    // missing texts.
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        // Skips every token except start tags with the wanted name.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != name)
            continue;
        // An element without xml:lang gives the empty string, which is the key that metainfo uses
        // for the English originals.
        const QString language = reader.attributes().value(u"xml:lang"_s).toString();
        // simplified() collapses line breaks and indentation, so the comparisons do not depend on
        // how the XML is wrapped.
        texts.insert(language, reader.readElementText().simplified());
    }
    return texts;
}

// This build's installation, whose translations the app takes, with the
// catalogue at path.
Installation withCatalogue(const QString &path)
{
    Installation installation = Installation::ofThisBuild();
    installation.catalogue = path;
    return installation;
}

} // namespace

// Each test function gets a fresh folder, fake program, setup and window from init, and cleanup
// tears them down again.
class TranslationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void reinstallMessage();
    void fileMenu();
    void catalogueTextsStayAsWritten();
    void fileChooser();
    void closeQuestion();
    void invitationQuestion();
    void polkitAction();
    void metainfo();

private:
    Captions m_captions;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<FakeProgram> m_program;
    std::unique_ptr<TarnwickSetup> m_setup;
    std::unique_ptr<MainWindow> m_window;
};

void TranslationTest::initTestCase()
{
    const QLocale::Language language = QLocale::system().language();
    QVERIFY2(expected.contains(language),
             qPrintable(u"no captions to expect for the system locale "_s +
                        QLocale::system().name() +
                        u"; start the test with LANG=de_DE.UTF-8 or fr_FR.UTF-8"_s));
    // Chosen once for the whole run, since the locale is fixed when the test starts.
    m_captions = expected.value(language);
    // Fails early if the shipped catalogue is not where the build says, so later failures cannot
    // come from a missing file.
    QVERIFY2(QFileInfo(shippedCatalogue()).isFile(), qPrintable(shippedCatalogue()));
}

void TranslationTest::init()
{
    m_folder = std::make_unique<TestFolder>(TestFolder::Tmpdir::Set);
    QVERIFY(m_folder->isValid());
    m_program = std::make_unique<FakeProgram>();
    QVERIFY(m_program->isValid());
    // The manage script waits until it is released, so a run started by a test stays busy while
    // the window is asked to close; cleanup releases it.
    m_program->holdManageScript("finished\\n");
    m_setup = std::make_unique<TarnwickSetup>(withCatalogue(shippedCatalogue()),
                                              TestServices::forProgram(m_program->directory()));
    // The shipped catalogue must give at least one task, or the window would show the reinstall
    // message instead of the forms the later tests read.
    QVERIFY(!m_setup->tasks().isEmpty());
    m_window.reset(m_setup->openWindow());
    // m_window owns the window, so closing it must not delete it; closeQuestion and
    // invitationQuestion call close() on it.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TranslationTest::cleanup()
{
    // Release first, so that any held run can finish, then wait until the view is no longer busy
    // before anything is torn down.
    if (m_program)
        QVERIFY(m_program->release());
    if (m_window && m_window->setupView())
        QTRY_VERIFY(!m_window->setupView()->busy());
    // The window goes first, then the setup that opened it, then the program whose folder the
    // services point at, and last the folder.
    m_window.reset();
    m_setup.reset();
    m_program.reset();
    m_folder.reset();
}

void TranslationTest::reinstallMessage()
{
    // A catalogue path inside the fresh folder that nothing creates, so the setup finds no tasks
    // and the window shows the reinstall label.
    TarnwickSetup setup(withCatalogue(m_folder->path() + u"/absent.json"_s),
                        TestServices::forProgram(m_program->directory()));
    std::unique_ptr<MainWindow> window(setup.openWindow());
    auto *message = window->findChild<QLabel *>(u"message"_s);
    QVERIFY(message);
    QCOMPARE(message->text(), m_captions.reinstall);
    // The application's name is the same in every language.
    QCOMPARE(window->windowTitle(), u"Tarnwick Server Setup"_s);
}

void TranslationTest::fileMenu()
{
    const QList<QAction *> menus = m_window->menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    // The list starts with the menu's title, followed by each command that is not a separator,
    // matching Captions::fileMenu: in German, "&Datei" and then three commands.
    QStringList texts{menus.constFirst()->text()};
    for (QAction *action : menus.constFirst()->menu()->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    QCOMPARE(texts, m_captions.fileMenu);
}

void TranslationTest::catalogueTextsStayAsWritten()
{
    QFile file(shippedCatalogue());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A file that is not a JSON array gives an empty array here, and the next check catches it.
    const QJsonArray forms = QJsonDocument::fromJson(file.readAll()).array();
    QVERIFY(!forms.isEmpty());

    auto *picker = m_window->findChild<QComboBox *>(u"picker"_s);
    QVERIFY(picker);
    QCOMPARE(picker->accessibleName(), m_captions.operation);
    QCOMPARE(m_window->findChild<QLabel *>(u"pickerLabel"_s)->text(), m_captions.operation);
    QCOMPARE(m_window->findChild<QPushButton *>(u"copyButton"_s)->text(), m_captions.copy);
    QCOMPARE(picker->count(), forms.size());
    // For each form in catalogue order, the picker item at the same index must show the form's
    // title untouched; once the form is selected by its id, the info label, the run button and the
    // headings must match the catalogue's texts.
    for (qsizetype index = 0; index < forms.size(); ++index) {
        const QJsonObject form = forms.at(index).toObject();
        QCOMPARE(picker->itemText(int(index)), form[u"title"].toString());
        m_window->setupView()->setSelected(form[u"id"].toString());
        QCOMPARE(m_window->findChild<QLabel *>(u"info"_s)->text(), form[u"info"].toString());
        QCOMPARE(m_window->findChild<QPushButton *>(u"runButton"_s)->text(),
                 form[u"button"].toString());
        QStringList headings;
        for (const QLabel *heading : m_window->findChildren<QLabel *>(u"heading"_s))
            headings.append(heading->text());
        QStringList labels;
        // Each field is an array whose second element is its label; the headings in the window
        // must equal these labels in the same order.
        for (const QJsonValue &field : form[u"fields"].toArray())
            labels.append(field.toArray().at(1).toString());
        QCOMPARE(headings, labels);
    }
}

void TranslationTest::fileChooser()
{
    m_window->setupView()->setSelected(u"backup"_s);
    auto *browse = m_window->findChild<QPushButton *>(u"browse"_s);
    QVERIFY(browse);
    QCOMPARE(browse->text(), m_captions.browse);
    // The translated caption followed by the field's label from the catalogue, which stays as
    // written: in German, "Durchsuchen… Backup file".
    QCOMPARE(browse->accessibleName(), m_captions.browse + u" Backup file"_s);

    QString title, lookIn;
    // The dialog runs its own event loop inside click(), and this zero-delay timer runs within
    // that loop; it reads the dialog's texts and rejects it so that click() returns.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        title = dialog->windowTitle();
        if (auto *label = dialog->findChild<QLabel *>(u"lookInLabel"_s))
            lookIn = label->text();
        dialog->reject();
    });
    browse->click();
    // The title comes from the catalogue's field label, so it is the same in every language.
    QCOMPARE(title, u"Backup file"_s);
    QCOMPARE(lookIn, m_captions.lookIn);
}

void TranslationTest::closeQuestion()
{
    SetupView *view = m_window->setupView();
    view->setSelected(u"status"_s);
    // The held manage script keeps the run going, so busy() is still true when close() is called.
    view->perform();
    QVERIFY(view->busy());

    QString question, close, cancel;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        question = box->text();
        close = box->button(QMessageBox::Close)->text();
        cancel = box->button(QMessageBox::Cancel)->text();
        // Pressing Cancel rather than Close makes close() return false and keeps the window for
        // cleanup, which releases the run.
        box->button(QMessageBox::Cancel)->click();
    });
    QVERIFY(!m_window->close());
    QCOMPARE(question, m_captions.closeQuestion);
    QCOMPARE(close, m_captions.closeButton);
    QCOMPARE(cancel, m_captions.cancelButton);
}

void TranslationTest::invitationQuestion()
{
    // The manage script prints an invitation line, and the view must then report an invitation
    // once that output has arrived.
    m_program->setManageScript("echo 'Tarnwick invite http://x/i/abc'");
    SetupView *view = m_window->setupView();
    view->setSelected(u"status"_s);
    view->perform();
    QTRY_VERIFY(view->invitation().has_value());

    QString discard;
    QString cancel;
    InvitationAnswer answer(false);
    answer.during([&] {
        // This only reads the box's discard and cancel captions; it presses neither button.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            discard = box->findChild<QPushButton *>(u"discardInvitation"_s)->text();
            cancel = box->button(QMessageBox::Cancel)->text();
        });
        // The question is not accepted, so the window refuses to close.
        QVERIFY(!m_window->close());
    });
    QCOMPARE(answer.asked, m_captions.invitationQuestion);
    QCOMPARE(answer.detail, m_captions.invitationDetail);
    QCOMPARE(discard, m_captions.discardInvitation);
    QCOMPARE(cancel, m_captions.cancelButton);
}

void TranslationTest::polkitAction()
{
    // What polkit shows in the password dialog, in the built policy.
    const QString policy = QStringLiteral(TARNWICK_POLICY_FILE);
    // The language part of the locale name, for example "de" from "de_DE", is the xml:lang value
    // the translated texts must carry.
    const QString language = QLocale::system().name().section(u'_', 0, 0);
    // Expects exactly one text in this language, so a missing or duplicated translation fails.
    QCOMPARE(textsByLanguage(policy, u"description"_s).values(language),
             QStringList{m_captions.policyDescription});
    QCOMPARE(textsByLanguage(policy, u"message"_s).values(language),
             QStringList{m_captions.policyMessage});
}

void TranslationTest::metainfo()
{
    // A summary and every paragraph of the descriptions in this language
    // too, none of them left in English.
    const QString metainfo = QStringLiteral(TARNWICK_METAINFO_FILE);
    const QString language = QLocale::system().name().section(u'_', 0, 0);
    // Checks the summary and the description paragraphs alike.
    for (const QString &name : {u"summary"_s, u"p"_s}) {
        const QMultiHash<QString, QString> texts = textsByLanguage(metainfo, name);
        // Texts without xml:lang are the English originals, and the language must have exactly as
        // many translated ones.
        const QStringList english = texts.values(QString());
        const QStringList translated = texts.values(language);
        QVERIFY2(!english.isEmpty(), qPrintable(name));
        QCOMPARE(translated.size(), english.size());
        for (const QString &text : translated) {
            QVERIFY(!text.isEmpty());
            // A translated text equal to an English one means that it was left untranslated.
            QVERIFY2(!english.contains(text), qPrintable(text));
        }
    }
}

// QTEST_MAIN creates a QApplication, so the dialogs and message boxes above have widgets to show.
QTEST_MAIN(TranslationTest)
#include "TranslationTest.moc"
