#!/usr/bin/env python3
"""The viewer's end of the page-share LAN protocol, written from its rules alone, for the
network tests: mDNS with python3-zeroconf, the WebSocket with python3-websockets, hello
and sealed envelopes with the channel of page_share_peer.py.

`page_share_lan_peer.py COMMAND` with a JSON object on standard input:
- resolve {"type", "timeout", "untilRemoved"}: prints the first instance of the type
  found ({"name", "server", "port", "addresses", "txt"}) or {"error": ...}; with
  "untilRemoved" it then waits for its goodbye and prints a second line {"removed":
  seconds after it was found} or {"error": ...}.
- announce {"name", "type", "port", "txt"}: publishes an instance from this host, prints
  {"registered": true} on a line of its own, withdraws it when standard input ends, and
  prints {"unregistered": true}.
- session {"url", "steps", "timeout", "localAddresses"}: connects (from the first of
  "localAddresses" when given) and runs the steps in order; prints
  {"steps": [one answer per step], "closeCode", "closeReason"}. Steps:
    {"hello": {overrides}}        plain hello, then reads helloAck and opens the channel
    {"sealed": object}            sends object sealed with the next sequence number
    {"plain": text}               sends text as it is
    {"textOfLength": n}           sends a text message of n bytes
    {"binary": length}            sends a binary frame of length bytes
    {"replay": true}              sends the last sealed envelope again
    {"tampered": object}          seals object, changes one byte of its data, sends it
    {"receive": seconds}          waits for one message (opened when sealed)
    {"quiet": seconds}            every message of the next seconds ({"heard": [...]})
    {"until": type, "seconds": s, "containing": text}
                                  every message until one of that type whose text holds
                                  `containing` ({"heard": [...]}, "timedOut" when none came)
    {"mark": text}                prints {"mark": text} on a line of its own at once
    {"untilClosed": seconds}      waits for the close, with every message until then
  A heard message carries "at", its arrival in wall-clock milliseconds.
- crowd, get, guess, flood and hold: see their functions (the last three are hostile
  peers: password guesses, a flood before joining, silent connections that hold places).
"""

import asyncio
import base64
import json
import os
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_share_peer as channel  # noqa: E402


def emit(answer):
    sys.stdout.write(json.dumps(answer) + "\n")
    sys.stdout.flush()


def service_answer(info):
    addresses = []
    for packed in info.addresses:
        family = socket.AF_INET if len(packed) == 4 else socket.AF_INET6
        addresses.append(socket.inet_ntop(family, packed))
    txt = {}
    for key, value in (info.properties or {}).items():
        txt[key.decode("utf-8", "replace")] = None if value is None else value.decode("utf-8", "replace")
    return {"name": info.name, "server": info.server, "port": info.port, "addresses": addresses, "txt": txt}


def resolve(request):
    from zeroconf import ServiceBrowser, ServiceStateChange, Zeroconf

    full_type = request["type"] + ".local."
    found = threading.Event()
    removed = threading.Event()
    state = {}
    zc = Zeroconf()

    def on_change(zeroconf, service_type, name, state_change):
        if state_change in (ServiceStateChange.Added, ServiceStateChange.Updated) and "answer" not in state:
            info = zeroconf.get_service_info(service_type, name, timeout=3000)
            if info is not None and info.port:
                state["answer"] = service_answer(info)
                state["name"] = name
                state["at"] = time.monotonic()
                found.set()
        elif state_change == ServiceStateChange.Removed and name == state.get("name"):
            state["removedAt"] = time.monotonic()
            removed.set()

    ServiceBrowser(zc, full_type, handlers=[on_change])
    timeout = float(request.get("timeout", 10))
    try:
        if not found.wait(timeout):
            return {"error": "not found"}
        answer = state["answer"]
        if not request.get("untilRemoved"):
            return answer
        emit(answer)
        if not removed.wait(timeout):
            return {"error": "not removed"}
        return {"removed": round(state["removedAt"] - state["at"], 3)}
    finally:
        zc.close()


