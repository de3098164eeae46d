#pragma once
// The list of check results or errors, one line each, with a print button
// and, when the caller allows it, the choice between going on and
// cancelling. A line may carry a document (a path or an address) that a
// double click opens.

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <memory>

class QFrame;
class QListWidget;
class TQRTexte;
class TXPBitBtn;

class TFormErreurs : public QDialog
{
    Q_OBJECT
public:
    explicit TFormErreurs(QWidget* Parent = nullptr);
    ~TFormErreurs() override;

    QFrame* Panel1;
    QListWidget* ListBoxErreurs;
    QFrame* Panel2;
    TXPBitBtn* BitBtnImprimer;
    TXPBitBtn* BitBtnContinuer;
    TXPBitBtn* BitBtnFermer;
    TQRTexte* QRTexte;

    // "&Continuer" shown, and "&Fermer" reads "A&nnuler".
    bool BoutonContinuer() const;
    void SetBoutonContinuer(bool Value);
    // A copy of the caller's links (line index to document); nullptr
    // changes nothing.
    void AlimenterDictionnaireLienErreur(const QHash<int, QString>* DictionnaireLienErreur);

    // True only when "&Continuer" was pressed. During a macro the window
    // shows for a moment, its lines go to the macro's report, and the
    // result is true only for an empty list.
    bool AfficherFeuille();

    // How long the window shows during a macro.
    static constexpr int DureeAffichageMacroMs = 1000;

    // The links go with the showing.
    void done(int Resultat) override;

private:
    void Imprimer();
    void OuvrirLien();

    std::unique_ptr<QHash<int, QString>> FDictionnaireLienErreur;
};

// Shows Liste in a TFormErreurs with that caption and print frame texts.
bool AfficherListeErreurs(const QStringList& Liste, bool AvecContinuer, const QString& Encadre1,
                          const QString& Encadre2, const QString& Titre);
