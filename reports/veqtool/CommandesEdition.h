#pragma once
// veqtool's command over the edition engine:
//   veqtool edition --dossier FILE.sqlite|mariadb:BASE --periode AAAAMM-AAAAMM
//                   [--communs FILE.sqlite|mariadb:BASE] [--superviseur ...]
//                   [--etabs ID,...] [--code CODE] [--csv DIR | --pdf FILE] demo[:NAME]...
//       Runs demo editions (the client file's contracts and establishments)
//       through the engine, each registered under the next member of the
//       catalogue and named NAME when given. The common payroll base and
//       the supervisor base default to the client file's. --csv writes one
//       file per edition into DIR and lists them; otherwise the preview's
//       states are loaded and, with --pdf, written into one PDF; prints the
//       preview's title and its states ("titre=...", "etat=...").

#include <QStringList>

int EditionDemo(const QStringList& Arguments);
