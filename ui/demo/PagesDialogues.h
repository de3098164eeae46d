#pragma once
// Gallery pages of the kit's dialogs, embedded in a page as they look while
// in use (the wait and progress windows, the error list, the information
// pop-up), and of the amount edits.

class QWidget;

QWidget* PageAttente();
QWidget* PageErreurs();
QWidget* PageInformationEtMontants();
