#!/usr/bin/env python3
"""Reads and writes text values of the program's registry file (the INI-like
file that stands in for the current user's registry), for scripts/run.

    registre.py FICHIER < demande.json

The request comes on standard input, so that no value reaches a command
line: {"ecrire": {section: {nom: valeur}}, "si_absent": {section: {nom:
valeur}}, "lire": [[section, nom], ...], "supprimer": [[section, nom], ...]}.
"ecrire" replaces, "si_absent" only adds what is missing, "supprimer" removes
a value. The answer on standard output is {"crees":
[[section, nom], ...], "lus": {"section/nom": valeur}} (a name not found is
left out). The file is rewritten whole, mode 0600, under a temporary name.
"""
import json
import os
import sys


def texte(v):
    return '"' + v.replace("\\", "\\\\").replace('"', '\\"') + '"'


def nom_de(ligne):
    """The quoted name at the start of a value line, or None."""
    if not ligne.startswith('"'):
        return None
    nom, i = "", 1
    while i < len(ligne):
        c = ligne[i]
        if c == "\\" and i + 1 < len(ligne):
            nom += ligne[i + 1]
            i += 2
            continue
        if c == '"':
            return nom
        nom += c
        i += 1
    return None


def valeur_de(ligne):
    reste = ligne[ligne.index("=", len(texte(nom_de(ligne)))) + 1:]
    return nom_de(reste) if reste.startswith('"') else None


def main():
    chemin = sys.argv[1]
    demande = json.load(sys.stdin)
    lignes = open(chemin, encoding="utf-8").read().splitlines() if os.path.exists(chemin) else ["; QEL registry"]
    # Section -> {lower-case name: (index of its line, value)}.
    sections, courante = {}, None
    for i, l in enumerate(lignes):
        s = l.strip()
        if s.startswith("[") and s.endswith("]"):
            courante = s[1:-1].lower()
            sections.setdefault(courante, {})
        elif courante is not None and nom_de(s) is not None and "=" in s:
            sections[courante][nom_de(s).lower()] = (i, valeur_de(s))

    reponse = {"crees": [], "lus": {}}
    for section, nom in demande.get("lire", []):
        trouve = sections.get(section.lower(), {}).get(nom.lower())
        if trouve and trouve[1] is not None:
            reponse["lus"][section + "/" + nom] = trouve[1]

    ajouts, change = {}, False
    retirees = set()
    for section, nom in demande.get("supprimer", []):
        trouve = sections.get(section.lower(), {}).get(nom.lower())
        if trouve:
            retirees.add(trouve[0])
            change = True
    for mode in ("ecrire", "si_absent"):
        for section, valeurs in demande.get(mode, {}).items():
            existantes = sections.get(section.lower(), {})
            for nom, valeur in valeurs.items():
                trouve = existantes.get(nom.lower())
                if trouve and (mode == "si_absent" or trouve[1] == valeur):
                    continue
                change = True
                if trouve:
                    lignes[trouve[0]] = texte(nom) + "=" + texte(valeur)
                else:
                    ajouts.setdefault(section, []).append(texte(nom) + "=" + texte(valeur))
                    reponse["crees"].append([section, nom])
    if change:
        sortie, courante = [], None
        for i, l in enumerate(lignes):
            if i in retirees:
                continue
            s = l.strip()
            if s.startswith("[") and s.endswith("]"):
                if courante is not None:
                    sortie += ajouts.pop(courante, [])
                courante = next((k for k in ajouts if k.lower() == s[1:-1].lower()), None)
            sortie.append(l)
        if courante is not None:
            sortie += ajouts.pop(courante, [])
        for section, nouvelles in ajouts.items():
            sortie += ["", "[" + section + "]"] + nouvelles
        os.makedirs(os.path.dirname(chemin), mode=0o700, exist_ok=True)
        temporaire = chemin + ".tmp"
        descripteur = os.open(temporaire, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_NOFOLLOW, 0o600)
        os.fchmod(descripteur, 0o600)
        with open(descripteur, "w", encoding="utf-8") as f:
            f.write("\n".join(sortie) + "\n")
        os.replace(temporaire, chemin)
    json.dump(reponse, sys.stdout)


main()
