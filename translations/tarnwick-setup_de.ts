<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>ActionRunner</name>
    <message>
        <source>Could not start %1: %2</source>
        <translation>%1 konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>Did not run: the app is quitting.</source>
        <translation>Nicht ausgeführt: Die Anwendung wird beendet.</translation>
    </message>
</context>
<context>
    <name>ChildProcess</name>
    <message>
        <source>Could not start a program: no program was given</source>
        <translation>Es konnte kein Programm gestartet werden: Es wurde keines angegeben</translation>
    </message>
    <message>
        <source>Could not start %1: %2</source>
        <translation>%1 konnte nicht gestartet werden: %2</translation>
    </message>
</context>
<context>
    <name>FieldRowsWidget</name>
    <message>
        <source>Choose a network interface</source>
        <translation>Netzwerkschnittstelle auswählen</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Durchsuchen…</translation>
    </message>
</context>
<context>
    <name>FormWidget</name>
    <message>
        <source>Copy personal invitation</source>
        <translation>Persönliche Einladung kopieren</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Vorgang</translation>
    </message>
    <message>
        <source>Action running</source>
        <translation>Aktion läuft</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>InvitationQuestion</name>
    <message>
        <source>The personal invitation has not been copied.</source>
        <translation>Die persönliche Einladung wurde nicht kopiert.</translation>
    </message>
    <message>
        <source>The server does not keep it: once it is gone from this window, it cannot be shown again.</source>
        <translation>Der Server bewahrt sie nicht auf: Sobald sie aus diesem Fenster verschwunden ist, kann sie nicht mehr angezeigt werden.</translation>
    </message>
    <message>
        <source>Discard Invitation</source>
        <translation>Einladung verwerfen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tarnwick Server Setup</source>
        <translatorcomment>The application&apos;s name, as in its desktop entry: kept as it is.</translatorcomment>
        <translation>Tarnwick Server Setup</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation>&amp;Neues Fenster</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>Fenster &amp;schließen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Reinstall Tarnwick Server to restore its setup forms.</source>
        <translation>Installieren Sie Tarnwick Server neu, um seine Einrichtungsformulare wiederherzustellen.</translation>
    </message>
    <message>
        <source>The action keeps running with administrator rights, but its output will not be shown. Close anyway?</source>
        <translation>Die Aktion läuft mit Administratorrechten weiter, aber ihre Ausgabe wird nicht angezeigt. Trotzdem schließen?</translation>
    </message>
