#!/usr/bin/env python3
"""Peers of the render pipe's socket that hold the producer's memory and places.

`render_pipe_hostile_peers.py PATH STALLED IDLE`: STALLED connections, four to a process,
that each send the head of a 16 MiB message and 1 KiB of it, then nothing; and IDLE
connections of one process that send nothing at all. Prints {"stalled": connected,
"idle": connected} once all are made, then holds them until standard input ends and
prints {"idleEnded": connections the producer closed meanwhile}.
"""

import json
import os
import select
import socket
import struct
import sys

HEAD = struct.pack("<IHHIQQI", 0x50494331, 1, 3, 0, 0, 0, 16 * 1024 * 1024)


def connect(path):
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect(path)
    return sock


def stalled_process(path, count, ready_fd):
    made = 0
    held = []
    for _ in range(count):
        try:
            sock = connect(path)
            sock.sendall(HEAD + b"\0" * 1024)
            held.append(sock)
            made += 1
        except OSError:
            pass
    os.write(ready_fd, bytes([made]))
    # Until the parent ends.
    select.select([sys.stdin], [], [])
    os._exit(0)


def main():
    path, stalled, idle = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    children = []
    stalled_made = 0
    for start in range(0, stalled, 4):
        reader, writer = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.close(reader)
            stalled_process(path, min(4, stalled - start), writer)
        os.close(writer)
        stalled_made += os.read(reader, 1)[0]
        os.close(reader)
        children.append(pid)
    held = []
    for _ in range(idle):
        try:
            held.append(connect(path))
        except OSError:
            pass
    sys.stdout.write(json.dumps({"stalled": stalled_made, "idle": len(held)}) + "\n")
    sys.stdout.flush()
    sys.stdin.read()
    ended = 0
    for sock in held:
        sock.setblocking(False)
        try:
            # The hello may wait unread; the end of the stream or a reset is the close.
            while True:
                data = sock.recv(65536)
                if not data:
                    ended += 1
                    break
        except BlockingIOError:
            pass
        except OSError:
            ended += 1
        sock.close()
    for pid in children:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    sys.stdout.write(json.dumps({"idleEnded": ended}) + "\n")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
