#!/usr/bin/env python3
"""A TCP relay in front of the test server that can play a bad link.

  link_proxy.py --listen PORT --to HOST:PORT [--cut-after N] [--rtt-ms D]
                [--stall-after N | --stall-on TEXT]

--cut-after N    on each connection, the client's (N+1)th query packet is not relayed: both
                 sides are closed at once, as if the link died just before that statement.
--stall-after N  on each connection, the link freezes at the client's (N+1)th query packet: that
                 statement and everything after it is swallowed and nothing is answered, while
                 both sockets stay open, as when a remote link stops answering without closing.
                 When the client gives up and closes its side, the server's socket is still held
                 open: a dead link carries no close either, so the server keeps the session (and
                 its open transaction) until someone ends it.
--stall-on TEXT  the same freeze, at the first query whose text contains TEXT (case ignored).
--rtt-ms D       every chunk waits D/2 ms each way: a slow link on loopback.
Every connection counts its own queries, so a second connection through the relay (a new login,
a side connection) starts afresh. Prints "ready" on stdout once it listens.
"""
import argparse
import asyncio
import sys

COM_QUERY = 0x03


class Link:
    """One client connection and its way to the server."""

    def __init__(self, args, cwriter, swriter):
        self.args = args
        self.queries = 0
        self.cut = False
        self.stalled = False
        self.cwriter = cwriter
        self.swriter = swriter
        self.buf = b""

    def watching(self):
        a = self.args
        return a.cut_after is not None or a.stall_after is not None or a.stall_on is not None

    def freezes_at(self, packet):
        a = self.args
        if a.stall_after is not None and self.queries >= a.stall_after:
            return True
        return a.stall_on is not None and a.stall_on in packet[5:].lower()

    def client_chunk(self, data):
        """What of the client's bytes goes on to the server; marks a cut or a freeze."""
        if self.stalled:
            return b""
        if not self.watching():
            return data
        self.buf += data
        out = b""
        # Walk whole client packets: 3-byte length, sequence byte, payload.
        while len(self.buf) >= 4:
            size = int.from_bytes(self.buf[:3], "little")
            if len(self.buf) < 4 + size:
                break
            packet, self.buf = self.buf[: 4 + size], self.buf[4 + size :]
            if size > 0 and packet[4] == COM_QUERY:
                if self.args.cut_after is not None and self.queries >= self.args.cut_after:
                    self.cut = True
                    break
                if self.freezes_at(packet):
                    self.stalled = True
                    break
                self.queries += 1
            out += packet
        if self.cut or self.stalled:
            self.buf = b""
        return out


async def client_to_server(creader, link, delay):
    try:
        while not link.cut:
            data = await creader.read(65536)
            if not data:
                break
            out = link.client_chunk(data)
            if out:
                if delay:
                    await asyncio.sleep(delay)
                link.swriter.write(out)
                await link.swriter.drain()
    except (ConnectionError, asyncio.CancelledError):
        pass
    finally:
        link.cwriter.close()
        # A frozen link keeps the server's side open after the client has gone.
        if not link.stalled:
            link.swriter.close()


async def server_to_client(sreader, link, delay):
    try:
        while True:
            data = await sreader.read(65536)
            if not data:
                break
            if link.stalled:
                continue
            if delay:
                await asyncio.sleep(delay)
            link.cwriter.write(data)
            await link.cwriter.drain()
    except (ConnectionError, asyncio.CancelledError):
        pass
    finally:
        link.cwriter.close()
        link.swriter.close()


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--listen", type=int, required=True)
    p.add_argument("--to", required=True)
    p.add_argument("--cut-after", type=int, default=None)
    p.add_argument("--stall-after", type=int, default=None)
    p.add_argument("--stall-on", default=None)
    p.add_argument("--rtt-ms", type=float, default=0.0)
    args = p.parse_args()
    if args.stall_on is not None:
        args.stall_on = args.stall_on.lower().encode()
    host, _, port = args.to.rpartition(":")
    delay = args.rtt_ms / 2000.0

    async def serve(creader, cwriter):
        try:
            sreader, swriter = await asyncio.open_connection(host, int(port))
        except OSError:
            cwriter.close()
            return
        link = Link(args, cwriter, swriter)
        # A single delay per direction keeps order; packets are not reordered.
        await asyncio.gather(
            client_to_server(creader, link, delay),
            server_to_client(sreader, link, delay),
        )

    server = await asyncio.start_server(serve, "127.0.0.1", args.listen)
    print("ready", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
