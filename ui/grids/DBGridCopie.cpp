// The data grid's copy menu: to the clipboard and to a CSV file for the
// spreadsheet program.
#include "foundation/files/EcritureCSV.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelAttente.h"
#include "foundation/log/QelMessageDlg.h"
#include "ui/grids/DBGrid.h"
#include "ui/grids/QELGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>

namespace {

bool OuvrirAvecLeBureau(const QString& Fichier)
{
    // Returns whether the desktop accepted the request; CopierVersExcel treats false as a failure.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Fichier));
}

} // namespace

void TDBGrid::SetCacherScrollBars(bool Cacher)
{
    FCacherScrollBars = Cacher;
    const Qt::ScrollBarPolicy politique = Cacher ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(politique);
    setVerticalScrollBarPolicy(politique);
}

QString TDBGrid::LigneCSV(const QStringList& Cellules)
{
    return TEcritureCSV::Ligne(Cellules);
}

void TDBGrid::CopierDansPressePapier()
{
    ExecuterCopie([this] { QELGrid::CopierDBGridDansClipBoard(this, true); });
}

void TDBGrid::ExecuterCopie(const std::function<void()>& Copie)
{
    FCopieEnCours = true;
    setUpdatesEnabled(false);
    // Runs on an exception too, so a failed copy cannot leave the grid without repainting or
    // CopieEnCours() stuck at true.
    const auto fin = qScopeGuard([this] {
        setUpdatesEnabled(true);
        FCopieEnCours = false;
    });
    TOptionsAttente options;
    options.Texte = QStringLiteral("Copie de la grille...");
    QelAttente::Executer(options, [&Copie](IProgressionAttente&) { Copie(); });
}

QString TDBGrid::CopierVersExcel()
{
    // The rows go straight to the file: the user's clipboard is left as it
    // was.
    QString texte;
    // The text is taken under its own wait window; repainting is back on before the file is
    // written under the second one.
    ExecuterCopie([&] { texte = QELGrid::TexteDBGrid(this, true); });
    QString fichier;
    QString erreur;
    TOptionsAttente options;
    options.Texte = QStringLiteral("Ouverture du document Excel...");
    // The failure is caught inside the task: it is this copy's own warning,
    // not the wait window's report.
    QelAttente::Executer(options, [&](IProgressionAttente&) {
        try {
            fichier = TQelGestionFichier::CreerFichierTemporaire(
                QStringList{objectName().isEmpty() ? QStringLiteral("Grille") : objectName()}, QStringLiteral("csv"),
                false);
            // Written whole under a temporary name, then renamed.
            QSaveFile sortie(fichier);
            if (!sortie.open(QIODevice::WriteOnly))
                throw Exception(sortie.errorString());
            // The UTF-8 byte-order mark, by which spreadsheet programs recognise the encoding and
            // keep accented letters right.
            sortie.write("\xEF\xBB\xBF");
            // Each line is cut at its tabs and written again as CSV: the cells "A" and "B;C"
            // become A;"B;C". SkipEmptyParts drops the empty piece after the last line break.
            for (const QString& ligne : texte.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                sortie.write((LigneCSV(ligne.split(u'\t')) + QStringLiteral("\r\n")).toUtf8());
            // The writes above are not checked one by one, because commit() fails if any of them
            // failed, and then leaves no file under the final name.
            if (!sortie.commit())
                throw Exception(sortie.errorString());
            const auto ouvrir = OuvrirDocument ? OuvrirDocument : OuvrirAvecLeBureau;
            if (!ouvrir(fichier))
                throw Exception(QStringLiteral("aucun programme n'a ouvert ") + fichier);
        } catch (const std::exception& e) {
            erreur = QString::fromUtf8(e.what());
        }
    });
    // Reported once the second wait window's task is over; the empty result tells the caller that
    // nothing was opened.
    if (!erreur.isEmpty()) {
        QELLog::SignalerSansEchec(QStringLiteral("Copie de la grille vers le tableur : ") + erreur);
        QelMessageDlg::Afficher(QStringLiteral("Echec de l'ouverture de l'application Excel !"), mtWarning, mbOK, 0, 0,
                                nullptr);
        return QString();
    }
    return fichier;
}

void TDBGrid::mousePressEvent(QMouseEvent* Evenement)
{
    // A right click first selects the cell, as a left click would.
    if (Evenement->button() == Qt::RightButton) {
        // With this tag a right click does nothing here: no cell is selected and the press is not
        // passed on.
        if (FTag == 123)
            return;
        QMouseEvent gauche(QEvent::MouseButtonPress, Evenement->position(), Evenement->globalPosition(), Qt::LeftButton,
                           Qt::LeftButton, Evenement->modifiers());
        QTableView::mousePressEvent(&gauche);
        // The release ends the simulated left click; without it the view would stay in the middle
        // of a press and could take the next mouse moves for a drag selection.
        QMouseEvent relache(QEvent::MouseButtonRelease, Evenement->position(), Evenement->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, Evenement->modifiers());
        QTableView::mouseReleaseEvent(&relache);
    }
    QTableView::mousePressEvent(Evenement);
}

// Handles the corner button's events. A left press opens the copy menu only when a dataset is
// attached; releases are swallowed, so the button does not complete a click of its own.
bool TDBGrid::eventFilter(QObject* Objet, QEvent* Evenement)
{
    auto* coin = qobject_cast<QAbstractButton*>(Objet);
    if (coin && Objet->parent() == this) {
        if (Evenement->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(Evenement)->button() == Qt::LeftButton && DataSource()
            && DataSource()->DataSet()) {
            FMenuCopier->popup(static_cast<QMouseEvent*>(Evenement)->globalPosition().toPoint());
            return true;
        }
        if (Evenement->type() == QEvent::MouseButtonRelease)
            return true;
        if (Evenement->type() == QEvent::Paint) {
            // The button first paints itself, then the icon goes on top. The filter is taken off
            // meanwhile, since sendEvent would otherwise come back here and recurse without end;
            // returning true stops a second painting that would cover the icon.
            coin->removeEventFilter(this);
            QCoreApplication::sendEvent(coin, Evenement);
            coin->installEventFilter(this);
            QPainter p(coin);
            p.drawImage(QPoint(0, 0), ObtenirThemeDataModule()->SVGIconImageCollection().Image(203, 12, 12));
            return true;
        }
    }
    return QTableView::eventFilter(Objet, Evenement);
}