def announce(request):
    from zeroconf import ServiceInfo, Zeroconf

    full_type = request["type"] + ".local."
    info = ServiceInfo(full_type, request["name"] + "." + full_type, port=int(request["port"]),
                       properties={k: v.encode("utf-8") for k, v in request.get("txt", {}).items()},
                       addresses=[socket.inet_aton(a) for a in request.get("addresses", [])] or None,
                       server=request.get("server", "lanpeer.local."))
    zc = Zeroconf()
    zc.register_service(info)
    emit({"registered": True})
    sys.stdin.read()
    zc.unregister_service(info)
    zc.close()
    return {"unregistered": True}


class Session:
    def __init__(self, socket_):
        self.socket = socket_
        self.handshake = None
        self.send_key = None
        self.receive_key = None
        self.send_sequence = 0
        self.receive_sequence = 0
        self.last_sealed = None

    def seal(self, payload):
        text = channel.seal(self.send_key, self.send_sequence, payload)
        self.send_sequence += 1
        self.last_sealed = text
        return text

    def open(self, text):
        if self.receive_key is None:
            return {"plain": json.loads(text)}
        try:
            opened = channel.open_envelope(self.receive_key, self.receive_sequence, text)
        except (channel.Refused, ValueError) as error:
            return {"unreadable": str(error), "text": text[:200]}
        self.receive_sequence += 1
        return {"sealed": opened}

    async def hello(self, overrides):
        key = channel.new_key()
        hello = {"v": 1, "type": "hello", "id": "hello-1", "clientKey": channel.public_text(key),
                 "clientNonce": channel.b64_encode(os.urandom(16))}
        hello.update(overrides)
        hello = {k: v for k, v in hello.items() if v is not None}
        await self.socket.send(json.dumps(hello))
        ack = json.loads(await self.socket.recv())
        if ack.get("type") != "helloAck" or ack.get("id") != hello["id"]:
            return {"plain": ack}
        self.send_key, self.receive_key = channel.derive_keys(
            key, self.sender_key, hello["clientNonce"], ack["serverNonce"])
        return {"plain": ack}


async def run_session(request):
    import websockets

    steps = request["steps"]
    answers = []
    async with websockets.connect(request["url"], max_size=None, open_timeout=10, ping_interval=None,
                                  close_timeout=2, **local_address(request, 0)) as ws:
        session = Session(ws)
        session.sender_key = request.get("senderKey", "")
        for step in steps:
            try:
                answers.append(await run_step(session, ws, step))
            except websockets.ConnectionClosed:
                answers.append({"closed": True})
                break
        try:
            await asyncio.wait_for(ws.wait_closed(), float(request.get("closeWait", 0.2)))
        except asyncio.TimeoutError:
            pass
        return {"steps": answers, "closeCode": ws.close_code, "closeReason": ws.close_reason}


def arrived(message):
    """The message with its arrival as wall-clock milliseconds ("at")."""
    message["at"] = int(time.time() * 1000)
    return message


async def run_step(session, ws, step):
    if "hello" in step:
        return await session.hello(step["hello"])
    if "sealed" in step:
        await ws.send(session.seal(step["sealed"]))
        return {"sent": True}
    if "plain" in step:
        await ws.send(step["plain"])
        return {"sent": True}
    if "textOfLength" in step:
        await ws.send("x" * int(step["textOfLength"]))
        return {"sent": True}
    if "binary" in step:
        await ws.send(b"\0" * int(step["binary"]))
        return {"sent": True}
    if "replay" in step:
        await ws.send(session.last_sealed)
        return {"sent": True}
    if "tampered" in step:
        envelope = json.loads(session.seal(step["tampered"]))
        data = bytearray(channel.decode_binary(envelope["data"], 131072))
        data[0] ^= 1
        envelope["data"] = channel.b64_encode(bytes(data))
        await ws.send(json.dumps(envelope))
        return {"sent": True}
    if "receive" in step:
        text = await asyncio.wait_for(ws.recv(), float(step["receive"]))
        return session.open(text)
    if "quiet" in step:
        heard = []
        deadline = time.monotonic() + float(step["quiet"])
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return {"heard": heard}
            try:
                heard.append(arrived(session.open(await asyncio.wait_for(ws.recv(), left))))
            except asyncio.TimeoutError:
                return {"heard": heard}
    if "until" in step:
        heard = []
        deadline = time.monotonic() + float(step.get("seconds", 10))
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return {"heard": heard, "timedOut": True}
            try:
                message = arrived(session.open(await asyncio.wait_for(ws.recv(), left)))
            except asyncio.TimeoutError:
                return {"heard": heard, "timedOut": True}
            heard.append(message)
            opened = message.get("sealed", {})
            if opened.get("type") == step["until"] and step.get("containing", "") in json.dumps(opened):
                return {"heard": heard}
    if "mark" in step:
        emit({"mark": step["mark"]})
        return {"marked": step["mark"]}
    if "untilClosed" in step:
        import websockets
        started = time.monotonic()
        heard = []
        deadline = started + float(step["untilClosed"])
        while True:
            try:
                heard.append(arrived(session.open(await asyncio.wait_for(ws.recv(),
                                                                         max(0.01, deadline - time.monotonic())))))
            except websockets.ConnectionClosed:
                return {"closedAfter": round(time.monotonic() - started, 3), "heard": heard}
    raise ValueError("unknown step %r" % step)


