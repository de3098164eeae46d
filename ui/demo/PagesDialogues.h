#pragma once
// Gallery pages of the kit's dialogs, embedded in a page as they look while
// in use: the wait and progress windows, the error list.

class QWidget;

QWidget* PageAttente();
QWidget* PageErreurs();
