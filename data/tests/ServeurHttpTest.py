"""Small HTTP peer for the HTTP client tests, on 127.0.0.1.

Prints the port it listens on, then serves until killed or until its
standard input closes. Paths:
  /echo...             200, JSON: method, path, headers, body (Base64)
  /statut/<n>          status n, body "corps <n>" (none for 204)
  /gzip                200, gzip-compressed UTF-8 text
  /latin1              200, text announced as ISO-8859-1
  /qelerror            500 with a header whose line contains "QELError"
  /message             500, JSON {"Message": ...}
  /enveloppe           200, a text wrapped in the XML envelope
  /reset/<cle>/<n>     the first n requests of <cle> are answered by a TCP
                       reset; later ones get 200 "apres reset"
  /compte/<cle>        200, the number of requests seen for <cle>
  /muet                reads the request and never answers
  /ws/.../<Action>     a web service: keeps the action and the body's text,
                       answers the action's text (a default for the actions
                       that need one, else empty)
  /ws-reponse/<Action> sets the answer of an action to the request's body
  /ws-corps            200, JSON: the [action, body] pairs kept, in order
"""

import base64
import gzip
import json
import socket
import struct
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

COMPTES = {}
CORPS_WS = []
REPONSES_WS = {
    "OuvrirConnexion": '{"typeMoteurStr":"MYSQL","Msg":""}',
    "Select": '{"C":["A"],"P":[{"Fn":"A","Dl":"A","Dt":"VARCHAR","Sz":10,"Rq":false}],"V":[]}',
    "Insert": "7",
    "Existe": "1",
    "Executer": "0",
}
VERROU = threading.Lock()
ENVELOPPE = "<?xml version='1.0' encoding='utf-8'?><iwservice><![CDATA["
FIN_ENVELOPPE = "]]></iwservice>"


class Gestionnaire(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def lire_corps(self):
        longueur = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(longueur) if longueur else b""

    def repondre(self, statut, corps=b"", type_contenu="text/plain; charset=utf-8", entetes=()):
        self.send_response(statut)
        for nom, valeur in entetes:
            self.send_header(nom, valeur)
        if statut != 204:
            self.send_header("Content-Type", type_contenu)
            self.send_header("Content-Length", str(len(corps)))
        self.end_headers()
        if statut != 204:
            self.wfile.write(corps)

    def traiter(self):
        corps = self.lire_corps()
        morceaux = self.path.split("?")[0].strip("/").split("/")
        if morceaux[0] == "reset":
            cle, limite = morceaux[1], int(morceaux[2])
            with VERROU:
                COMPTES[cle] = COMPTES.get(cle, 0) + 1
                rang = COMPTES[cle]
            if rang <= limite:
                # SO_LINGER 0: closing sends a reset instead of a FIN.
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.close_connection = True
                # The reader shares the socket: both must close for the
                # descriptor to close.
                self.rfile.close()
                self.connection.close()
                raise ConnectionAbortedError("reset voulu")
            return self.repondre(200, b"apres reset")
        if morceaux[0] == "ws":
            with VERROU:
                CORPS_WS.append([morceaux[-1], corps.decode("utf-8")])
                reponse = REPONSES_WS.get(morceaux[-1], "")
            return self.repondre(200, reponse.encode("utf-8"))
        if morceaux[0] == "ws-reponse":
            with VERROU:
                REPONSES_WS[morceaux[1]] = corps.decode("utf-8")
            return self.repondre(200)
        if morceaux[0] == "ws-corps":
            with VERROU:
                texte = json.dumps(CORPS_WS, ensure_ascii=False)
            return self.repondre(200, texte.encode("utf-8"), "application/json")
        if morceaux[0] == "compte":
            with VERROU:
                n = COMPTES.get(morceaux[1], 0)
            return self.repondre(200, str(n).encode())
        if morceaux[0] == "echo":
            description = {
                "method": self.command,
                "client_port": self.client_address[1],
                "path": self.path,
                "headers": [[n, v] for n, v in self.headers.items()],
                "body": base64.b64encode(corps).decode(),
            }
            return self.repondre(200, json.dumps(description).encode(), "application/json")
        if morceaux[0] == "statut":
            statut = int(morceaux[1])
            return self.repondre(statut, ("corps %d" % statut).encode())
        if morceaux[0] == "gzip":
            texte = ("Réponse compressée " * 50).encode("utf-8")
            return self.repondre(200, gzip.compress(texte), entetes=[("Content-Encoding", "gzip")])
        if morceaux[0] == "latin1":
            return self.repondre(200, "café".encode("latin-1"), "text/plain; charset=ISO-8859-1")
        if morceaux[0] == "qelerror":
            return self.repondre(500, b"erreur", entetes=[("X-QELError-Detail", "Table inconnue : A:B")])
        if morceaux[0] == "message":
            corps = json.dumps({"Message": "Accès refusé au dossier"}, ensure_ascii=False).encode("utf-8")
            return self.repondre(500, corps, "application/json")
        if morceaux[0] == "enveloppe":
            return self.repondre(200, (ENVELOPPE + "contenu <b>é</b>" + FIN_ENVELOPPE + "\r\n").encode("utf-8"))
        if morceaux[0] == "muet":
            # Waits for the client to give up and close.
            self.rfile.read(1)
            self.close_connection = True
            return None
        return self.repondre(404, b"inconnu")

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = traiter


class Serveur(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Resets made on purpose and clients that gave up are expected.
        pass


def main():
    serveur = Serveur(("127.0.0.1", 0), Gestionnaire)
    print(serveur.server_address[1], flush=True)
    threading.Thread(target=serveur.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
