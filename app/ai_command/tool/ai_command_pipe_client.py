#!/usr/bin/env python3
"""Sends one AI command line to the client's socket and prints the reply line."""
import argparse
import json
import os
import socket
import sys


def own_private_folder(path):
    """Whether path is a real folder of this user with mode 0700, as the client requires."""
    try:
        info = os.lstat(path)
    except OSError:
        return False
    return os.path.isdir(path) and not os.path.islink(path) and info.st_uid == os.getuid() and \
        (info.st_mode & 0o7777) == 0o700


def default_socket(app_name):
    folder = os.environ.get("XDG_RUNTIME_DIR")
    if not folder or not own_private_folder(folder):
        folder = "/tmp/corvane-%d" % os.getuid()
    return os.path.join(folder, "tolmek_%s_ai_command" % app_name)


def exchange(path, line, timeout=40.0):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as sock:
        sock.settimeout(timeout)
        sock.connect(path)
        sock.sendall(line.encode("utf-8") + b"\n")
        reply = b""
        while not reply.endswith(b"\n"):
            chunk = sock.recv(65536)
            if not chunk:
                break
            reply += chunk
    return reply.decode("utf-8", errors="replace").rstrip("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("request", nargs="?", help="the whole request as JSON")
    parser.add_argument("--socket", help="socket path (default: from --app-name)")
    parser.add_argument("--app-name", default="Faldor")
    parser.add_argument("--action")
    parser.add_argument("--payload", default="{}")
    parser.add_argument("--request-id")
    args = parser.parse_args()
    if args.request:
        line = args.request
    elif args.action:
        request = {"action": args.action, "payload": json.loads(args.payload)}
        if args.request_id:
            request["requestId"] = args.request_id
        line = json.dumps(request, ensure_ascii=False)
    else:
        parser.error("give a request or --action")
    print(exchange(args.socket or default_socket(args.app_name), line))


if __name__ == "__main__":
    sys.exit(main())