def session(request):
    import websockets

    try:
        return asyncio.run(run_session(request))
    except websockets.InvalidStatusCode as error:
        return {"httpStatus": error.status_code}
    except (OSError, asyncio.TimeoutError) as error:
        return {"error": str(error) or type(error).__name__}


def local_address(request, index):
    """The source address of the index-th connection: "localAddresses" in turn, else any."""
    addresses = request.get("localAddresses") or []
    return {"local_addr": (addresses[index % len(addresses)], 0)} if addresses else {}


async def run_crowd(request):
    import websockets

    count = [0]

    async def upgrade(later=False):
        place = {"local_addr": (request["laterAddress"], 0)} if later and request.get("laterAddress") else \
            local_address(request, count[0])
        count[0] += 1
        try:
            return await websockets.connect(request["url"], open_timeout=5, ping_interval=None, close_timeout=1,
                                            **place), 101
        except websockets.InvalidStatusCode as error:
            return None, error.status_code

    held = []
    for _ in range(int(request["count"])):
        ws, status = await upgrade()
        if ws is None:
            return {"error": "upgrade %d refused with %d" % (len(held) + 1, status)}
        held.append(ws)
    extra, extra_status = await upgrade(later=True)
    await held.pop().close()
    await asyncio.sleep(0.5)
    after, after_status = await upgrade(later=True)
    for ws in held + [w for w in (extra, after) if w is not None]:
        await ws.close()
    return {"extra": extra_status, "afterClose": after_status}


def crowd(request):
    """{"url", "count", "localAddresses", "laterAddress"}: holds count upgraded
    connections, tries one more ("extra": its HTTP status), closes one and tries again
    ("afterClose"); the later two from "laterAddress" when given."""
    return asyncio.run(run_crowd(request))


def http_get(request):
    """{"url"}: a plain GET; {"status"} or {"error"}."""
    import http.client
    import urllib.parse

    url = urllib.parse.urlsplit(request["url"])
    connection = http.client.HTTPConnection(url.hostname, url.port, timeout=5)
    try:
        connection.request("GET", url.path)
        return {"status": connection.getresponse().status}
    except OSError as error:
        return {"error": str(error)}
    finally:
        connection.close()


def join_message(request, index, **fields):
    message = {"v": 1, "type": "join", "id": "join-%d" % index, "receiver": request["receiver"]}
    message.update(fields)
    return message


async def secured(request, index):
    """A connection from the index-th source address with its hello answered."""
    import websockets

    ws = await websockets.connect(request["url"], max_size=None, open_timeout=10, ping_interval=None,
                                  close_timeout=1, **local_address(request, index))
    session_ = Session(ws)
    session_.sender_key = request["senderKey"]
    await session_.hello({})
    return ws, session_


async def run_guess(request):
    import websockets

    statuses = []
    for index in range(int(request["tries"])):
        # Every guess a connection and a session text of its own, beside the invite code.
        try:
            ws, session_ = await secured(request, index)
            fields = {"sessionId": channel.b64_encode(os.urandom(16)), "password": "guess-%d" % index}
            if request.get("inviteCode"):
                fields["inviteCode"] = request["inviteCode"]
            if request.get("password") and index == int(request["tries"]) - 1:
                fields["password"] = request["password"]
            await ws.send(session_.seal(join_message(request, index, **fields)))
            answer = session_.open(await asyncio.wait_for(ws.recv(), 30))
            statuses.append(answer.get("sealed", {}).get("status", "unreadable"))
            await ws.close()
        except (OSError, asyncio.TimeoutError, websockets.WebSocketException) as error:
            statuses.append("error: " + (str(error) or type(error).__name__))
    return {"statuses": statuses}


