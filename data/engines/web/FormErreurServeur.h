#pragma once
// The retry dialog the web-service engine shows when a request to its server
// fails: it asks the user to wait, retries by itself after a 30-second
// countdown, offers to close the application, and counts the tries (the
// engine lengthens its time-outs with them and gives up after the last one).
//
// The data layer knows only this interface. The desktop UI kit registers the
// window at start-up; until then, and in tools and tests, the headless form
// answers: it writes the failure to the log and retries after the countdown;
// after the last allowed try it gives up (the close result).

#include <QString>

#include <functional>
#include <memory>

class IFormErreurServeur
{
public:
    virtual ~IFormErreurServeur() = default;

    // The current try, from 1.
    virtual int NbEssai() const = 0;
    virtual int MaxEssais() const = 0;
    virtual void SetMaxEssais(int MaxEssais) = 0;
    // Back to the first try.
    virtual void Reinitialiser() = 0;
    // Shows the form until the user or the countdown decides: 3 (abort)
    // means close the application, any other result means retry (the try
    // counter has then moved on by one). Detail: what failed, for the log.
    virtual int ShowModal(const QString& Detail) = 0;
};

class TFormErreurServeur
{
public:
    TFormErreurServeur() = delete;

    static constexpr int MaxEssaisParDefaut = 5;
    static constexpr int SecondesAvantNouvelEssai = 30;
    // Modal results.
    static constexpr int ResultatFermerApplication = 3;
    static constexpr int ResultatReessayer = 2;

    using TFabrique = std::function<std::unique_ptr<IFormErreurServeur>()>;
    // The UI kit registers its window at start-up and an empty function at
    // shutdown.
    static void EnregistrerFabrique(TFabrique Fabrique);
    // A new form: the registered window, else the headless form.
    static std::unique_ptr<IFormErreurServeur> Creer();
};

// The headless form. Its countdown is a plain wait (30 seconds unless set).
class TFormErreurServeurSansFenetre : public IFormErreurServeur
{
public:
    int NbEssai() const override { return FNbEssai; }
    int MaxEssais() const override { return FMaxEssais; }
    void SetMaxEssais(int MaxEssais) override { FMaxEssais = MaxEssais; }
    void Reinitialiser() override { FNbEssai = 1; }
    int ShowModal(const QString& Detail) override;

    void SetAttenteMs(int Ms) { FAttenteMs = Ms; }

private:
    int FNbEssai = 1;
    int FMaxEssais = TFormErreurServeur::MaxEssaisParDefaut;
    int FAttenteMs = TFormErreurServeur::SecondesAvantNouvelEssai * 1000;
};
