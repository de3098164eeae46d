#pragma once
// Up to five buttons of a caller's own on the preview window's caller bar:
// a button shows when its click handler is set, with its icon (the image
// list's entry of the same rank, when there is one) and its hint.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace reports {

class TFormPrevisuGen;

class TGestionBoutonPrevGen : public QObject
{
    Q_OBJECT
public:
    explicit TGestionBoutonPrevGen(QObject* Owner = nullptr) : QObject(Owner) { }

    // Index 1..5.
    std::array<std::function<void()>, 5> SurClickBouton;
    std::array<QString, 5> HintBouton;
    QList<QIcon> Images;

    void AffilierPrev(TFormPrevisuGen& FormPrevisu) const;
};

} // namespace reports