def guess(request):
    """{"url", "senderKey", "receiver", "tries", "inviteCode", "password",
    "localAddresses"}: a wrong password per try, each on a new connection with a new
    random "sessionId" (and the invite code when given); the last try uses "password"
    when given. {"statuses": [each join's status]}."""
    return asyncio.run(run_guess(request))


async def run_flood(request):
    import websockets

    sent = 0
    try:
        ws, session_ = await secured(request, 0)
        await ws.send(session_.seal(join_message(request, 0, **request.get("join", {}))))
        frame = "f" * int(request["size"])
        for _ in range(int(request["messages"])):
            await ws.send(frame)
            sent += 1
        started = time.monotonic()
        try:
            while True:
                await asyncio.wait_for(ws.recv(), max(0.01, float(request.get("wait", 20)) - (time.monotonic() - started)))
        except websockets.ConnectionClosed:
            pass
        except asyncio.TimeoutError:
            return {"sent": sent, "timedOut": True}
        return {"sent": sent, "closeCode": ws.close_code, "closeReason": ws.close_reason}
    except websockets.ConnectionClosed as closed:
        return {"sent": sent, "closeCode": closed.code, "closeReason": closed.reason}
    except (OSError, asyncio.TimeoutError, websockets.WebSocketException) as error:
        return {"sent": sent, "error": str(error) or type(error).__name__}


def flood(request):
    """{"url", "senderKey", "receiver", "join", "messages", "size", "wait",
    "localAddresses"}: hello and a join, then at once "messages" text frames of "size"
    bytes without waiting for the join's answer; {"sent", "closeCode", "closeReason"}, or
    "timedOut" when the host did not close within "wait" seconds."""
    return asyncio.run(run_flood(request))


async def run_hold(request):
    import websockets

    held = []
    failed = 0
    for index in range(int(request["secured"])):
        try:
            held.append(await secured(request, index))
        except (OSError, asyncio.TimeoutError, websockets.WebSocketException):
            failed += 1
    host, port = request["raw"]["host"], int(request["raw"]["port"])
    raw = []
    for index in range(int(request["raw"]["count"])):
        try:
            raw.append(socket.create_connection((host, port), timeout=5,
                                                source_address=local_address(request, index).get("local_addr")))
        except OSError:
            failed += 1
    emit({"held": len(held), "rawHeld": len(raw), "failed": failed})
    # Until told to stop: then how each held connection ended.
    await asyncio.get_running_loop().run_in_executor(None, sys.stdin.readline)
    closes = []
    for ws, _ in held:
        try:
            await asyncio.wait_for(ws.wait_closed(), 0.2)
        except asyncio.TimeoutError:
            pass
        closes.append([ws.close_code, ws.close_reason] if ws.closed else ["open"])
    raw_ended = 0
    for sock in raw:
        sock.setblocking(False)
        try:
            raw_ended += 1 if sock.recv(1) == b"" else 0
        except BlockingIOError:
            pass
        except OSError:
            raw_ended += 1
        sock.close()
    return {"closes": closes, "rawEnded": raw_ended}


def hold(request):
    """{"url", "senderKey", "secured", "raw": {"host", "port", "count"}, "localAddresses"}:
    "secured" connections that send their hello and then nothing, and "raw" TCP
    connections that send nothing at all; prints {"held", "rawHeld", "failed"}, then
    after a line on standard input {"closes": [[code, reason] or ["open"]], "rawEnded"}."""
    return asyncio.run(run_hold(request))


COMMANDS = {"resolve": resolve, "announce": announce, "session": session, "crowd": crowd, "get": http_get,
            "guess": guess, "flood": flood, "hold": hold}


def main():
    request = json.loads(sys.stdin.readline() or "{}")
    emit(COMMANDS[sys.argv[1]](request))


if __name__ == "__main__":
    main()
