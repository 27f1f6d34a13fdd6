#!/usr/bin/env python3
"""An independent second end of the page-share LAN channel, invite codes and password
credentials, written from their rules alone. The interop test runs one command at a
time: `page_share_peer.py COMMAND`, a JSON object on standard input, a JSON object on
standard output."""

import base64
import hashlib
import json
import os
import sys
import time

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

ENVELOPE_LABEL = b"page-share-secure-envelope"
CHANNEL_LABEL = b"page-share-secure-channel-v1"
INVITE_PREFIX = "torvik-share"
TOKEN_CHARS = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-")


class Refused(Exception):
    pass


def b64_encode(data):
    return base64.urlsafe_b64encode(data).decode("ascii").rstrip("=")


def b64_decode(text, standard_too):
    if not standard_too and ("+" in text or "/" in text):
        raise Refused("not base64url")
    text = text.replace("-", "+").replace("_", "/")
    text += "=" * (-len(text) % 4)
    try:
        return base64.b64decode(text, validate=True)
    except ValueError as error:
        raise Refused(str(error))


def decode_binary(text, max_bytes):
    if not text or len(text) > 2 * max_bytes:
        raise Refused("invalid page share binary value")
    return b64_decode(text, True)


def fingerprint(public_key_text):
    return b64_encode(hashlib.sha256(decode_binary(public_key_text, 80)).digest())


def new_key():
    return ec.generate_private_key(ec.SECP256R1())


def public_text(private_key):
    return b64_encode(private_key.public_key().public_bytes(Encoding.X962, PublicFormat.UncompressedPoint))


def private_from_hex(text):
    return ec.derive_private_key(int(text, 16), ec.SECP256R1())


def private_hex(private_key):
    return "%064x" % private_key.private_numbers().private_value


def derive_keys(private_key, peer_public_text, client_nonce, server_nonce):
    peer_bytes = decode_binary(peer_public_text, 80)
    if len(peer_bytes) != 65 or peer_bytes[0] != 4:
        raise Refused("invalid page share public key length")
    peer = ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), peer_bytes)
    nonces = [decode_binary(n, 32) for n in (client_nonce, server_nonce)]
    if any(len(n) != 16 for n in nonces):
        raise Refused("invalid page share handshake nonce")
    secret = private_key.exchange(ec.ECDH(), peer)
    okm = HKDF(hashes.SHA256(), 64, nonces[0] + nonces[1], CHANNEL_LABEL).derive(secret)
    return okm[:32], okm[32:]  # receiver to sender, sender to receiver


def aad(sequence):
    return ENVELOPE_LABEL + b"1:" + str(sequence).encode("ascii")


def seal(key, sequence, payload):
    nonce = os.urandom(12)
    data = AESGCM(key).encrypt(nonce, json.dumps(payload).encode("utf-8"), aad(sequence))
    return json.dumps({"v": 1, "type": "secure", "seq": sequence, "nonce": b64_encode(nonce), "data": b64_encode(data)})


def open_envelope(key, expected_sequence, text):
    envelope = json.loads(text)
    if not isinstance(envelope, dict):
        raise Refused("invalid page share secure envelope")
    sequence = envelope.get("seq")
    if (type(envelope.get("v")) is not int or envelope["v"] != 1 or envelope.get("type") != "secure"
            or type(sequence) is not int or sequence != expected_sequence
            or not isinstance(envelope.get("nonce"), str) or not isinstance(envelope.get("data"), str)):
        raise Refused("invalid page share secure envelope header")
    nonce = decode_binary(envelope["nonce"], 32)
    data = decode_binary(envelope["data"], 131072)
    if len(nonce) != 12 or len(data) < 16:
        raise Refused("invalid page share secure envelope body")
    try:
        plain = AESGCM(key).decrypt(nonce, data, aad(sequence))
    except InvalidTag:
        raise Refused("authentication failed")
    payload = json.loads(plain.decode("utf-8"))
    if not isinstance(payload, dict):
        raise Refused("invalid page share secure payload")
    return payload


def hello(_request, as_sender):
    key = new_key()
    answer = {"publicKey": public_text(key), "nonce": b64_encode(os.urandom(16)), "privateKey": private_hex(key)}
    if as_sender:
        answer["senderId"] = fingerprint(answer["publicKey"])
    return answer


