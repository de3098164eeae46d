#!/usr/bin/python3
"""A local SMTP server for the mail tests (aiosmtpd).

  serveur_smtp.py DOSSIER UTILISATEUR MDP [CERT CLE]

With CERT and CLE, STARTTLS is offered and required before anything else;
without them the server runs in clear and still offers AUTH, so that a
client that would log in without TLS is seen doing it. Every EHLO, login
attempt (user and whether it matched, never the password), sender and
recipient goes to DOSSIER/evenements.txt, every message to
DOSSIER/message-N.eml. Prints "PRET <port>" once it listens; stops after
two minutes whatever happens.
"""
import os
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    dossier, utilisateur, mdp = sys.argv[1:4]
    tls = None
    if len(sys.argv) > 5:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.minimum_version = ssl.TLSVersion.TLSv1_2
        tls.load_cert_chain(sys.argv[4], sys.argv[5])
    journal = os.path.join(dossier, "evenements.txt")
    verrou = threading.Lock()

    def noter(ligne):
        with verrou, open(journal, "a", encoding="utf-8") as f:
            f.write(ligne + "\n")

    def authentifier(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            ok = auth_data.login.decode() == utilisateur and auth_data.password.decode() == mdp
            noter("AUTH %s %s %s" % (mechanism, auth_data.login.decode(), "ok" if ok else "refuse"))
            return AuthResult(success=ok)
        noter("AUTH %s autre" % mechanism)
        return AuthResult(success=False)

    class Gestionnaire:
        compte = 0

        async def handle_EHLO(self, server, session, envelope, hostname, responses):
            noter("EHLO %s tls=%s" % (hostname, session.ssl is not None))
            session.host_name = hostname
            return responses

        async def handle_MAIL(self, server, session, envelope, address, mail_options):
            noter("MAIL %s" % address)
            envelope.mail_from = address
            return "250 OK"

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            noter("RCPT %s" % address)
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            Gestionnaire.compte += 1
            with open(os.path.join(dossier, "message-%d.eml" % Gestionnaire.compte), "wb") as f:
                f.write(envelope.original_content or envelope.content)
            noter("DATA %d" % Gestionnaire.compte)
            return "250 OK"

    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    options = dict(authenticator=authentifier, auth_require_tls=tls is not None)
    if tls is not None:
        options.update(tls_context=tls, require_starttls=True)
    controleur = Controller(Gestionnaire(), hostname="127.0.0.1", port=port, **options)
    controleur.start()
    print("PRET %d" % port, flush=True)
    fin = threading.Event()
    fin.wait(120)
    controleur.stop()


if __name__ == "__main__":
    main()
