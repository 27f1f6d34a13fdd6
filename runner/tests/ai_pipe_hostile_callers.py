#!/usr/bin/env python3
"""Callers of the AI command socket that hold their place without a request line.

`ai_pipe_hostile_callers.py PATH IDLE DRIBBLERS BYTES INTERVAL`: IDLE connections that send
nothing and DRIBBLERS that send one byte of a request every INTERVAL seconds, BYTES in all,
never its LF. Prints {"connected": n} once all are connected; then, when standard input
ends (or the dribbles are done), one line: {"idle": [reply or null], "dribblers":
[{"reply": reply or null, "sentBeforeReply": bytes}]}.
"""

import json
import select
import socket
import sys
import time


def main():
    path, idle, dribblers, total, interval = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), \
        float(sys.argv[5])

    def connect():
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock.connect(path)
        sock.setblocking(False)
        return sock

    quiet = [connect() for _ in range(idle)]
    dribbling = [{"sock": connect(), "sent": 0, "reply": b"", "sentBeforeReply": None} for _ in range(dribblers)]
    sys.stdout.write(json.dumps({"connected": idle + dribblers}) + "\n")
    sys.stdout.flush()
    replies = {sock: b"" for sock in quiet}
    next_byte = time.monotonic()
    stdin_open = True
    while True:
        now = time.monotonic()
        if dribbling and now >= next_byte:
            for caller in dribbling:
                if caller["sent"] < total and caller["sentBeforeReply"] is None:
                    try:
                        caller["sock"].send(b"x")
                        caller["sent"] += 1
                    except OSError:
                        pass
            next_byte = now + interval
        watched = list(replies) + [c["sock"] for c in dribbling] + ([sys.stdin] if stdin_open else [])
        readable, _, _ = select.select(watched, [], [], max(0.0, min(interval, next_byte - time.monotonic())))
        for ready in readable:
            if ready is sys.stdin:
                if not sys.stdin.readline():
                    stdin_open = False
                continue
            try:
                data = ready.recv(65536)
            except OSError:
                data = b""
            for caller in dribbling:
                if caller["sock"] is ready:
                    caller["reply"] += data
                    if caller["sentBeforeReply"] is None:
                        caller["sentBeforeReply"] = caller["sent"]
            if ready in replies:
                replies[ready] += data
        dribbles_done = all(c["sent"] >= total or c["sentBeforeReply"] is not None for c in dribbling)
        if not stdin_open or (dribbling and dribbles_done and not quiet):
            break
    result = {"idle": [replies[s].decode() or None for s in quiet],
              "dribblers": [{"reply": c["reply"].decode() or None, "sentBeforeReply": c["sentBeforeReply"]}
                            for c in dribbling]}
    sys.stdout.write(json.dumps(result) + "\n")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
