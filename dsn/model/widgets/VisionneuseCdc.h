#pragma once
// A small window showing a PDF document at one page: the DSN technical
// documents, opened at the page of a rubric. One window for the process,
// reused by the next document (as a reader given a new file would), freed
// when the user closes it.

#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QSpinBox;

class TVisionneuseCdc : public QWidget
{
    Q_OBJECT

public:
    explicit TVisionneuseCdc(QWidget* Parent = nullptr);
    ~TVisionneuseCdc() override;

    // The process's window, made on first need; nil once closed until the
    // next call.
    static TVisionneuseCdc& Instance();
    static TVisionneuseCdc* InstanceOuverte();

    // Loads the file and shows its page Page (from 1; 0 or less: the first;
    // beyond the last: the last). False, and nothing changed, when the file
    // is missing or is not a PDF document this viewer can read.
    bool Ouvrir(const QString& Fichier, int Page);

    const QString& Fichier() const { return FFichier; }
    // The page shown, from 1; 0 before any document.
    int PageAffichee() const;
    QPdfView* Vue() const { return FVue; }
    QPdfDocument* Document() const { return FDocument; }

private:
    void AllerALaPage(int Page);

    QPdfDocument* FDocument;
    QPdfView* FVue;
    QSpinBox* FPage;
    QLabel* FNombrePages;
    QString FFichier;
};
