/*
 * Turns a proposed short-time-work line into editable text, checks that text and writes a set of
 * lines as XML. A number goes through three forms: two decimals in the program's format when the
 * line is made, whatever the user types while it is edited, and a point without spaces in the
 * file. The check and the writer share one test of what a number is, so a text reported as invalid
 * is also the one written unconverted. The writer does not run the check itself: weighing a line's
 * problems is left to the caller.
 */
#include "dsn/screens/activite/LigneSalarie.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

TLigneSalarie::TLigneSalarie(const TLigneActivitePartielle& L)
    : SalCodeNir(L.SalCodeNir), SalNom(L.SalNom), SalPrenom(L.SalPrenom), SalCsp(L.SalCsp),
      DisTxHoraire(TexteNombre(L.DisTxHoraire)), DisNbheuresAvantMes(TexteNombre(L.DisNbheuresAvantMes)),
      DisDureeContract(TexteNombre(L.DisDureeContract)), Quotite(TexteNombre(L.Quotite)),
      DisFormeAmenagement(L.DisFormeAmenagement)
{ }

QString TLigneSalarie::TexteNombre(double Valeur)
{
    // A negative value must not become "-1.00", which would read as a valid number and reach the
    // file. Zero is a real value and keeps its two decimals.
    return Valeur < 0 ? QString() : Format(QStringLiteral("%.2f"), {Valeur});
}

bool TLigneSalarie::EstValeurNumerique(const QString& Texte)
{
    const QChar separateur = FormatSettings().DecimalSeparator;
    QString t = Texte;
    // TryStrToCurr expects the program's own separator, so both signs are turned into it. With a
    // comma as separator, "1 234.5" becomes "1234,5" and passes, while "1.234,5" becomes "1,234,5"
    // and fails: a thousands mark is not accepted.
    t.replace(u'.', separateur).replace(u',', separateur).remove(u' ');
    Currency valeur;
    // A text made of spaces alone is empty by now and is no number. The amount read is dropped, as
    // only the success counts.
    return !t.isEmpty() && TryStrToCurr(t, valeur);
}

QString TLigneSalarie::NombreFichier(const QString& Texte)
{
    // Without this test a wrong text would be altered on its way to the file: "abc, d" would
    // become "abc.d".
    if (!EstValeurNumerique(Texte))
        return Texte;
    // Works on the typed text, not on a parsed amount, so the decimals stay as entered: "1 234,50"
    // gives "1234.50", and "7,5" gives "7.5" without padding.
    return QString(Texte).remove(u' ').replace(u',', u'.');
}

QString TLigneSalarie::Erreurs() const
{
    QString r;
    const auto obligatoire = [&r](const QString& Valeur, const char* Message) {
        if (Valeur.isEmpty())
            r += QString::fromUtf8(Message) + u'\n';
    };
    // An empty number is no problem here: the four numbers may be left blank, and only a text that
    // was typed is tested and quoted in the message.
    const auto nombre = [&r](const QString& Valeur, const char* Message) {
        if (!Valeur.isEmpty() && !EstValeurNumerique(Valeur))
            r += QString::fromUtf8(Message).arg(Valeur) + u'\n';
    };
    obligatoire(SalCodeNir, "Le NIR ou NTT est obligatoire.");
    obligatoire(SalNom, "Le nom est obligatoire.");
    obligatoire(SalPrenom, "Le prénom est obigatoire.");
    obligatoire(SalCsp, "La catégorie socio-professionnelle est obligatoire.");
    obligatoire(DisFormeAmenagement, "La forme d'aménagement est obligatoire.");
    nombre(DisTxHoraire, "\"%1\" n'est pas un taux horaire valide.");
    nombre(DisNbheuresAvantMes, "\"%1\" n'est pas un nombre d'heures valide.");
    nombre(DisDureeContract, "\"%1\" n'est pas une durée contractuelle valide.");
    nombre(Quotite, "\"%1\" n'est pas une quotité de travail valide.");
    return r;
}

const QStringList& ListeCategoriesSocioPro()
{
    static const QStringList liste{
        QStringLiteral("01=Ouvrier"),  QStringLiteral("02=ETAM"),        QStringLiteral("03=Cadre"),
        QStringLiteral("04=Apprenti"), QStringLiteral("05=Contrat pro"),
    };
    return liste;
}

const QStringList& ListeFormesAmenagement()
{
    static const QStringList liste{
        QStringLiteral("HORSAM=Hors aménagement"),
        QStringLiteral("DEQ=equivalence"),
        QStringLiteral("FHEBD=Forfait horaire Hebdo"),
        QStringLiteral("FMENS=Forfait Heure Mensuelle"),
        QStringLiteral("FHJOURS=Forfait jour annuel"),
        QStringLiteral("FHANNUEL=Forfait heure annuel"),
        QStringLiteral("CYCL=Cycle"),
        QStringLiteral("MODULATION=Modulation"),
        QStringLiteral("PN=Personnel Navigant"),
    };
    return liste;
}

void EcrireFichierActivitePartielle(const QString& Chemin, const TLignesSalarie& Lignes)
{
    // Leaving by an exception before commit discards the temporary file, so a file already at
    // Chemin keeps its content.
    QSaveFile fichier(Chemin);
    if (!fichier.open(QIODevice::WriteOnly))
        throw Exception(
            QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(Chemin, fichier.errorString()));
    // Version 1.0 without an encoding declaration: UTF-8 is XML's default.
    fichier.write("<?xml version=\"1.0\"?>\n");
    // The writer shares the device with the declaration written just before, so that line has to
    // come first and writeStartDocument is not called, as it would add a second one.
    QXmlStreamWriter xml(&fichier);
    xml.setAutoFormatting(true);
    xml.writeStartElement(QStringLiteral("FICHIER"));
    // Without lines the file holds an empty FICHIER and no LISTESALARIE.
    if (!Lignes.empty()) {
        xml.writeStartElement(QStringLiteral("LISTESALARIE"));
        for (const auto& l : Lignes) {
            xml.writeStartElement(QStringLiteral("SALARIE"));
            xml.writeTextElement(QStringLiteral("SALCODENIR"), l->SalCodeNir);
            xml.writeTextElement(QStringLiteral("SALNOM"), l->SalNom);
            xml.writeTextElement(QStringLiteral("SALPRENOM"), l->SalPrenom);
            xml.writeTextElement(QStringLiteral("SALCSP"), l->SalCsp);
            xml.writeTextElement(QStringLiteral("DISTXHORAIRE"), TLigneSalarie::NombreFichier(l->DisTxHoraire));
            xml.writeTextElement(QStringLiteral("DISNBHEURESAVANTMES"),
                                 TLigneSalarie::NombreFichier(l->DisNbheuresAvantMes));
            xml.writeTextElement(QStringLiteral("DISDUREECONTRACT"), TLigneSalarie::NombreFichier(l->DisDureeContract));
            // An empty Quotite leaves its element out, whereas the other empty fields are written
            // as empty elements.
            if (!l->Quotite.isEmpty())
                xml.writeTextElement(QStringLiteral("QUOTITE"), TLigneSalarie::NombreFichier(l->Quotite));
            xml.writeTextElement(QStringLiteral("DISFORMEAMENAGEMENT"), l->DisFormeAmenagement);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer's state is tested first: after a write error commit is not reached, and the
    // incomplete file never takes the target's name.
    if (xml.hasError() || !fichier.commit())
        throw Exception(
            QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(Chemin, fichier.errorString()));
}
