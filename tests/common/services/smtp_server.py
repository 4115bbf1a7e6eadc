#!/usr/bin/python3
"""SMTP server for the mail tests.

Listens on 127.0.0.1 (a free port, printed as "PORT <n>" once it accepts connections) with
implicit TLS, under a certificate made here for the run, and demands AUTH with one account.
Every accepted message is stored in <dir>/mail as NNN.eml (the bytes received) and NNN.json
(the envelope, the login used, the sender's name and address, the headers as sent and
decoded, and every leaf part decoded).

Files written to <dir>:
  ca.pem        the CA that signed the server certificate (trust it to connect)
  other-ca.pem  an unrelated CA (trusting only it must fail verification)

A recipient whose local part is "rechazado" is refused with 550. The server stops on SIGTERM or
when its standard input closes, so it never outlives the test program that started it.
"""

import argparse
import asyncio
import base64
import json
import logging
import os
import signal
import ssl
import subprocess
import sys
import warnings
from email import policy
from email.parser import BytesParser
from pathlib import Path

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(folder, name, subject):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", f"{name}.key", "-out", f"{name}.pem", "-days", "2",
            "-subj", subject, cwd=folder)


def make_certificates(folder):
    make_ca(folder, "ca", "/CN=ORVAN test CA")
    make_ca(folder, "other-ca", "/CN=Unrelated test CA")
    (folder / "server.ext").write_text(
        "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
        "basicConstraints=CA:FALSE\n"
        "keyUsage=digitalSignature,keyEncipherment\n"
        "extendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost", cwd=folder)
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext",
            cwd=folder)


def leaf_parts(message):
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        entry = {
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset() or "",
            "filename": part.get_filename() or "",
            "disposition": part.get_content_disposition() or "",
        }
        if part.get_content_maintype() == "text" and not entry["filename"]:
            entry["text"] = part.get_content()
        else:
            entry["base64"] = base64.b64encode(part.get_payload(decode=True)).decode("ascii")
        parts.append(entry)
    return parts


class Store:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split("@", 1)[0] == "rechazado":
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        self.count += 1
        base = self.folder / f"{self.count:03d}"
        base.with_suffix(".eml").write_bytes(raw)
        sent = BytesParser(policy=policy.compat32).parsebytes(raw, headersonly=True)
        decoded = BytesParser(policy=policy.default).parsebytes(raw)
        sender = decoded["From"].addresses[0] if decoded["From"] else None
        summary = {
            "from_name": sender.display_name if sender else "",
            "from_address": sender.addr_spec if sender else "",
            "login": session.auth_data.login.decode() if session.auth_data else "",
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "raw_headers": [[name, value] for name, value in sent.items()],
            "headers": [[name, str(value)] for name, value in decoded.items()],
            "content_type": decoded.get_content_type(),
            "parts": leaf_parts(decoded),
        }
        # Written under another name and renamed: a reader never sees half a file.
        partial = base.with_suffix(".part")
        partial.write_text(json.dumps(summary, ensure_ascii=False), encoding="utf-8")
        partial.rename(base.with_suffix(".json"))
        return "250 OK"


def authenticator_for(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        on_tls = server.transport.get_extra_info("sslcontext") is not None
        ok = (on_tls and isinstance(auth_data, LoginPassword)
              and auth_data.login == user.encode() and auth_data.password == password.encode())
        if ok:
            return AuthResult(success=True, auth_data=auth_data)
        return AuthResult(success=False, handled=False)  # the library answers 535
    return authenticate


async def serve(args):
    folder = Path(args.dir)
    (folder / "mail").mkdir(parents=True, exist_ok=True)
    make_certificates(folder)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(folder / "server.pem", folder / "server.key")

    store = Store(folder / "mail")
    authenticate = authenticator_for(args.user, args.password)
    loop = asyncio.get_running_loop()
    # The listener only speaks TLS, so the library's own "AUTH only after STARTTLS" rule does not
    # apply; the authenticator checks the transport itself.
    server = await loop.create_server(
        lambda: SMTP(store, hostname="orvan-test-smtp", authenticator=authenticate,
                     auth_required=True, auth_require_tls=False),
        host="127.0.0.1", port=0, ssl=context)

    stop = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, stop.set)

    def stdin_readable():
        if not os.read(sys.stdin.fileno(), 4096):
            loop.remove_reader(sys.stdin.fileno())
            stop.set()

    loop.add_reader(sys.stdin.fileno(), stdin_readable)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    await stop.wait()
    server.close()
    await server.wait_closed()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    logging.basicConfig(level=logging.ERROR)
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
