#!/usr/bin/env python3
"""A LAN host that announces many page-share senders it is not, for the receiver's tests.

`page_share_fake_senders.py COUNT ADDRESS`: every second, unsolicited mDNS answers from
ADDRESS for COUNT instances of "_torvikshare._tcp", each with a sender id that is the
fingerprint of a key of its own, all pointing at one TCP port on ADDRESS. That port takes
every connection and drops it a second later without a word. Prints {"port": port} once
listening; when standard input ends, {"connections": all taken, "peakOpen": most open at
once} and stops.
"""

import base64
import hashlib
import json
import select
import socket
import struct
import sys
import time

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric import ec
from zeroconf import DNSAddress, DNSOutgoing, DNSPointer, DNSService, DNSText, const

SERVICE_TYPE = "_torvikshare._tcp.local."
HOST = "fake-senders.local."
TTL = 120


def b64(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def txt(pairs):
    out = b""
    for key, value in pairs:
        item = ("%s=%s" % (key, value)).encode()
        out += struct.pack("B", len(item)) + item
    return out


def announcements(count, address, port):
    out = DNSOutgoing(const._FLAGS_QR_RESPONSE | const._FLAGS_AA)
    out.add_answer_at_time(DNSAddress(HOST, const._TYPE_A, const._CLASS_IN | const._CLASS_UNIQUE, TTL,
                                      socket.inet_aton(address)), 0)
    for index in range(count):
        key = ec.generate_private_key(ec.SECP256R1()).public_key().public_bytes(
            serialization.Encoding.X962, serialization.PublicFormat.UncompressedPoint)
        sender = b64(hashlib.sha256(key).digest())
        name = "Torvik-%s-%d.%s" % (sender[:8], index, SERVICE_TYPE)
        out.add_answer_at_time(DNSPointer(SERVICE_TYPE, const._TYPE_PTR, const._CLASS_IN, TTL, name), 0)
        out.add_answer_at_time(DNSService(name, const._TYPE_SRV, const._CLASS_IN | const._CLASS_UNIQUE, TTL, 0, 0,
                                          port, HOST), 0)
        out.add_answer_at_time(DNSText(name, const._TYPE_TXT, const._CLASS_IN | const._CLASS_UNIQUE, TTL,
                                       txt([("v", "1"), ("sender", sender), ("key", b64(key)),
                                            ("path", "/page-share/v1")])), 0)
    return out.packets()


def main():
    count, address = int(sys.argv[1]), sys.argv[2]
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, 0))
    listener.listen(1024)
    listener.setblocking(False)
    port = listener.getsockname()[1]
    packets = announcements(count, address, port)
    # A responder answers from the mDNS port: others are not taken for answers.
    mdns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    mdns.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    mdns.bind(("", 5353))
    mdns.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(address))
    mdns.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 255)
    sys.stdout.write(json.dumps({"port": port}) + "\n")
    sys.stdout.flush()

    held = {}  # socket: when it is dropped
    taken = peak = 0
    next_announce = 0.0
    while True:
        now = time.monotonic()
        if now >= next_announce:
            for packet in packets:
                mdns.sendto(packet, ("224.0.0.251", 5353))
            next_announce = now + 1.0
        for sock, until in list(held.items()):
            if now >= until:
                sock.close()
                del held[sock]
        readable, _, _ = select.select([listener, sys.stdin], [], [], 0.05)
        if sys.stdin in readable and not sys.stdin.readline():
            break
        if listener in readable:
            while True:
                try:
                    sock, _ = listener.accept()
                except BlockingIOError:
                    break
                held[sock] = time.monotonic() + 1.0
                taken += 1
            peak = max(peak, len(held))
    sys.stdout.write(json.dumps({"connections": taken, "peakOpen": peak}) + "\n")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
