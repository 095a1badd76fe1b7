<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>ActionRunner</name>
    <message>
        <source>Could not start %1: %2</source>
        <translation>Impossible de démarrer %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Did not run: the app is quitting.</source>
        <translation>Non exécuté&#xa0;: l’application est en train de se fermer.</translation>
    </message>
</context>
<context>
    <name>ChildProcess</name>
    <message>
        <source>Could not start a program: no program was given</source>
        <translation>Impossible de démarrer un programme&#xa0;: aucun programme n’a été indiqué</translation>
    </message>
    <message>
        <source>Could not start %1: %2</source>
        <translation>Impossible de démarrer %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>FieldRowsWidget</name>
    <message>
        <source>Choose a network interface</source>
        <translation>Choisir une interface réseau</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Parcourir…</translation>
    </message>
</context>
<context>
    <name>FormWidget</name>
    <message>
        <source>Copy personal invitation</source>
        <translation>Copier l’invitation personnelle</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Opération</translation>
    </message>
    <message>
        <source>Action running</source>
        <translation>Action en cours</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>InvitationQuestion</name>
    <message>
        <source>The personal invitation has not been copied.</source>
        <translation>L’invitation personnelle n’a pas été copiée.</translation>
    </message>
    <message>
        <source>The server does not keep it: once it is gone from this window, it cannot be shown again.</source>
        <translation>Le serveur ne la conserve pas&#xa0;: une fois qu’elle a disparu de cette fenêtre, elle ne peut plus être affichée.</translation>
    </message>
    <message>
        <source>Discard Invitation</source>
        <translation>Abandonner l’invitation</translation>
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
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation>&amp;Nouvelle fenêtre</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>&amp;Fermer la fenêtre</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Reinstall Tarnwick Server to restore its setup forms.</source>
        <translation>Réinstallez Tarnwick Server pour rétablir ses formulaires de configuration.</translation>
    </message>
    <message>
        <source>The action keeps running with administrator rights, but its output will not be shown. Close anyway?</source>
        <translation>L’action continue de s’exécuter avec les droits d’administrateur, mais sa sortie ne sera pas affichée. Fermer quand même&#xa0;?</translation>
    </message>