def exchange(request):
    """Opens the other end's envelopes in order and seals replies, as `role`."""
    role = request["role"]
    if role == "receiver" and fingerprint(request["peerPublicKey"]) != request["expectedSenderId"]:
        raise Refused("page share sender fingerprint mismatch")
    to_sender, to_receiver = derive_keys(private_from_hex(request["privateKey"]), request["peerPublicKey"],
                                         request["clientNonce"], request["serverNonce"])
    send_key, receive_key = (to_sender, to_receiver) if role == "receiver" else (to_receiver, to_sender)
    opened = [open_envelope(receive_key, sequence, text) for sequence, text in enumerate(request["envelopes"])]
    wrong_key_opened = False
    try:
        open_envelope(send_key, 0, request["envelopes"][0])
        wrong_key_opened = True
    except Refused:
        pass
    sealed = [seal(send_key, sequence, payload) for sequence, payload in enumerate(request["replies"])]
    return {"opened": opened, "wrongKeyOpened": wrong_key_opened, "sealed": sealed,
            "peerFingerprint": fingerprint(request["peerPublicKey"])}


def is_token(text, minimum):
    return isinstance(text, str) and minimum <= len(text) <= 128 and bool(text) and set(text) <= TOKEN_CHARS


def invite_valid(payload, now):
    return (is_token(payload["sender"], 20) and is_token(payload["session"], 20) and is_token(payload["secret"], 40)
            and 0 < payload["issuedAt"] <= now + 86400)


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def invite_decode(request):
    code = request["code"].strip()
    if not code or utf16_length(code) > 2048:
        return {"payload": None}
    parts = code.split(".")
    if len(parts) != 3 or parts[0] != INVITE_PREFIX or parts[1] != "1":
        return {"payload": None}
    try:
        payload = json.loads(b64_decode(parts[2], False).decode("utf-8"))
    except (Refused, ValueError):
        return {"payload": None}
    if (not isinstance(payload, dict) or type(payload.get("v")) is not int or payload["v"] != 1
            or not all(isinstance(payload.get(k), str) for k in ("sender", "session", "secret"))
            or type(payload.get("issuedAt")) is not int or type(payload.get("password")) is not bool):
        return {"payload": None}
    if not invite_valid(payload, int(time.time())):
        return {"payload": None}
    return {"payload": payload}


def invite_encode(request):
    payload = {"v": 1, "sender": request["sender"], "session": request["session"], "secret": request["secret"],
               "issuedAt": request["issuedAt"], "password": request["password"]}
    if not invite_valid(payload, int(time.time())):
        raise Refused("invalid invite payload")
    return {"code": INVITE_PREFIX + ".1." + b64_encode(json.dumps(payload, separators=(",", ":")).encode("utf-8"))}


def credential_verify(request):
    credential = request["credential"]
    salt = b64_decode(credential["salt"], True)
    stored = b64_decode(credential["derivedKey"], True)
    if len(salt) != 16 or len(stored) != 32 or type(credential["iterations"]) is not int:
        raise Refused("unreadable credential")
    derived = PBKDF2HMAC(hashes.SHA256(), 32, salt, credential["iterations"]).derive(
        request["password"].encode("utf-8"))
    return {"matches": derived == stored}


def credential_create(request):
    salt = os.urandom(16)
    key = PBKDF2HMAC(hashes.SHA256(), 32, salt, 210000).derive(request["password"].encode("utf-8"))
    return {"credential": {"salt": b64_encode(salt), "derivedKey": b64_encode(key), "iterations": 210000}}


COMMANDS = {
    "client-hello": lambda request: hello(request, False),
    "server-hello": lambda request: hello(request, True),
    "exchange": exchange,
    "invite-decode": invite_decode,
    "invite-encode": invite_encode,
    "credential-verify": credential_verify,
    "credential-create": credential_create,
}


def main():
    request = json.loads(sys.stdin.read() or "{}")
    try:
        answer = COMMANDS[sys.argv[1]](request)
    except Refused as error:
        answer = {"refused": str(error)}
    sys.stdout.write(json.dumps(answer))


if __name__ == "__main__":
    main()
