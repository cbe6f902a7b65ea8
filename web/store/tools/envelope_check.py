#!/usr/bin/python3
"""Independent check of the stored workspace format.

Reads an envelope with standard PBKDF2-SHA-256 and AES-256-GCM from the
python3-cryptography package, nothing shared with the page's code.

  envelope_check.py decrypt ENVELOPE.json SECRET   prints the plain text
  envelope_check.py encrypt PLAIN.txt SECRET MARKER  prints a new envelope
"""
import base64
import json
import os
import sys
import time

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

MEMBERS = ["v", "kdf", "iterations", "salt", "iv", "ciphertext", "brandHash", "createdAt"]


def derive(secret: str, salt: bytes, iterations: int) -> bytes:
    kdf = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=iterations)
    return kdf.derive(secret.encode("utf-8"))


def decrypt(path: str, secret: str) -> str:
    with open(path, encoding="utf-8") as f:
        envelope = json.load(f)
    if list(envelope) != MEMBERS:
        raise SystemExit(f"unexpected members: {list(envelope)}")
    if envelope["v"] != 1 or envelope["kdf"] != "pbkdf2-sha256":
        raise SystemExit("not a version 1 PBKDF2-SHA-256 envelope")
    data = base64.b64decode(envelope["ciphertext"], validate=True)
    if envelope["iterations"] == 0:
        return data.decode("utf-8")
    salt = base64.b64decode(envelope["salt"], validate=True)
    iv = base64.b64decode(envelope["iv"], validate=True)
    if len(salt) != 16 or len(iv) != 12:
        raise SystemExit(f"salt of {len(salt)} bytes, iv of {len(iv)} bytes")
    key = derive(secret, salt, envelope["iterations"])
    # The ciphertext ends with the 16-byte tag, as AESGCM expects.
    return AESGCM(key).decrypt(iv, data, None).decode("utf-8")


def encrypt(path: str, secret: str, marker: str) -> str:
    with open(path, encoding="utf-8") as f:
        plain = f.read()
    salt, iv = os.urandom(16), os.urandom(12)
    sealed = AESGCM(derive(secret, salt, 210000)).encrypt(iv, plain.encode("utf-8"), None)
    b64 = lambda b: base64.b64encode(b).decode("ascii")
    envelope = {
        "v": 1,
        "kdf": "pbkdf2-sha256",
        "iterations": 210000,
        "salt": b64(salt),
        "iv": b64(iv),
        "ciphertext": b64(sealed),
        "brandHash": marker,
        "createdAt": int(time.time() * 1000),
    }
    return json.dumps(envelope, separators=(",", ":"))


def main() -> None:
    if len(sys.argv) == 4 and sys.argv[1] == "decrypt":
        sys.stdout.write(decrypt(sys.argv[2], sys.argv[3]))
    elif len(sys.argv) == 5 and sys.argv[1] == "encrypt":
        sys.stdout.write(encrypt(sys.argv[2], sys.argv[3], sys.argv[4]))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