</context>
<context>
    <name>RequestFolder</name>
    <message>
        <source>Could not create the request folder %1: %2</source>
        <translation>Impossible de créer le dossier de requête %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Did not run: others could rename or replace what is in the temporary folder %1, so the request could be swapped before it runs with administrator rights. Set TMPDIR to a folder that only you can write to.</source>
        <translation>Non exécuté&#xa0;: d’autres utilisateurs pourraient renommer ou remplacer le contenu du dossier temporaire %1 et ainsi substituer la requête avant qu’elle ne s’exécute avec les droits d’administrateur. Faites pointer TMPDIR vers un dossier où vous seul pouvez écrire.</translation>
    </message>
    <message>
        <source>Did not run: others could rename or replace what is in the folder %1, above the temporary folder %2, so the request could be swapped before it runs with administrator rights. Set TMPDIR to a folder of your own that lies only in folders that nobody else can write to.</source>
        <translation>Non exécuté&#xa0;: d’autres pourraient renommer ou remplacer ce que contient le dossier %1, au-dessus du dossier temporaire %2, et ainsi substituer la requête avant qu’elle ne s’exécute avec les droits d’administrateur. Définissez TMPDIR sur un dossier à vous, situé uniquement dans des dossiers où personne d’autre ne peut écrire.</translation>
    </message>
    <message>
        <source>Did not run: the temporary folder %1 belongs to another user, who could swap the request before it runs with administrator rights. Set TMPDIR to a folder of your own.</source>
        <translation>Non exécuté&#xa0;: le dossier temporaire %1 appartient à un autre utilisateur, qui pourrait substituer la requête avant qu’elle ne s’exécute avec les droits d’administrateur. Faites pointer TMPDIR vers un dossier qui vous appartient.</translation>
    </message>
    <message>
        <source>Did not run: the folder %1, above the temporary folder %2, belongs to another user, who could swap the request before it runs with administrator rights. Set TMPDIR to a folder of your own that lies only in folders that nobody else can write to.</source>
        <translation>Non exécuté&#xa0;: le dossier %1, au-dessus du dossier temporaire %2, appartient à un autre utilisateur, qui pourrait substituer la requête avant qu’elle ne s’exécute avec les droits d’administrateur. Définissez TMPDIR sur un dossier à vous, situé uniquement dans des dossiers où personne d’autre ne peut écrire.</translation>
    </message>
    <message>
        <source>Could not create the request folder: the name of the temporary folder %1 is not valid UTF-8 text. Set TMPDIR to a folder whose name is.</source>
        <translation>Impossible de créer le dossier de la requête&#xa0;: le nom du dossier temporaire %1 n’est pas un texte UTF-8 valide. Définissez TMPDIR sur un dossier dont le nom l’est.</translation>
    </message>
    <message>
        <source>Could not create the request folder: the temporary folder %1 does not exist</source>
        <translation>Impossible de créer le dossier de requête&#xa0;: le dossier temporaire %1 n’existe pas</translation>
    </message>
    <message>
        <source>Could not write the request file %1: %2</source>
        <translation>Impossible d’écrire le fichier de requête %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>ResultBox</name>
    <message>
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>Nothing ran.</source>
        <translation>Rien n’a été exécuté.</translation>
    </message>
    <message>
        <source>Finished in %1.</source>
        <translation>Terminé en %1.</translation>
    </message>
    <message>
        <source>Ended with exit status %1 after %2.</source>
        <translation>Terminé avec le code de sortie %1 après %2.</translation>
    </message>
    <message>
        <source>Ended by signal %1 (%2) after %3.</source>
        <translation>Terminé par le signal %1 (%2) après %3.</translation>
    </message>
    <message>
        <source>Cut short after %1: the program that saw the action through ended unexpectedly, so the rest of the output is not shown.</source>
        <translation>Interrompu après %1&#xa0;: le programme qui accompagnait l’action s’est arrêté de façon inattendue&#xa0;; le reste de la sortie n’est pas affiché.</translation>
    </message>
    <message>
        <source>Authentication was cancelled; nothing ran.</source>
        <translation>L’authentification a été annulée&#xa0;; rien n’a été exécuté.</translation>
    </message>
    <message>
        <source>Authentication failed or was refused; nothing ran.</source>
        <translation>L’authentification a échoué ou a été refusée&#xa0;; rien n’a été exécuté.</translation>
    </message>
    <message>
        <source>Nothing ran: no authentication agent was there to ask for the password. Run the app in a desktop session, or start a polkit authentication agent, and try again.</source>
        <translation>Rien n’a été exécuté&#xa0;: aucun agent d’authentification n’était là pour demander le mot de passe. Lancez l’application dans une session de bureau, ou démarrez un agent d’authentification polkit, puis réessayez.</translation>
    </message>
    <message>
        <source>The launcher refused the request; nothing ran. Its reason is in the output.</source>
        <translation>Le lanceur a refusé la requête&#xa0;; rien n’a été exécuté. Sa raison figure dans la sortie.</translation>
    </message>
    <message>
        <source>Cut short: only the first %1 MiB of output are shown; %2 more bytes were left out.</source>
        <translation>Tronqué&#xa0;: seuls les %1 premiers Mio de la sortie sont affichés&#xa0;; %2 octets de plus ont été omis.</translation>
    </message>
    <message>
        <source>Something the action started went on printing after it ended; what it printed more than %1 seconds later is not shown.</source>
        <translation>Un programme lancé par l’action a continué d’afficher après sa fin&#xa0;; ce qu’il a affiché plus de %1 secondes après n’est pas montré.</translation>
    </message>
    <message>
        <source>Running for %1</source>
        <translation>En cours depuis %1</translation>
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
        <translation>Modifier les paramètres de Tarnwick Server</translation>
    </message>
    <message>
        <source>Authentication is required to change the settings of Tarnwick Server</source>
        <translation>Une authentification est nécessaire pour modifier les paramètres de Tarnwick Server</translation>
    </message>
</context>
</TS>