</context>
<context>
    <name>RequestFolder</name>
    <message>
        <source>Could not create the request folder %1: %2</source>
        <translation>Der Auftragsordner %1 konnte nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Did not run: others could rename or replace what is in the temporary folder %1, so the request could be swapped before it runs with administrator rights. Set TMPDIR to a folder that only you can write to.</source>
        <translation>Nicht ausgeführt: Andere könnten im temporären Ordner %1 Einträge umbenennen oder ersetzen und so den Auftrag austauschen, bevor er mit Administratorrechten läuft. Setzen Sie TMPDIR auf einen Ordner, in den nur Sie schreiben können.</translation>
    </message>
    <message>
        <source>Did not run: others could rename or replace what is in the folder %1, above the temporary folder %2, so the request could be swapped before it runs with administrator rights. Set TMPDIR to a folder of your own that lies only in folders that nobody else can write to.</source>
        <translation>Nicht ausgeführt: Andere könnten umbenennen oder ersetzen, was im Ordner %1 über dem temporären Ordner %2 liegt, und so den Auftrag austauschen, bevor er mit Administratorrechten läuft. Setzen Sie TMPDIR auf einen eigenen Ordner, der nur in Ordnern liegt, in die niemand sonst schreiben kann.</translation>
    </message>
    <message>
        <source>Did not run: the temporary folder %1 belongs to another user, who could swap the request before it runs with administrator rights. Set TMPDIR to a folder of your own.</source>
        <translation>Nicht ausgeführt: Der temporäre Ordner %1 gehört einem anderen Benutzer, der den Auftrag austauschen könnte, bevor er mit Administratorrechten läuft. Setzen Sie TMPDIR auf einen eigenen Ordner.</translation>
    </message>
    <message>
        <source>Did not run: the folder %1, above the temporary folder %2, belongs to another user, who could swap the request before it runs with administrator rights. Set TMPDIR to a folder of your own that lies only in folders that nobody else can write to.</source>
        <translation>Nicht ausgeführt: Der Ordner %1 über dem temporären Ordner %2 gehört einem anderen Benutzer, der den Auftrag austauschen könnte, bevor er mit Administratorrechten läuft. Setzen Sie TMPDIR auf einen eigenen Ordner, der nur in Ordnern liegt, in die niemand sonst schreiben kann.</translation>
    </message>
    <message>
        <source>Could not create the request folder: the name of the temporary folder %1 is not valid UTF-8 text. Set TMPDIR to a folder whose name is.</source>
        <translation>Der Auftragsordner konnte nicht angelegt werden: Der Name des temporären Ordners %1 ist kein gültiger UTF-8-Text. Setzen Sie TMPDIR auf einen Ordner mit gültigem Namen.</translation>
    </message>
    <message>
        <source>Could not create the request folder: the temporary folder %1 does not exist</source>
        <translation>Der Auftragsordner konnte nicht angelegt werden: Der temporäre Ordner %1 existiert nicht</translation>
    </message>
    <message>
        <source>Could not write the request file %1: %2</source>
        <translation>Die Auftragsdatei %1 konnte nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>ResultBox</name>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>Nothing ran.</source>
        <translation>Nichts wurde ausgeführt.</translation>
    </message>
    <message>
        <source>Finished in %1.</source>
        <translation>Fertig nach %1.</translation>
    </message>
    <message>
        <source>Ended with exit status %1 after %2.</source>
        <translation>Nach %2 mit Exit-Status %1 beendet.</translation>
    </message>
    <message>
        <source>Ended by signal %1 (%2) after %3.</source>
        <translation>Nach %3 durch Signal %1 (%2) beendet.</translation>
    </message>
    <message>
        <source>Cut short after %1: the program that saw the action through ended unexpectedly, so the rest of the output is not shown.</source>
        <translation>Nach %1 abgebrochen: Das Programm, das den Vorgang begleitet hat, wurde unerwartet beendet; der Rest der Ausgabe wird nicht angezeigt.</translation>
    </message>
    <message>
        <source>Authentication was cancelled; nothing ran.</source>
        <translation>Die Authentifizierung wurde abgebrochen; nichts wurde ausgeführt.</translation>
    </message>
    <message>
        <source>Authentication failed or was refused; nothing ran.</source>
        <translation>Die Authentifizierung ist fehlgeschlagen oder wurde verweigert; nichts wurde ausgeführt.</translation>
    </message>
    <message>
        <source>Nothing ran: no authentication agent was there to ask for the password. Run the app in a desktop session, or start a polkit authentication agent, and try again.</source>
        <translation>Nichts wurde ausgeführt: Kein Authentifizierungsagent konnte nach dem Passwort fragen. Starten Sie die Anwendung in einer Desktop-Sitzung oder starten Sie einen polkit-Authentifizierungsagenten und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The launcher refused the request; nothing ran. Its reason is in the output.</source>
        <translation>Der Starter hat den Auftrag abgelehnt; nichts wurde ausgeführt. Der Grund steht in der Ausgabe.</translation>
    </message>
    <message>
        <source>Cut short: only the first %1 MiB of output are shown; %2 more bytes were left out.</source>
        <translation>Gekürzt: Nur die ersten %1 MiB der Ausgabe werden angezeigt; %2 weitere Bytes wurden ausgelassen.</translation>
    </message>
    <message>
        <source>Something the action started went on printing after it ended; what it printed more than %1 seconds later is not shown.</source>
        <translation>Etwas, das der Vorgang gestartet hat, gab nach dessen Ende weiter aus; was mehr als %1 Sekunden später ausgegeben wurde, wird nicht angezeigt.</translation>
    </message>
    <message>
        <source>Running for %1</source>
        <translation>Läuft seit %1</translation>
    </message>
</context>
<context>
    <name>TarnwickSetup</name>
    <message>
        <source>Tarnwick Server Setup</source>
        <translatorcomment>The application&apos;s name, as in its desktop entry: kept as it is.</translatorcomment>
        <translation>Tarnwick Server Setup</translation>
    </message>
</context>
<context>
    <name>org.tarnwick.Setup.policy</name>
    <message>
        <source>Change the settings of Tarnwick Server</source>
        <translation>Einstellungen von Tarnwick Server ändern</translation>
    </message>
    <message>
        <source>Authentication is required to change the settings of Tarnwick Server</source>
        <translation>Zum Ändern der Einstellungen von Tarnwick Server ist eine Authentifizierung erforderlich</translation>
    </message>
</context>
</TS>
