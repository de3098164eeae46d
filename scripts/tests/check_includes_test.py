#!/usr/bin/python3
"""The include check refuses what it must and lets the rest through.

Each case plants one include in a small tree of its own and runs the check
with the console's layers as the build gives them.
"""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-includes")
LAYERS = ["console=paie,base,service,lancement,serveur,orsa,gestion",
          "console=fenetres,demarrage"]

# (file planted, the header it includes, refused?)
CASES = [
    ("console/gestion/Periode.cpp", "console/fenetres/VueDossier.h", True),
    ("console/serveur/Serveur.h", "console/demarrage/Demarrage.h", True),
    ("payroll/slips/Bordereau.cpp", "console/fenetres/VueDossier.h", True),
    ("dsn/screens/FenetreDsn.cpp", "payroll/payslips/Bulletin.h", True),
    ("payroll/payslips/Bulletin.cpp", "dsn/screens/FenetreDsn.h", True),
    ("payroll/editions/Journal.cpp", "payroll/slips/Bordereau.h", True),
    ("payroll/editions/Journal.cpp", "payroll/payslips/Bulletin.h", True),
    ("payroll/slips/Bordereau.cpp", "payroll/payslips/Bulletin.h", True),
    # Within the console: a services folder includes one before it.
    ("console/gestion/Periode.cpp", "console/serveur/Serveur.h", False),
    ("console/fenetres/VueDossier.cpp", "console/gestion/Periode.h", False),
    ("console/demarrage/Demarrage.cpp", "console/fenetres/VueDossier.h", False),
    ("payroll/payslips/Bulletin.cpp", "payroll/slips/Bordereau.h", False),
    ("payroll/slips/Bordereau.cpp", "payroll/editions/Journal.h", False),
    ("dsn/screens/FenetreDsn.cpp", "console/gestion/Periode.h", False),
    # The windows' own order still holds across the two libraries' lists.
    ("console/fenetres/VueDossier.cpp", "console/demarrage/Demarrage.h", True),
]


def run(planted, included):
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, planted)
        os.makedirs(os.path.dirname(path))
        with open(path, "w", encoding="utf-8") as f:
            f.write(f'#include "{included}"\n')
        done = subprocess.run([sys.executable, SCRIPT, root] + LAYERS,
                              capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = 0
    for planted, included, refused in CASES:
        code, out = run(planted, included)
        ok = (code != 0) == refused and ((included in out) == refused)
        if not ok:
            failures += 1
            print(f"FAIL {planted} -> {included}: expected {'refusal' if refused else 'pass'}, "
                  f"got status {code}: {out.strip()}")
    print(f"{len(CASES) - failures}/{len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
