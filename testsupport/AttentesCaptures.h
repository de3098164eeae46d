#pragma once
// Stands in for the wait window while it lives: records what each task
// asked the window to show and how far its bar went, and runs the task.
// The cancel button reads as pressed once the bar reaches AnnulerA (never
// by default). A test may act while the window shows (AvantTache).

#include "foundation/log/QelAttente.h"

#include <QList>

#include <functional>

struct TAttenteCapture
{
    TOptionsAttente Options;
    QStringList Textes;
    int ValeurMax = 0;
    int PositionMax = 0;
    int NbPas = 0;
};

class TAttentesCaptures : public IQelAttente
{
public:
    explicit TAttentesCaptures(int AnnulerA = -1) : FAnnulerA(AnnulerA)
    {
        FPrecedente = QelAttente::Implementation();
        QelAttente::EnregistrerImplementation(this);
    }
    ~TAttentesCaptures() override { QelAttente::EnregistrerImplementation(FPrecedente); }

    void Executer(const TOptionsAttente& Options, const TTraitementAttente& Traitement) override
    {
        Attentes.append({Options, {}, Options.ValeurMax, Options.Position, 0});
        if (AvantTache)
            AvantTache();
        TProgression progression(*this, Attentes.size() - 1);
        Traitement(progression);
    }

    QList<TAttenteCapture> Attentes;
    // Runs while the window would show, before its task.
    std::function<void()> AvantTache;

private:
    class TProgression : public IProgressionAttente
    {
    public:
        TProgression(TAttentesCaptures& Captures, qsizetype Index) : FCaptures(Captures), FIndex(Index) { }
        void SetTexte(const QString& Texte) override { Capture().Textes.append(Texte); }
        void SetValeurMax(int ValeurMax) override { Capture().ValeurMax = ValeurMax; }
        void SetPosition(int Position) override
        {
            FPosition = Position;
            Capture().PositionMax = std::max(Capture().PositionMax, Position);
            ++Capture().NbPas;
        }
        int Position() const override { return FPosition; }
        bool ValeurBoutonAnnuler() const override
        {
            return FCaptures.FAnnulerA >= 0 && FPosition >= FCaptures.FAnnulerA;
        }

    private:
        TAttenteCapture& Capture() { return FCaptures.Attentes[FIndex]; }
        TAttentesCaptures& FCaptures;
        qsizetype FIndex;
        int FPosition = 0;
    };

    int FAnnulerA;
    IQelAttente* FPrecedente = nullptr;
};
