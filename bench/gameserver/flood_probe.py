#!/usr/bin/env python3
"""Helpers for flood.sh, all on loopback.

hold PORT N SECONDS: opens up to N idle connections from 127.0.0.1 and keeps them SECONDS; prints
  how many the server kept open (a connection it refused is closed by it at once).
probe PORT RATE SECONDS PATH: normal clients, RATE requests a second in turn over 16 kept
  connections from 16 addresses (127.0.1.1 to 127.0.1.16, reconnecting when closed); prints the
  answers by status and the latency p50/p99/max.
"""
import socket, sys, time


def hold(port, n, seconds):
    socks = []
    for _ in range(n):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        try:
            s.connect(("127.0.0.1", port))
        except OSError:
            s.close()
            break
        socks.append(s)
    time.sleep(1.0)  # refusals arrive at once; give the server a moment to answer them
    kept = 0
    for s in socks:
        try:
            data = s.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT)
        except BlockingIOError:
            kept += 1  # open, nothing said: held
        except OSError:
            pass
    print(f"held {kept} of {len(socks)}", flush=True)
    time.sleep(max(0.0, seconds - 1.0))
    for s in socks:
        s.close()


def read_answer(s, pending):
    while b"\r\n\r\n" not in pending:
        chunk = s.recv(65536)
        if not chunk:
            raise ConnectionError
        pending += chunk
    head, rest = pending.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    while len(rest) < length:
        chunk = s.recv(65536)
        if not chunk:
            raise ConnectionError
        rest += chunk
    status = int(head.split(b" ")[1])
    closes = b"connection: close" in head.lower()
    return status, closes, rest[length:]


def probe(port, rate, seconds, path):
    request = f"GET {path} HTTP/1.1\r\nHost: x\r\n\r\n".encode()
    latencies, statuses = [], {}
    clients = [[None, b"", f"127.0.1.{n}"] for n in range(1, 17)]
    start = time.monotonic()
    i = 0
    while time.monotonic() - start < seconds:
        due = start + i / rate
        i += 1
        now = time.monotonic()
        if due > now:
            time.sleep(due - now)
        client = clients[i % len(clients)]
        s, pending = client[0], client[1]
        t0 = time.monotonic()
        try:
            if s is None:
                s = socket.create_connection(("127.0.0.1", port), timeout=5, source_address=(client[2], 0))
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                pending = b""
            s.sendall(request)
            status, closes, pending = read_answer(s, pending)
            if closes:
                s.close()
                s = None
        except (OSError, ConnectionError):
            status = "error"
            if s:
                s.close()
            s = None
        client[0], client[1] = s, pending
        latencies.append((time.monotonic() - t0) * 1000)
        statuses[status] = statuses.get(status, 0) + 1
    latencies.sort()
    pick = lambda q: latencies[min(len(latencies) - 1, int(q * len(latencies)))]
    print(f"answers {dict(sorted(statuses.items(), key=str))} p50 {pick(0.5):.2f} ms p99 {pick(0.99):.2f} ms "
          f"max {latencies[-1]:.2f} ms", flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "hold":
        hold(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]))
    else:
        probe(int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5])
